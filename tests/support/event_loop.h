#pragma once
// Turns of the event loop for tests that wait on queued work.

#include <QCoreApplication>

namespace testing_support {

// Runs what is queued now and what that queues in turn.
inline void settleEvents(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

// Turns the loop (5 ms at most a turn) until `pred` holds or the turns run out; `pred`'s last answer.
template <typename Pred>
bool spinUntil(Pred pred, int turns = 400) {
    for (int i = 0; i < turns && !pred(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

}  // namespace testing_support
