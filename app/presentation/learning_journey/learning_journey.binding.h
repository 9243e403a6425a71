#pragma once
// The route "/learning-journey": its binding makes one journey controller per opened route.

#include "platform/navigation/nav.h"

namespace app {

// The route table's entry for "/learning-journey".
platform::Page learningJourneyPage();

}  // namespace app
