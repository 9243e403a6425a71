#pragma once
// How the page mode lays pages out for its window: one page, a two-page spread, a width-filling
// page that scrolls inside its slot, or a vertical column of all pages; with the size it was made
// for, the side inset of the page column and the type size of the mushaf text. The resolver
// turns a window size and the reader's axis and two-page options into one.

#include "app/data/models/quran/quran_facts.h"

#include <QSizeF>
#include <QString>

namespace app {

enum class MushafPageArrangement { single, spread, vertical, widthFit };
enum class MushafAxis { horizontal, vertical };

struct MushafReadingLayout {
    MushafPageArrangement arrangement = MushafPageArrangement::single;
    QSizeF size;
    double inset = 0;
    double typeSize = 0;

    int pagerItemCount() const { return arrangement == MushafPageArrangement::spread ? quran::kSpreadCount : quran::kPageCount; }
    bool operator==(const MushafReadingLayout&) const = default;
    // "MushafReadingLayout(spread, Size(1280.0, 800.0), inset 0.0, type 23.5)"
    QString toString() const;
};

size_t qHash(const MushafReadingLayout& layout, size_t seed = 0) noexcept;
QString mushafArrangementName(MushafPageArrangement arrangement);

// The vertical space of the page frame around the lines when none is measured.
inline constexpr double kMushafDefaultVerticalFurniture = 114;

MushafReadingLayout resolveMushafReadingLayout(MushafAxis axis, bool twoPageLandscape, QSizeF size,
                                               double verticalFurniture = kMushafDefaultVerticalFurniture);
// The largest type size at which a page fits the width and 15 lines of 1.95 type sizes fit the
// height left after the furniture.
double mushafFittedTypeSize(QSizeF size, double verticalFurniture);
// The page content margin's vertical total (with the window's top and bottom padding), the
// header and the footer.
double mushafVerticalFurniture(double paddingTop = 0, double paddingBottom = 0);

}  // namespace app
