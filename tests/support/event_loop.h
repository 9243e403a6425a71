#pragma once
// Turns of the event loop for tests that wait on queued work.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testing_support {

// Runs what is queued now and what that queues in turn.
inline void settleEvents(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

// Turns the loop until `pred` holds or `timeoutMs` of real time pass; `pred`'s last answer. A
// count of turns would run out in a blink on an idle loop while the thread or process waited for
// has not been given the processor yet; the pause after each turn leaves it that processor.
template <typename Pred>
bool spinUntil(Pred pred, int timeoutMs = 60000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace testing_support
