#pragma once
// Jumps and screenful scrolls of the reader's vertical lists (the page mode's vertical list and
// the continuous list), each awaitable to the end of its motion.

#include "platform/views/scrolling.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

namespace app {

inline constexpr int kMushafJumpMs = 300;
inline constexpr int kMushafScreenfulMs = 260;
inline constexpr double kMushafScreenful = 0.9;

// Brings the item to the top, at once or over kMushafJumpMs.
QCoro::Task<> mushafListJump(QPointer<platform::IndexedList> list, int index, bool animate);
// Scrolls by 0.9 of the height, forward or back, over kMushafScreenfulMs.
QCoro::Task<> mushafListScreenful(QPointer<platform::IndexedList> list, bool forward, double height);

}  // namespace app
