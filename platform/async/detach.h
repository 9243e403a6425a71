#pragma once
// Starts a task that nobody waits for: it runs to its end on its own, and what it returns is
// dropped. A task's owner checks that it still lives after each of its own waits.

#include <QCoro/QCoroTask>

namespace platform {

template <typename T>
void detach(QCoro::Task<T> task) {
    (void)task;  // a task let go unfinished ends itself when it is done
}

}  // namespace platform
