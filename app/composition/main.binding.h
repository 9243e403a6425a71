#pragma once
// The binding of "/main": the shell's controller, made on first use and again when needed after
// removal, with the tab implementations registered by their features (or the stand-ins).

#include "platform/navigation/nav.h"

#include <memory>

namespace app {

std::shared_ptr<platform::Binding> mainBinding();

}  // namespace app
