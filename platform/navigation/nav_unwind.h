#pragma once
// Unwinding the stack as the user's back steps would: each route's pop guard is asked first.

#include "platform/navigation/nav.h"

#include <functional>

namespace platform {

// Pops until the predicate holds for the top route (or one route is left), asking each route's
// guard as a back step does. True once it holds; false at the first guard that keeps its route (it
// asks the user, say): that route and the ones below it stay, and its question is on top.
bool maybePopUntil(Nav& nav, const std::function<bool(const Route&)>& predicate);

// A navigation under way, for the guards it meets. While one of these lives (around the part of a
// navigation that runs at once, where it unwinds the stack), a guard that keeps its route to ask
// the user can take `current()` and run it once the user has agreed to end what the route holds:
// the navigation then goes on instead of stopping at the question. Scopes nest; outside any,
// `current()` is empty (a plain back step).
class ResumableNavigation {
public:
    explicit ResumableNavigation(std::function<void()> again);
    ~ResumableNavigation();
    ResumableNavigation(const ResumableNavigation&) = delete;
    ResumableNavigation& operator=(const ResumableNavigation&) = delete;
    static std::function<void()> current();

private:
    std::function<void()> again_;
    ResumableNavigation* outer_;
};

}  // namespace platform
