/*
 * Builds the world one game round test runs in and takes it down again. The constructor empties
 * the global registry, points the offline paths at a temporary folder and the test data, and then
 * registers the services a controller looks up. Controllers and screens are driven afterwards by
 * moving the virtual clock with advance and by running Qt events with pump or pumpUntil.
 * Completed-round reports flow back through a sink into a list the tests read. Registry, sink,
 * tint and path overrides outlive the fixture object, so the destructor resets each of them.
 */
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include "app/data/offline/offline_seeder.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/game_points.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/presentation/games/shared/game_turn_tint.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include "test_dirs.h"

namespace games_testing {

RoundFixture::RoundFixture() {
    auto& registry = platform::Registry::instance();
    registry.reset();
    const QString data = testdirs::data();
    // QFileInfo gives size 0 for a missing file, so an absent seed and an empty one both leave
    // seeded_ false.
    seeded_ = QFileInfo(data + QLatin1Char('/') + QLatin1String(app::kSeedDatabaseAsset)).size() > 0;
    // Both overrides are in place before the offline database is created and initialised below.
    app::setAppSupportDirectoryOverride(support_.path());
    app::setOfflineAssetRootOverride(data);
    storageShared = std::make_shared<testing_support::MemoryStorageProvider>();
    storage = storageShared.get();
    if (seeded_) {
        auto offline = std::make_shared<app::OfflineDatabase>();
        testing_support::runTask(offline->init());
        registry.put(offline);
    }
    http_ = std::make_unique<app::HttpHelperImpl>(app::BuildSettingsObject::local(service.port()), storage);
    repository_ = std::make_shared<app::TopicRepository>(http_.get());
    pool = std::make_shared<app::RootPoolService>(data + QLatin1Char('/') + QLatin1String(app::RootPoolService::kNonQuranicAsset));
    registry.put(pool);
    topics = std::make_shared<app::RootTopicsService>(repository_, storageShared, pool);
    registry.put(topics);
    // The inner callback reads duringRecord at the moment a round is recorded, so a test may set
    // it after construction, and an unset one is skipped.
    scores = std::make_shared<app::GameScoresService>(storageShared, [this]() -> std::function<void(const app::GameRoundSubmission&)> {
        return [this](const app::GameRoundSubmission&) {
            if (duringRecord) duringRecord();
        };
    });
    registry.put(scores);
    pointsService = std::make_shared<app::GamePointsService>();
    registry.put(pointsService);
    impacts = std::make_shared<RecordedImpacts>();
    registry.put(std::make_shared<app::GameHapticsService>(storageShared, impacts));
    // The sink captures this, so it must be replaced before the fixture goes away. Events with
    // other names are dropped, which keeps reportsSent a count of completed rounds.
    app::GameRoundController::setReportSink([this](const QString& event, const app::RoundProperties& properties) {
        if (event == QLatin1String(app::GameRoundController::kRoundCompletedEvent)) reports << properties;
    });
}

RoundFixture::~RoundFixture() {
    // Done first, while reports still exists, since the old sink would write into a dead object.
    app::GameRoundController::setReportSink({});
    platform::Registry::instance().reset();
    app::gameTurnTint() = std::nullopt;
    app::setAppSupportDirectoryOverride({});
    app::setOfflineAssetRootOverride({});
}

// The limit of 20 seconds is real time from QElapsedTimer, because a frozen virtual clock could
// never end the wait. Returns false on timeout, so callers that ignore the result must check their
// condition again.
bool RoundFixture::pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    pump();
    return true;
}

// Several passes, because handling one event may post another that a single pass could leave
// waiting.
void RoundFixture::pump() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

void RoundFixture::advance(qint64 ms) {
    // Second by second, so that the coroutines a tick starts run before the next one.
    while (ms > 0) {
        // Slices of at most 100 ms: advance(250) moves the clock by 100, 100 and 50, with events
        // run after each. Zero or a negative value does nothing.
        const qint64 step = std::min<qint64>(ms, 100);
        clock.advance(step);
        pump();
        ms -= step;
    }
}

// A negative index means the latest report; other indexes must be within the list. No reports
// gives an empty list, so a comparison fails instead of reading past the end.
QStringList RoundFixture::reportKeys(int i) const {
    QStringList keys;
    if (reports.isEmpty()) return keys;
    const app::RoundProperties& p = i < 0 ? reports.last() : reports.at(i);
    for (const auto& [key, value] : p) keys << key;
    return keys;
}

}  // namespace games_testing
