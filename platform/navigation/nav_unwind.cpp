#include "platform/navigation/nav_unwind.h"

namespace platform {

bool maybePopUntil(Nav& nav, const std::function<bool(const Route&)>& predicate) {
    while (nav.depth() > 1 && !(predicate && predicate(nav.current()))) {
        if (!nav.maybePop()) return false;
    }
    return true;
}

}  // namespace platform
