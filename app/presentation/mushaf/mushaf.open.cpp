/*
 * Forwards the khatma sheet request to the sheet's own static opener.
 */
#include "app/presentation/mushaf/mushaf.open.h"

#include "app/presentation/mushaf/widgets/mushaf_khatma.sheet.h"

namespace app {

void showKhatmaSheet() { KhatmaaSheet::show(); }

}  // namespace app
