/*
 * Builds a right-to-left page that shows a bold title above the route's own text, both centred
 * between two stretches, and styles them through one lambda that runs at once and again on a theme
 * change.
 */
#include "app/presentation/launch/route_placeholder_screen.h"

#include "app/infrastructure/theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

RoutePlaceholderScreen::RoutePlaceholderScreen(QString route, QString title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("placeholder:") + route);
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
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
    // Reads the theme anew on each run, so fonts, label colours and the background follow a theme
    // change together.
    auto apply = [this, heading, name] {
        const ThemeData& theme = AppTheme::of(this);
        QFont f = theme.textTheme.headlineSmall.font();
        f.setBold(true);
        heading->setFont(f);
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.onSurface.name()));
        name->setFont(theme.textTheme.bodyLarge.font());
        name->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.onSurfaceVariant.name()));
        QPalette p = palette();
        // The Window role is the colour that autoFillBackground paints, so this is what puts the
        // surface colour behind the labels.
        p.setColor(QPalette::Window, theme.colorScheme.surface);
        setPalette(p);
    };
    apply();
    onThemeChanged(this, apply);
}

}  // namespace app
