#pragma once
// Unwinding the stack as the user's back steps would: each route's pop guard is asked first, and a
// guard that keeps its route (asking the user, say) is waited for.

#include "platform/navigation/nav.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace platform {

// Pops until the predicate holds for the top route (or one route is left). True once it holds;
// false when a guarded route stays (the user chose to stay): it and the routes below it are kept.
QCoro::Task<bool> maybePopUntil(Nav& nav, std::function<bool(const Route&)> predicate);

}  // namespace platform
