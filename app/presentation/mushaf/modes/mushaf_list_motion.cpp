/*
 * Starts a scroll on the list, then suspends the caller until the list signals its end, or returns
 * at once when the list is gone or already still.
 */
#include "app/presentation/mushaf/modes/mushaf_list_motion.h"

#include "platform/views/curves.h"

#include <QCoro/QCoroSignal>

namespace app {

namespace {

QCoro::Task<> untilEnded(QPointer<platform::IndexedList> list) {
    // Without a motion under way there may be no scrollEnded to wait for, and the caller would
    // stay suspended.
    if (!list || !list->scrolling()) co_return;
    auto ended = qCoro(list.data(), &platform::IndexedList::scrollEnded);
    co_await std::move(ended);
}

}  // namespace

QCoro::Task<> mushafListJump(QPointer<platform::IndexedList> list, int index, bool animate) {
    if (!list) co_return;
    list->scrollToIndex(index, platform::IndexedList::Align::start, animate ? kMushafJumpMs : 0);
    auto ending = untilEnded(list);
    co_await std::move(ending);
}

QCoro::Task<> mushafListScreenful(QPointer<platform::IndexedList> list, bool forward, double height) {
    if (!list) co_return;
    // A height of 800 moves the list by 720, or by -720 when going back.
    list->animateBy((forward ? kMushafScreenful : -kMushafScreenful) * height, kMushafScreenfulMs,
                    platform::Curves::easeOutCubic);
    auto ending = untilEnded(list);
    co_await std::move(ending);
}

}  // namespace app
