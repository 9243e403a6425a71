#pragma once
// The binding of "/mushaf": the reader's controllers, each made on first use and removed with
// the route; the reader controller takes the route's arguments, and an open reader answers
// new arguments (handleArgs) while its route is on the stack.

#include "platform/navigation/nav.h"

#include <memory>

namespace app {

std::shared_ptr<platform::Binding> mushafBinding();

}  // namespace app
