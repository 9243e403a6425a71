#pragma once
// The heatmap's own look, apart from the app palette: frosted glass over a softly lit
// background and one colour per learning level, in a dark and a light palette. The palettes are
// constants; views compare them by identity and read them at paint time.

#include "app/infrastructure/widgets/glass_panel.widget.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <array>

class QLabel;

namespace app {

struct LiquidTheme {
    std::array<QColor, 3> background;
    std::array<QColor, 4> blobs;
    QColor glassTop, glassBottom, glassBorder;
    QColor ink, inkMuted, track;
    QColor levelNew, levelReading, levelUnderstanding, levelMastery;
    bool isDark = false;
    std::array<QColor, 2> accent;
    QColor accentBorder, accentShadow;

    // The colour of a shown level (0 new to 3 mastery).
    QColor levelColor(int level) const;

    static const LiquidTheme& dark();
    static const LiquidTheme& light();
    // The dark palette where the app's colour scheme is dark, else the light one.
    static const LiquidTheme& of(const QWidget* widget);
};

// The heatmap palette's glass, for the kit's panel and button.
const GlassPalette& heatmapGlass(const QWidget* widget);

// Gives a label its face and colour (called again on every theme change).
void styleHeatmapLabel(QLabel* label, const QColor& color, const QFont& font);

// The app's UI face at a size and weight (100 to 900).
QFont heatmapFont(const QWidget* widget, double size, int weight);

}  // namespace app
