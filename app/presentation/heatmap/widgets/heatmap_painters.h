#pragma once
// The drawings of the heatmap: a band's dots, the hover and pin rings over them, the three level
// rings and the softly lit background. Each is a value holding what it draws from, with the
// test that says whether a new value must be drawn again; the layer widgets keep the last
// drawing and only draw again when that test says so.

#include "app/presentation/heatmap/heatmap_bands.h"
#include "app/presentation/heatmap/widgets/liquid.style.h"
#include "app/presentation/heatmap/widgets/mosaic_geometry.h"

#include <QColor>
#include <QList>
#include <QPainter>

#include <array>
#include <optional>

namespace app {

struct MosaicPainter {
    const LiquidTheme* theme = nullptr;
    QList<int> levels;
    std::optional<int> filter;
    MosaicGeometry geometry;

    // Dot i runs left to right, top to bottom, whatever the reading direction.
    void paint(QPainter& p) const;
    bool shouldRepaint(const MosaicPainter& old) const;
    // The colour of a dot of this level under the filter.
    QColor colorOf(int level) const;
    bool glows(int level) const;
};

struct MosaicHighlightPainter {
    int band = 0;
    MosaicGeometry geometry;
    int count = 0;
    std::optional<HeatmapCell> hovered, pinned;
    QColor hoverColor, pinColor;

    void paint(QPainter& p) const;
    bool shouldRepaint(const MosaicHighlightPainter& old) const;
    bool owns(const std::optional<HeatmapCell>& cell) const;
    // How many rings a paint draws (0 to 2).
    int ringCount() const;
};

struct RingsPainter {
    std::array<double, 3> values{0, 0, 0};
    std::array<QColor, 3> colors;
    QColor track;
    bool glow = false;

    // In the square of side w at the origin.
    void paint(QPainter& p, double w) const;
    bool shouldRepaint(const RingsPainter& old) const;
    // Stroke width, then the three radii from the outside in.
    static double strokeFor(double w);
    static std::array<double, 3> radiiFor(double w);
};

struct BlobPainter {
    const LiquidTheme* theme = nullptr;

    void paint(QPainter& p, QSizeF size) const;
    bool shouldRepaint(const BlobPainter& old) const { return theme != old.theme; }
};

}  // namespace app
