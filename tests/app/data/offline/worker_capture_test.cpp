/*
 * Sends captured strings and a list through a job on an in-memory SQLite database fifty times,
 * each text carrying its loop number so that a result left over from another iteration would not
 * match.
 */
#include "platform/sql/sqlite.h"
#include "tests/support/async.h"

#include <gtest/gtest.h>

// Jobs that capture owning values (texts, lists) must reach the worker and come back intact.
TEST(OfflineWorker, JobsCapturingTextsRunIntact) {
    platform::sql::DatabaseWorker worker(platform::sql::Database::open(QStringLiteral(":memory:")));
    for (int i = 0; i < 50; ++i) {
        const QString text = QStringLiteral("قول-%1").arg(i);
        const QStringList list{text, text + text};
        // A coroutine lambda reads its captures through the closure, so the closure is a named
        // local that outlives the suspended frame.
        auto task = [&]() -> QCoro::Task<QString> {
            auto job = [text, list](platform::sql::Database& db) {
                return db.scalar(QStringLiteral("SELECT ? || ?"), {text, list.at(1)}).toString();
            };
            auto run = worker.run(job);
            co_return co_await std::move(run);
        };
        EXPECT_EQ(testing_support::runTask(task()), text + text + text);
    }
}
