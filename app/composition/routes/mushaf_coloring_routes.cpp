/*
 * Assigns the mushaf's colour picker hook, passing the caller's initial colour and title to the
 * shared bottom sheet and returning its result.
 */
#include "app/composition/routes/mushaf_coloring_routes.h"

#include "app/presentation/mushaf/sheets/coloring/color_picker.sheet.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_controls.h"

namespace app {

void wireMushafColoringSheets() {
    mushafColorPicker() = [](QColor initial, QString title) {
        return showGlobalColorPickerBottomSheet(std::move(initial), std::move(title));
    };
}

}  // namespace app
