#include "app/presentation/launch/route_placeholder.screen.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

RoutePlaceholderScreen::RoutePlaceholderScreen(QString route, QString title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("placeholder:") + route);
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    const ThemeData& theme = AppTheme::of(this);
    auto* heading = textLabel(title, theme.textTheme.headlineSmall.withWeight(700), TextTone::onSurface, Qt::AlignCenter,
                              /*wordWrap=*/false);
    auto* name = textLabel(route, theme.textTheme.bodyLarge, TextTone::onSurfaceVariant, Qt::AlignCenter, false);
    name->setObjectName("routeName");
    layout->addWidget(heading);
    layout->addWidget(name);
    layout->addStretch();
    onThemeChanged(this);
}

// Painted rather than set as a palette: the app's style sheet re-polishes widgets on a theme
// change and would drop an explicit palette.
void RoutePlaceholderScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppTheme::of(this).colorScheme.surface);
}

}  // namespace app
