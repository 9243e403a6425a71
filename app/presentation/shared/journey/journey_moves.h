#pragma once
// The four moves' one look throughout a journey (colour, labels in learning and in revision,
// icon, arrow key) and the journey's text buttons with an icon that follows the theme.

#include "app/presentation/shared/journey/swipe_deck.controller.h"

#include <QColor>
#include <QPushButton>
#include <QString>

#include <functional>

namespace app {

struct ThemeData;

inline constexpr QRgb kMoveNextColor = 0xFF22A06B;
inline constexpr QRgb kMoveRevisionColor = 0xFFE07B00;
inline constexpr QRgb kMoveSkipColor = 0xFF3B82F6;
inline constexpr QRgb kMoveBackColor = 0xFF757575;

struct MoveLabels {
    QString back, next, revision, skip;
    static MoveLabels learning();
    static MoveLabels revisionSession();
    static const MoveLabels& of(bool revisionSession);
    QString of(SwipeDeckAction move) const;
};

QColor moveColor(SwipeDeckAction move);
// The icon's name under assets/icons.
QString moveIcon(SwipeDeckAction move);
// "→", "↑", "↓", "←".
QString moveKeyHint(SwipeDeckAction move);

// A push button of the app style sheet's variant ("outlined", "text", "" for filled) with an
// icon before its label, or after it when iconAfter; the icon takes the colour colorOf gives.
// into: a button to dress this way (a busy button, say) instead of a new one.
QPushButton* journeyButton(const QString& label, const QString& icon, const char* variant, bool iconAfter = false,
                           std::function<QColor(const ThemeData&)> colorOf = {}, int iconSize = 18, QPushButton* into = nullptr);

}  // namespace app
