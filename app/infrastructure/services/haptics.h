#pragma once
// The haptic feedback the learning views give (a selection click, a light, a medium and a heavy
// impact). A desktop has no motor: the calls go to the HapticBackend registered in the
// service registry when there is one (tests record them), else nowhere.

#include "app/infrastructure/services/game_haptics.service.h"

namespace app::Haptics {

void selectionClick();
void lightImpact();
void mediumImpact();
void heavyImpact();

}  // namespace app::Haptics
