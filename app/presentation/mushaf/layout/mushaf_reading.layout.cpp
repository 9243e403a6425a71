/*
 * Turns a window size into a page arrangement, type size and side inset by arithmetic alone,
 * keeping no state between calls. Two limits drive the results: the type at which a reference line
 * fills the width, and the type at which 15 lines fill the height. Single pages and spreads take
 * the smaller, while the scrolling arrangements go by width and stop growing at the column width.
 */
#include "app/presentation/mushaf/layout/mushaf_reading.layout.h"

#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"

#include <QHashFunctions>

#include <algorithm>

namespace app {

namespace {

// A page's line at type size 100 is 1676 wide; a page column never outgrows 812.48 plus margins.
constexpr double kLineWidthAtReference = 1676;
constexpr double kReferenceTypeSize = 100;
constexpr double kWidthSlack = 8;
constexpr double kLinesPerPage = 15;
constexpr double kLineHeightFactor = 1.95;
constexpr double kColumnWidth = 812.48;
constexpr double kPageMargin = 6;
constexpr double kWidthFitMargin = 32;
constexpr double kSpreadMinWidth = 600;
constexpr double kSpreadMinTypeSize = 22;
constexpr double kHeaderHeight = 30;
constexpr double kFooterHeight = 52;

// Scales the reference line to the width left after both margins and the slack: 824.48 with margin
// 6 leaves 804.48, which gives type 48. A width too small for them gives 0, not a negative size.
double widthTypeSize(double width, double margin) {
    return std::max(width - 2 * margin - kWidthSlack, 0.0) / kLineWidthAtReference * kReferenceTypeSize;
}

// Half of what the column and its margins leave over: width 1000 with margin 6 gives 87.76 a side.
double insetFor(double width, double margin) { return std::max((width - (2 * margin + kColumnWidth)) / 2, 0.0); }

}  // namespace

QString mushafArrangementName(MushafPageArrangement arrangement) {
    switch (arrangement) {
        case MushafPageArrangement::single: return QStringLiteral("single");
        case MushafPageArrangement::spread: return QStringLiteral("spread");
        case MushafPageArrangement::vertical: return QStringLiteral("vertical");
        case MushafPageArrangement::widthFit: return QStringLiteral("widthFit");
    }
    return {};
}

QString MushafReadingLayout::toString() const {
    return QStringLiteral("MushafReadingLayout(%1, Size(%2, %3), inset %4, type %5)")
        .arg(mushafArrangementName(arrangement))
        .arg(size.width(), 0, 'f', 1)
        .arg(size.height(), 0, 'f', 1)
        .arg(inset, 0, 'f', 1)
        .arg(typeSize, 0, 'f', 1);
}

size_t qHash(const MushafReadingLayout& layout, size_t seed) noexcept {
    return qHashMulti(seed, int(layout.arrangement), layout.size.width(), layout.size.height(), layout.inset,
                      layout.typeSize);
}

double mushafFittedTypeSize(QSizeF size, double verticalFurniture) {
    return std::min(widthTypeSize(size.width(), kPageMargin),
                    std::max(size.height() - verticalFurniture, 0.0) / kLinesPerPage / kLineHeightFactor);
}

double mushafVerticalFurniture(double paddingTop, double paddingBottom) {
    const QMarginsF margin = mushafPageContentMargin(false, 0, MushafWindowPadding{paddingTop, paddingBottom});
    return margin.top() + margin.bottom() + kHeaderHeight + kFooterHeight;
}

MushafReadingLayout resolveMushafReadingLayout(MushafAxis axis, bool twoPageLandscape, QSizeF size,
                                               double verticalFurniture) {
    const double w = size.width();
    const double h = size.height();
    if (axis == MushafAxis::vertical)
        return {MushafPageArrangement::vertical, size, insetFor(w, kPageMargin),
                widthTypeSize(std::min(w, kColumnWidth + 2 * kPageMargin), kPageMargin)};
    if (w <= h) return {MushafPageArrangement::single, size, 0, mushafFittedTypeSize(size, verticalFurniture)};
    if (w >= kSpreadMinWidth && twoPageLandscape) {
        // Each page gets half the width and the full height: 1280 by 800 with furniture 114 gives
        // min(36.99, 23.45), which passes the floor of 22. At height 700 the result is 20.03, so
        // the width-filling page below is used.
        const double s = mushafFittedTypeSize(QSizeF(w / 2, h), verticalFurniture);
        if (s >= kSpreadMinTypeSize) return {MushafPageArrangement::spread, size, 0, s};
    }
    // The cap at 876.48 holds the type at 48 in wider windows; the extra width becomes inset.
    return {MushafPageArrangement::widthFit, size, insetFor(w, kWidthFitMargin),
            widthTypeSize(std::min(w, kColumnWidth + 2 * kWidthFitMargin), kWidthFitMargin)};
}

}  // namespace app
