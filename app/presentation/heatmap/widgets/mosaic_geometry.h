#pragma once
// The grid of one band's mosaic: a number of columns and the side of a cell, with a fixed gap.
// A value with equality, so an unchanged layout repaints nothing.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace app {

struct MosaicGeometry {
    static constexpr double kGap = 2.5;

    int columns = 1;
    double cell = 0;

    // The geometry whose `columns` cells and gaps fill the width.
    static MosaicGeometry fit(int columns, double width);
    // Rows rounded up; no rows gives a height of 0.
    QSizeF sizeFor(int count) const;
    QRectF rectOf(int index) const;
    QPointF centerOf(int index) const;
    // The dot under the point; the gap right of or below a cell belongs to that cell.
    std::optional<int> indexAt(QPointF point, int count) const;

    bool operator==(const MosaicGeometry& o) const { return columns == o.columns && cell == o.cell; }
};

size_t qHash(const MosaicGeometry& g, size_t seed = 0);

}  // namespace app
