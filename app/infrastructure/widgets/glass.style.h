#pragma once
// The one palette of every glass surface: the sheet, the cards and controls on it, the accent
// and the text. A feature fills it from its own colours: the reader resolves it afresh from the
// app theme and the page theme whenever a sheet is (re)built, the heatmap keeps two constants.

#include "app/infrastructure/theme/text.style.h"

#include <QColor>
#include <QList>
#include <QPointF>

namespace app {

struct GlassShadow {
    QColor color;
    QPointF offset;
    double blur = 0;
    bool operator==(const GlassShadow&) const = default;
};

struct GlassPalette {
    // Resolved opaque ("remove transparency" at that place); a constant palette leaves it false
    // and its surfaces ask the flag when they paint.
    bool solid = false;
    bool isDark = false;
    QColor base;  // the page under the glass, which an opaque panel stands for
    QColor sheetTop, sheetBottom, sheetBorder, sheen;
    QColor cardTop, cardBottom, cardBorder;
    QColor cardShadow;  // under a card, or under a floating panel
    QColor hairline, controlFill, controlBorder;
    // A filled button runs from accent at its top to accentBottom, inside accentBorder.
    QColor accent, accentBottom, accentBorder, onAccent;
    QColor text, mutedText;

    bool operator==(const GlassPalette&) const = default;

    // The accent with its alpha replaced.
    QColor chipFill(double alpha = 0.12) const;
    QColor chipBorder(double alpha = 0.75) const;
    // None when solid; else one soft drop shadow in cardShadow.
    QList<GlassShadow> cardShadows() const;

    TextStyle rowTitleStyle() const;
    TextStyle subtitleStyle() const;
    TextStyle sheetTitleStyle() const;
    TextStyle sectionTitleStyle() const;
    TextStyle miniLabelStyle() const;
};

}  // namespace app
