/*
 * Keeps callbacks in one process-wide queue until the host reports its first frame, then runs them
 * in the order they came.
 */
#include "plugins/first_frame.h"

#include <vector>

namespace plugins {

namespace {

struct Deferred {
    bool shown = false;
    std::vector<std::function<void()>> waiting;
};

Deferred& deferred() {
    static Deferred d;
    return d;
}

}  // namespace

void deferUntilFirstFrame(std::function<void()> fn) {
    if (deferred().shown) {
        fn();
        return;
    }
    deferred().waiting.push_back(std::move(fn));
}

void firstFrameShown() {
    auto& d = deferred();
    if (d.shown) return;
    // Set before the loop, so work that a callback defers runs at once.
    d.shown = true;
    auto waiting = std::move(d.waiting);
    d.waiting.clear();
    for (auto& fn : waiting) fn();
}

}  // namespace plugins
