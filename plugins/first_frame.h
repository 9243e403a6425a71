#pragma once
// Plugin work that the first frame does not need waits for it: the host says when it is shown.

#include <functional>

namespace plugins {

// Runs fn once the host's first frame is on screen, or at once when it already is.
void deferUntilFirstFrame(std::function<void()> fn);
// Called by the host after its first frame; later calls do nothing.
void firstFrameShown();

}  // namespace plugins
