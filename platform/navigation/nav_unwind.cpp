/*
 * Unwinds the stack one guarded back step at a time, and keeps a chain of the navigations under
 * way so that a pop guard can find the innermost one.
 */
#include "platform/navigation/nav_unwind.h"

namespace platform {

bool maybePopUntil(Nav& nav, const std::function<bool(const Route&)>& predicate) {
    while (nav.depth() > 1 && !(predicate && predicate(nav.current()))) {
        if (!nav.maybePop()) return false;
    }
    return true;
}

namespace {
// All navigation runs on the UI thread.
ResumableNavigation* innermost = nullptr;
}  // namespace

ResumableNavigation::ResumableNavigation(std::function<void()> again) : again_(std::move(again)), outer_(innermost) {
    innermost = this;
}

// Scopes must end in reverse order of construction, as locals do.
ResumableNavigation::~ResumableNavigation() { innermost = outer_; }

std::function<void()> ResumableNavigation::current() { return innermost ? innermost->again_ : std::function<void()>(); }

}  // namespace platform
