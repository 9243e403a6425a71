#include "app/data/services/owned_flight.h"

#include "tests/support/async.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace app;
using testing_support::runTask;

namespace {

// A service whose load waits for the event loop once, so that a second caller arrives while
// the first load runs.
class CountingLoader : public QObject {
public:
    SingleFlight<int> flight;
    int loads = 0;

    QCoro::Task<int> load() {
        const int number = ++loads;
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
        co_return 40 + number;
    }
    QCoro::Task<int> loadPlus(int extra) {
        auto loading = load();
        const int value = co_await std::move(loading);
        co_return value + extra;
    }
};

}  // namespace

TEST(OwnedFlightTest, CallersWhileALoadRunsShareItsValue) {
    CountingLoader loader;
    auto first = runOwnedFlight(loader.flight, &loader, &CountingLoader::load);
    auto second = runOwnedFlight(loader.flight, &loader, [](CountingLoader& l) { return l.loadPlus(100); });
    EXPECT_EQ(runTask(std::move(first)), 41);
    // The second caller joined the running load: its own work never ran.
    EXPECT_EQ(runTask(std::move(second)), 41);
    EXPECT_EQ(loader.loads, 1);
}

TEST(OwnedFlightTest, ALoadAfterTheSharedOneEndedStartsAfresh) {
    CountingLoader loader;
    EXPECT_EQ(runTask(runOwnedFlight(loader.flight, &loader, &CountingLoader::load)), 41);
    EXPECT_EQ(runTask(runOwnedFlight(loader.flight, &loader, [](CountingLoader& l) { return l.loadPlus(100); })), 142);
    EXPECT_EQ(loader.loads, 2);
}

TEST(OwnedFlightTest, AnOwnerGoneBeforeTheFlightStartsGivesTheEmptyValueAndRunsNoWork) {
    SingleFlight<int> flight;  // outlives the owner, as a flight held elsewhere would
    auto* loader = new CountingLoader;
    const QPointer<CountingLoader> watched(loader);
    delete loader;
    ASSERT_FALSE(watched);
    bool ran = false;
    const auto work = [&ran](CountingLoader&) -> QCoro::Task<int> {
        ran = true;
        co_return 7;
    };
    EXPECT_EQ(runTask(runOwnedFlight(flight, watched.data(), work)), 0);
    EXPECT_FALSE(ran);
    // The empty flight ended: the next caller starts afresh.
    EXPECT_FALSE(flight.isRunning());
    CountingLoader next;
    EXPECT_EQ(runTask(runOwnedFlight(flight, &next, &CountingLoader::load)), 41);
}
