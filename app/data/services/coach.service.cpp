/*
 * Builds a CoachService over whatever storage the registry holds at that moment.
 */
#include "app/data/services/coach.service.h"

#include "platform/registry/registry.h"

namespace app {

CoachService CoachService::app() { return CoachService(platform::tryFind<StorageProvider>()); }

}  // namespace app
