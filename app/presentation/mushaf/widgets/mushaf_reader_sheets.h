#pragma once
// The sheets the reader's controls open, behind one table so that the drawer, the chrome, the
// khatma sheet and the legend call them the same way. The view options open the full view
// options sheet; the rest start as small glass sheets that do the essential thing (go to a page, pick a surah)
// until their own screens replace the entries at start-up.

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace app {

struct MushafReaderSheets {
    // The navigation sheet: go to a page or a surah.
    std::function<void()> navigation;
    // The surah and juz index; onSelect gets the chosen page (none: the reader jumps there).
    std::function<void(std::function<void(int page)> onSelect)> index;
    std::function<void()> viewOptions;
    // The word colouring sheet on a tab (0 occurrences, 1 roots, 2 groups; none: its default).
    std::function<void(std::optional<int> tab)> coloring;
    std::function<void()> reciter;
    std::function<void()> playerOptions;

    static MushafReaderSheets& instance();
};

enum class AppSheetPresentation;
// How a sheet opened now is presented (by the window's width).
AppSheetPresentation sheetPresentationNow();

// A frosted sheet of the reader: grabber as a bottom sheet, title with a close button otherwise,
// then the body. Completes when it closes.
QCoro::Task<> showMushafGlassSheet(QString title, std::function<QWidget*()> body, bool fullHeight = false);

// The table's entries, as the reader's own controls call them.
void openMushafNavigationSheet();
void openMushafIndexSheet(std::function<void(int page)> onSelect = {});
void openMushafViewOptionsSheet();
void openColoringSheet(std::optional<int> initialTab = std::nullopt);
void openMushafReciterSheet();
void openMushafPlayerOptionsSheet();

}  // namespace app
