#include "app/presentation/launch/route_placeholder.screen.h"

#include "app/infrastructure/theme/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

RoutePlaceholderScreen::RoutePlaceholderScreen(QString route, QString title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("placeholder:") + route);
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* heading = new QLabel(title);
    heading->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(route);
    name->setAlignment(Qt::AlignCenter);
    name->setObjectName("routeName");
    layout->addWidget(heading);
    layout->addWidget(name);
    layout->addStretch();
    auto apply = [this, heading, name] {
        const ThemeData& theme = AppTheme::of(this);
        QFont f = theme.textTheme.headlineSmall.font();
        f.setBold(true);
        heading->setFont(f);
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.onSurface.name()));
        name->setFont(theme.textTheme.bodyLarge.font());
        name->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.onSurfaceVariant.name()));
    };
    apply();
    onThemeChanged(this, apply);
}

// Painted rather than set as a palette: the app's style sheet re-polishes widgets on a theme
// change and would drop an explicit palette.
void RoutePlaceholderScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppTheme::of(this).colorScheme.surface);
}

}  // namespace app
