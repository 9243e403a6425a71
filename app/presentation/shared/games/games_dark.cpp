/*
 * Puts a widget subtree in one fixed dark theme through three channels: the local theme, the
 * palette and the style sheet. The theme's sheet goes in front of the widget's own, and clear
 * recognises it by that prefix when it undoes the work.
 */
#include "app/presentation/shared/games/games_dark.h"

#include "app/infrastructure/widgets/layout_verbs.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

const QColor GamesDark::kPage = QColor::fromRgba(0xFF0C0B1A);
const QColor GamesDark::kSurface = QColor::fromRgba(0xFF201D3A);

const ThemeData& GamesDark::theme() {
    static const ThemeData theme = [] {
        // The surface must be in the scheme before the theme is derived from it; the page colour
        // is set on the finished theme.
        ColorScheme scheme = ColorScheme::dark();
        scheme.surface = kSurface;
        ThemeData t = AppTheme::appThemeData(scheme, AppColors::dark());
        t.scaffoldBackground = kPage;
        return t;
    }();
    return theme;
}

void GamesDark::apply(QWidget* widget) {
    if (!widget) return;
    const ThemeData& t = theme();
    AppTheme::setLocalTheme(widget, t);
    // The local theme reaches what paints from AppTheme::of; standard widgets read the palette
    // and the style sheet, which it does not reach.
    widget->setPalette(t.palette());
    static const QString sheet = t.styleSheet();
    const QString own = widget->styleSheet();
    // The prefix test keeps a second apply from doubling the sheet. The widget's own rules come
    // last, so they win over equally specific ones.
    if (!own.startsWith(sheet)) widget->setStyleSheet(sheet + own);
}

void GamesDark::clear(QWidget* widget) {
    if (!widget) return;
    AppTheme::clearLocalTheme(widget);
    widget->setPalette(QPalette());  // inherited again
    static const QString sheet = theme().styleSheet();
    const QString own = widget->styleSheet();
    // Cuts only the prefix: theme sheet plus own rules leaves the own rules. A sheet replaced
    // since apply lacks the prefix and stays whole.
    if (own.startsWith(sheet)) widget->setStyleSheet(own.mid(sheet.size()));
    widget->update();
}

void GamesDark::applyToScrollBars(QAbstractScrollArea* area) {
    if (!area) return;
    static const QString sheet = theme().styleSheet();
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) bar->setStyleSheet(sheet);
}

void clearScrollArea(QScrollArea* area) {
    area->setAutoFillBackground(false);
    // QScrollArea::setWidget fills its content with the window colour: undone here.
    if (QWidget* content = area->widget()) content->setAutoFillBackground(false);
}

GamesDark::GamesDark(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* v = cardColumn(this, {0, 0, 0, 0}, 0);
    if (child_) v->addWidget(child_);
    apply(this);
}

}  // namespace app
