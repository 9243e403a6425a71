// The download bookkeeping never answers "nothing" for a database it cannot read.

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_downloads_reader.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "offline_test_env.h"
#include "tests/support/async.h"

#include <gtest/gtest.h>

using testing_support::runTask;

TEST(OfflineDownloadsReader, ADatabaseNotOpenYetIsAFailureNotAnEmptyAnswer) {
    app::OfflineDatabase closed;
    app::OfflineDownloadsReader reader(&closed);
    const QStringList keys{QStringLiteral("bundled_roots")};
    EXPECT_THROW(runTask(reader.tasksFor(keys)), app::OfflineStateError);
    EXPECT_THROW(runTask(reader.hasActiveTask(keys)), app::OfflineStateError);
    EXPECT_THROW(runTask(reader.taskFor(keys.first())), app::OfflineStateError);
    // Open, the same question has its answer: a key without a row.
    offline_test::Env env;
    app::OfflineDatabase open;
    runTask(open.init());
    app::OfflineDownloadsReader reading(&open);
    const auto rows = runTask(reading.tasksFor(keys));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows.value(keys.first()).has_value());
    EXPECT_FALSE(runTask(reading.hasActiveTask(keys)));
}
