#pragma once
// The dark theme around games sheets and dialogs (the result sheet, the end-round question, the
// games settings sheet, the leaderboards): the app's dark theme on the games' night page
// (0xFF0C0B1A) with the sheet surface 0xFF201D3A, whatever theme the app is in. Standard
// widgets inside (scroll bars, fields, menus) take it from the subtree's palette and style
// sheet, so a sheet never shows the light system scroll bar.

#include "app/infrastructure/theme/app_theme.h"

#include <QWidget>

class QAbstractScrollArea;
class QScrollArea;

namespace app {

// A plain scroll area (plainScrollArea: no frame, no filled viewport) that lets the page or sheet
// behind it show through: the area and its content unfilled as well (call it once its content is
// set). Plain flags rather than a style sheet, which would restyle every view inside the area.
void clearScrollArea(QScrollArea* area);

class GamesDark : public QWidget {
    Q_OBJECT
public:
    static const QColor kPage;
    static const QColor kSurface;

    // Holds the child in the games' dark theme.
    explicit GamesDark(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

    // Built once, on first use, and shared.
    static const ThemeData& theme();
    // Puts a widget you already have (and everything inside it) in the games' dark theme.
    static void apply(QWidget* widget);
    // Takes a widget that apply put in the dark theme back to the theme around it.
    static void clear(QWidget* widget);
    // Only the scroll bars of an area on a games page, which is dark whatever the app's theme.
    static void applyToScrollBars(QAbstractScrollArea* area);

private:
    QWidget* child_;
};

}  // namespace app
