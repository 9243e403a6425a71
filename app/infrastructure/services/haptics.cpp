/*
 * Each public call passes its own HapticImpact to one helper, which looks the backend up afresh
 * every time, so a backend registered later takes effect.
 */
#include "app/infrastructure/services/haptics.h"

#include "platform/registry/registry.h"

namespace app::Haptics {

namespace {

void fire(HapticImpact impact) {
    if (auto* backend = platform::Registry::instance().tryFind<HapticBackend>()) backend->impact(impact);
}

}  // namespace

void selectionClick() { fire(HapticImpact::selectionClick); }
void lightImpact() { fire(HapticImpact::light); }
void mediumImpact() { fire(HapticImpact::medium); }
void heavyImpact() { fire(HapticImpact::heavy); }

}  // namespace app::Haptics
