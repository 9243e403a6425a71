#pragma once
// The services a game round finds in the registry, over the shipped offline seed (a real SQLite
// file): the root pool and its topic groups, the score records in memory, the points balance,
// haptics that record what was played, a virtual clock, and the round reports captured in order.

#include "app/data/services/game_scores.service.h"
#include "app/infrastructure/services/game_haptics.service.h"
#include "app/presentation/games/shared/game_round.controller.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace app {
class GamePointsService;
class HttpHelperImpl;
class RootPoolService;
class RootTopicsService;
class TopicRepository;
}  // namespace app

namespace games_testing {

struct RecordedImpacts final : app::HapticBackend {
    QList<app::HapticImpact> impacts;
    void impact(app::HapticImpact i) override { impacts << i; }
};

class RoundFixture : public ::testing::Test {
protected:
    RoundFixture();
    ~RoundFixture() override;

    // True when the seed database exists (tests skip otherwise).
    bool seeded() const { return seeded_; }
    // Runs events until the condition holds (workers answer in real time; nothing is timed).
    static bool pumpUntil(const std::function<bool()>& done);
    static void pump();
    // Registers the controller under its own tag, which runs its start, and waits for it to deal.
    template <typename C>
    std::shared_ptr<C> startRound(std::shared_ptr<C> controller, const QString& tag = QStringLiteral("round")) {
        platform::Registry::instance().put<C>(controller, tag);
        pumpUntil([&] { return controller->phase.peek() != app::RoundPhase::loading; });
        return controller;
    }
    void advance(qint64 ms);
    // Reports of "game_round_completed" received so far.
    int reportsSent() const { return int(reports.size()); }
    QStringList reportKeys(int i = -1) const;

    platform::VirtualClock clock;
    platform::ScopedClock clockGuard{clock};
    testing_support::FakeService service;
    testing_support::MemoryStorageProvider* storage = nullptr;
    std::shared_ptr<testing_support::MemoryStorageProvider> storageShared;
    std::shared_ptr<app::RootPoolService> pool;
    std::shared_ptr<app::RootTopicsService> topics;
    std::shared_ptr<app::GameScoresService> scores;
    std::shared_ptr<app::GamePointsService> pointsService;
    std::shared_ptr<RecordedImpacts> impacts;
    QList<app::RoundProperties> reports;
    // What the challenges side receives, run as the record step hands the round on.
    std::function<void()> duringRecord;

private:
    QTemporaryDir support_;
    std::unique_ptr<app::HttpHelperImpl> http_;
    std::shared_ptr<app::TopicRepository> repository_;
    bool seeded_ = false;
};

}  // namespace games_testing
