#pragma once
// The route "/auth": its binding makes the route's AuthController on first use; and the hook that
// offers the sign-in sheet when onboarding ends.

#include "platform/navigation/nav.h"

namespace app {

// The route table's entry for "/auth".
platform::Page authPage();

// Lets onboarding offer the sign-in sheet once the tour ends.
void installAuthSheetOffer();

}  // namespace app
