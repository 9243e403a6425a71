// The download bookkeeping never answers "nothing" for a database it cannot read.

#include "app/data/offline/offline_database.h"
#include "app/data/repositories/downloads.repository.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "offline_test_env.h"
#include "tests/support/async.h"

#include <gtest/gtest.h>

using testing_support::runTask;

TEST(DownloadsRepository, ADatabaseNotOpenYetIsAFailureNotAnEmptyAnswer) {
    app::OfflineDatabase closed;
    app::DownloadsRepository repository(&closed);
    const QStringList keys{QStringLiteral("bundled_roots")};
    EXPECT_THROW(runTask(repository.tasksFor(keys)), app::OfflineStateError);
    EXPECT_THROW(runTask(repository.hasActiveTask(keys)), app::OfflineStateError);
    EXPECT_THROW(runTask(repository.taskFor(keys.first())), app::OfflineStateError);
    // Open, the same question has its answer: a key without a row.
    offline_test::Env env;
    app::OfflineDatabase open;
    runTask(open.init());
    app::DownloadsRepository reading(&open);
    const auto rows = runTask(reading.tasksFor(keys));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows.value(keys.first()).has_value());
    EXPECT_FALSE(runTask(reading.hasActiveTask(keys)));
}
