#pragma once
// The sheets the reader's controls open, behind one set of calls so that the drawer, the chrome,
// the khatma sheet and the legend open them the same way.

#include <functional>
#include <optional>

namespace app {

// The navigation sheet (wheels and a quick input) and the surah and juz index; the index's
// onSelect gets the chosen page (none: the reader jumps there).
void openMushafNavigationSheet();
void openMushafIndexSheet(std::function<void(int page)> onSelect = {});
void openMushafViewOptionsSheet();
// The word colouring sheet on a tab (0 occurrences, 1 roots, 2 groups; none: its default).
void openColoringSheet(std::optional<int> initialTab = std::nullopt);
void openMushafReciterSheet();
void openMushafPlayerOptionsSheet();

}  // namespace app
