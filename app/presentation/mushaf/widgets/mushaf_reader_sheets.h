#pragma once
// The sheets the reader's controls open, behind one table so that the drawer, the chrome, the
// khatma sheet and the legend call them the same way: each entry opens its own sheet unless a
// hook of the table stands in for it (the colouring sheet is hooked in at start-up).

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace app {

struct MushafReaderSheets {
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
// The navigation sheet (wheels and a quick input) and the surah and juz index; the index's
// onSelect gets the chosen page (none: the reader jumps there).
void openMushafNavigationSheet();
void openMushafIndexSheet(std::function<void(int page)> onSelect = {});
void openMushafViewOptionsSheet();
void openColoringSheet(std::optional<int> initialTab = std::nullopt);
void openMushafReciterSheet();
void openMushafPlayerOptionsSheet();

}  // namespace app
