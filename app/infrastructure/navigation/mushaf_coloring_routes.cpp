#include "app/infrastructure/navigation/mushaf_coloring_routes.h"

#include "app/presentation/mushaf/sheets/coloring/color_picker.sheet.h"
#include "app/presentation/mushaf/sheets/coloring/roots_coloring.sheet.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme.controls.h"
#include "app/presentation/mushaf/widgets/mushaf_reader_sheets.h"

namespace app {

namespace {
void detach(QCoro::Task<> task) { Q_UNUSED(task); }
}  // namespace

void wireMushafColoringSheets() {
    mushafColorPicker() = [](QColor initial, QString title) {
        return showGlobalColorPickerBottomSheet(std::move(initial), std::move(title));
    };
    // The legend's chips and the chrome open the colouring sheet on their tab.
    MushafReaderSheets::instance().coloring = [](std::optional<int> tab) { detach(openRootsColoringSheet(tab)); };
}

}  // namespace app
