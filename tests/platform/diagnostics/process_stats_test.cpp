// The start-up figures: the time since the process started, read from the launch point a launcher
// hands down when there is one, else from the system's record of the start.
#include "platform/diagnostics/process_stats.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

struct LaunchedAt {
    explicit LaunchedAt(const QByteArray& value) { qputenv("TAVREL_LAUNCHED_AT", value); }
    ~LaunchedAt() { qunsetenv("TAVREL_LAUNCHED_AT"); }
};

}  // namespace

TEST(ProcessStatsTest, TheTimeSinceStartCountsFromTheLaunchPointHandedDown) {
    const double system = platform::msSinceProcessStart();
    ASSERT_GT(system, 0);
    {
        // A point an hour back: far before this process, which the system's record is not.
        LaunchedAt at(QByteArray::number(platform::bootClockMs() - 3600000.0, 'f', 3));
        const double handed = platform::msSinceProcessStart();
        EXPECT_GE(handed, 3600000.0);
        EXPECT_LT(handed, 3600000.0 + 60000.0);
    }
    // A value that is no number, or none, leaves the system's record.
    for (const QByteArray& bad : {QByteArray("soon"), QByteArray("")}) {
        LaunchedAt at(bad);
        const double read = platform::msSinceProcessStart();
        EXPECT_GE(read, system) << bad.constData();
        EXPECT_LT(read, 3600000.0) << bad.constData();
    }
}
