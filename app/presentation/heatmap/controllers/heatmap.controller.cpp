/*
 * Gathers the heatmap's roots, levels and band totals in one coroutine and rebuilds the band
 * records from them. A load without roots ends as failed, while absent levels or totals go into
 * the rebuild as empty optionals. The sorted roots and the totals are kept between loads, so a
 * change in the learner's levels goes straight through applyProgress without asking for them
 * again. The learn and open actions read the rebuilt bands and start their pages detached.
 */
#include "app/presentation/heatmap/controllers/heatmap.controller.h"

#include "app/data/models/learning_level_progression.model.h"
#include "app/data/services/roots_online.service.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/shared/roots/root_page_port.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

namespace app {

namespace {

const QString kTag = QStringLiteral("Heatmap");

}  // namespace

HeatmapController::HeatmapController(std::optional<std::array<int, 3>> initialCounts, QObject* parent)
    : platform::Controller(parent), initialCounts_(initialCounts) {
    // The caller's counts stand until the first levels are applied; the total is the number of
    // roots the shipped data holds.
    if (initialCounts_) data_.totals = HeatmapTotals::fromLevelCounts(*initialCounts_, kQuranicRootCount);
}

HeatmapController::~HeatmapController() = default;

void HeatmapController::onInit() {
    if (auto learning = platform::tryFindShared<LearningService>()) {
        // The callback holds the service weakly, so watching does not prolong its life. Changes
        // during a load are skipped without being lost, because loadData reads the held levels
        // itself just before it finishes.
        progressWatcher_ = platform::ever(learning->progress, this, [this, weak = std::weak_ptr<LearningService>(learning)] {
            if (isClosed() || loading.peek() || failed.peek()) return;
            if (auto l = weak.lock()) applyProgress(l->progress.peek());
        });
    }
    platform::detach(loadData());
}

void HeatmapController::onClose() { QObject::disconnect(progressWatcher_); }

QCoro::Task<> HeatmapController::loadData() {
    auto alive = keepAlive();
    loading = true;
    failed = false;
    // Cells are band and index pairs into the old records, so they are dropped before new ones can
    // give them another meaning. Without geometries, stepCell falls back to kDefaultColumns until
    // a mosaic records its layout again.
    hovered = std::nullopt;
    pinned = std::nullopt;
    geometries_.clear();
    normalised_.clear();
    emit loadStarted();

    const bool withIndex = hasRootIndex();
    std::shared_ptr<LearningService> learning = platform::tryFindShared<LearningService>();
    const RootsOnlineService roots = RootsOnlineService::app();
    if (withIndex) {
        QCoro::Task<> loadingRoots = loadRootIndexRoots();
        co_await std::move(loadingRoots);
        if (isClosed()) co_return;
    }
    // The root index logs and swallows its own failures: no roots after its load is a failed
    // load here, so the learner gets the retry instead of seven empty bands.
    const QList<RootModel>* indexRoots = withIndex ? rootIndexRoots() : nullptr;
    // A null list, from an absent index, and an empty one both end here, before the levels or
    // totals are asked for.
    if (!indexRoots || indexRoots->isEmpty()) {
        loading = false;
        failed = true;
        co_return;
    }

    auto* auth = platform::tryFind<AuthService>();
    if (learning && auth && auth->isLoggedIn.peek()) {
        QCoro::Task<Result<QList<ProgressLevel>>> fetching = learning->fetchProgress();
        const Result<QList<ProgressLevel>> fetched = co_await std::move(fetching);
        if (isClosed()) co_return;
        // A failure leaves the levels the service already holds; with none, it is said.
        if (!fetched && !learning->progress.peek()) progressFailure = fetched.error();
        else progressFailure = std::nullopt;
    }

    // Stays empty when the service is not open or the request throws, and the map is then built
    // without server totals. The reply is moved in only once it has fully arrived.
    std::optional<QList<RootsHeatmapSectionModel>> sections;
    if (roots.isOpen()) {
        QList<RootsHeatmapSectionModel> request;
        for (const HeatmapSectionConfig& band : heatmapSections()) request << band.toRequestModel();
        try {
            QCoro::Task<QList<RootsHeatmapSectionModel>> posting = roots.heatmap(request);
            QList<RootsHeatmapSectionModel> reply = co_await std::move(posting);
            sections = std::move(reply);
        } catch (const std::exception& e) {
            AppLog::debug(kTag, QStringLiteral("band totals unavailable: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            AppLog::debug(kTag, QStringLiteral("band totals unavailable"));
        }
        // Placed after the try block so that a failed request is followed by the same check as an
        // answered one.
        if (isClosed()) co_return;
    }

    // Looked up again: the index may have gone while the counts came.
    const QList<RootModel>* rootsNow = rootIndexRoots();
    roots_ = rootsNow ? sortedByCount(*rootsNow) : QList<RootModel>();
    sections_ = std::move(sections);
    // Needs roots_ and sections_ in place, as it builds from both. Loading is lowered only
    // afterwards, so whoever reacts to it finds the new bands.
    applyProgress(learning ? learning->progress.peek() : std::nullopt);
    loading = false;
    emit loaded();
}

QCoro::Task<> HeatmapController::retryProgress() {
    auto alive = keepAlive();
    std::shared_ptr<LearningService> learning = platform::tryFindShared<LearningService>();
    if (!learning) co_return;
    QCoro::Task<Result<QList<ProgressLevel>>> fetching = learning->fetchProgress();
    const Result<QList<ProgressLevel>> fetched = co_await std::move(fetching);
    if (isClosed()) co_return;
    // Settles only the failure notice. The levels themselves reach the map through the watcher set
    // in onInit, when the service's progress changes.
    if (fetched || learning->progress.peek()) progressFailure = std::nullopt;
    else progressFailure = fetched.error();
}

void HeatmapController::applyProgress(const std::optional<QList<ProgressLevel>>& progress) {
    // Replaces all the records at once, so band references and ResolvedCell pointers taken earlier
    // must not be used after this. The revision rises last, so its listeners read the new data.
    data_ = buildHeatmapData(roots_, sections_, progress);
    revision = revision.peek() + 1;
}

std::optional<int> HeatmapController::nextBandToLearn() const { return app::nextBandToLearn(data_.bands); }

void HeatmapController::learnBand(int band, bool unlearnedOnly) {
    // Also covers the time before the first load, when there are no bands yet.
    if (band < 0 || band >= data_.bands.size()) return;
    const HeatmapBand& b = data_.bands[band];
    platform::detach(openLearningJourneyWithRootModelsAsync(b.config.title, rootsToLearn(b, unlearnedOnly)));
}

void HeatmapController::learnNewRoots() {
    // Does nothing when no band is left to suggest.
    if (const std::optional<int> next = nextBandToLearn()) learnBand(*next, true);
}

void HeatmapController::learnRoot(const RootModel& root) {
    platform::detach(openLearningJourneyWithRootModelsAsync(root.root.value_or(QString()), {root}));
}

void HeatmapController::actOnRoot(const RootModel& root, int level) {
    // The level comes from the caller, not from a fresh lookup; activateCell passes the one that
    // resolve read from the band.
    if (level >= kLevelReading) openRootPage(root.root.value_or(QString()));
    else learnRoot(root);
}

void HeatmapController::openRootPage(const QString& root) {
    if (root.isEmpty()) return;
    platform::detach(app::openRootPage(root, WordCategory::root));
}

}  // namespace app
