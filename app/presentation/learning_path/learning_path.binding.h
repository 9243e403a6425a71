#pragma once
// The route "/learning-path": its binding makes the path controller of the purpose the route
// names ("purpose", in any letter case; learn when missing or unknown).

#include "platform/navigation/nav.h"

namespace app {

inline constexpr const char kLearningPathRoute[] = "/learning-path";

// The route table's entry for "/learning-path".
platform::Page learningPathPage();

}  // namespace app
