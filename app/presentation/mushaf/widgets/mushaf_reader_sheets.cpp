/*
 * Launches each of the reader's sheets as a detached task, so the control that asked for one
 * returns at once and gets no result back.
 */
#include "app/presentation/mushaf/widgets/mushaf_reader_sheets.h"

#include "app/presentation/mushaf/player/mushaf_player_options.sheet.h"
#include "app/presentation/mushaf/player/mushaf_reciter.sheet.h"
#include "app/presentation/mushaf/sheets/coloring/roots_coloring.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_index.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_navigation.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_view_options.sheet.h"
#include "platform/async/detach.h"

namespace app {

namespace {
using platform::detach;
}  // namespace

void openMushafNavigationSheet() { detach(MushafNavigationSheet::present()); }

// The chosen page comes back only through this callback, so it is moved on into the sheet's task.
void openMushafIndexSheet(std::function<void(int page)> onSelect) { detach(MushafIndexSheet::present(std::move(onSelect))); }

void openMushafViewOptionsSheet() { detach(MushafViewOptionsSheet::show()); }

// An empty tab is forwarded as it is, leaving the default to the sheet.
void openColoringSheet(std::optional<int> initialTab) { detach(openRootsColoringSheet(initialTab)); }

void openMushafReciterSheet() { detach(MushafReciterSheet::show()); }

void openMushafPlayerOptionsSheet() { detach(MushafPlayerOptionsSheet::show()); }

}  // namespace app
