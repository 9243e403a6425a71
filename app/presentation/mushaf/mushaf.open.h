#pragma once
// What other features open of the Quran reader: its launch arguments (in the domain kit, since
// the shell pushes the reader with them) and the khatma sheet, which the roots home offers too.

#include "app/presentation/shared/mushaf_args.h"

namespace app {

// The khatma sheet as a bottom sheet; returns at once.
void showKhatmaSheet();

}  // namespace app
