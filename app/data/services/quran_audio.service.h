#pragma once
// The recitation audio's long-lived service of the start-up order. It holds no state and offers
// no operations: the player is MushafAudioService.

#include "platform/registry/lifecycle.h"

namespace app {

class QuranAudioService : public platform::Lifecycle {};

}  // namespace app
