/*
 * Converts between dot indices and positions in a row-major grid, with the cell side derived from
 * the width.
 */
#include "app/presentation/heatmap/widgets/mosaic_geometry.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace app {

MosaicGeometry MosaicGeometry::fit(int columns, double width) {
    const int c = std::max(1, columns);
    // There is one gap fewer than columns: 24 columns in a width of 537.5 leave 480 for the cells,
    // 20 each.
    return MosaicGeometry{c, (width - (c - 1) * kGap) / c};
}

QSizeF MosaicGeometry::sizeFor(int count) const {
    const int rows = count <= 0 ? 0 : (count + columns - 1) / columns;
    const double w = columns * cell + (columns - 1) * kGap;
    const double h = rows == 0 ? 0.0 : rows * cell + (rows - 1) * kGap;
    return {w, h};
}

QRectF MosaicGeometry::rectOf(int index) const {
    const int column = index % columns;
    const int row = index / columns;
    return {column * (cell + kGap), row * (cell + kGap), cell, cell};
}

QPointF MosaicGeometry::centerOf(int index) const { return rectOf(index).center(); }

std::optional<int> MosaicGeometry::indexAt(QPointF point, int count) const {
    if (point.x() < 0 || point.y() < 0) return std::nullopt;
    const double step = cell + kGap;
    if (step <= 0) return std::nullopt;
    const int column = int(std::trunc(point.x() / step));
    // Without this test, a point right of the last column would hit the first dot of the next row.
    if (column >= columns) return std::nullopt;
    // Truncation gives the gap to the cell before it: with a step of 22.5, x = 21 is still column
    // 0.
    const int index = column + columns * int(std::trunc(point.y() / step));
    if (index < count) return index;
    return std::nullopt;
}

size_t qHash(const MosaicGeometry& g, size_t seed) { return qHashMulti(seed, g.columns, g.cell, MosaicGeometry::kGap); }

}  // namespace app
