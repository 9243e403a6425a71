#pragma once
// How the page mode lays pages out for its window: one page, a two-page spread, a width-filling
// page that scrolls inside its slot, or a vertical column of all pages; with the size it was made
// for and the side inset of the page column.

#include <QSizeF>

namespace app {

enum class MushafPageArrangement { single, spread, vertical, widthFit };

struct MushafReadingLayout {
    MushafPageArrangement arrangement = MushafPageArrangement::single;
    QSizeF size;
    double inset = 0;
    double typeSize = 0;

    int pagerItemCount() const { return arrangement == MushafPageArrangement::spread ? 302 : 604; }
    bool operator==(const MushafReadingLayout&) const = default;
};

}  // namespace app
