#pragma once
// The page-turn figure of the page mode: from a turn to the new page painted, with the idle
// warm-up and recording of the pages around the current one, and without.

#include <QSize>

namespace app {
class MushafPageService;
class MushafFontService;
}  // namespace app

namespace mushaf_bench {

int runModeTurns(app::MushafPageService& pages, app::MushafFontService& fonts, QSize viewSize, int samples);

}  // namespace mushaf_bench
