#pragma once
// Unwinding the stack as the user's back steps would: each route's pop guard is asked first.

#include "platform/navigation/nav.h"

#include <functional>

namespace platform {

// Pops until the predicate holds for the top route (or one route is left), asking each route's
// guard as a back step does. True once it holds; false at the first guard that keeps its route (it
// asks the user, say): that route and the ones below it stay, and its question is on top.
bool maybePopUntil(Nav& nav, const std::function<bool(const Route&)>& predicate);

}  // namespace platform
