#pragma once
// The roots heatmap over the shipped offline roots and the fake service: the root index
// controller on the shipped seed, the learner's levels and the band totals served per test, a
// real navigator offscreen with the journey and root page routes, and a session the test signs
// in and out.

#include "app/data/repositories/topic.repository.h"
#include "app/data/services/root_index.service.h"
#include "app/presentation/heatmap/controllers/heatmap.controller.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/roots/roots.open.h"
#include "tests/app/presentation/learning_journey/journey_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <memory>

namespace heatmap_testing {

using namespace app;
using journey_testing::JourneyTest;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

// One answer entry of the band totals.
inline QJsonObject totalsEntry(int roots, int occurrences) {
    return QJsonObject{{"roots_count", roots}, {"occurrences_sum", occurrences}, {"roots_percentage", 1.5}};
}

class HeatmapTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        if (IsSkipped()) return;
        auto& r = platform::Registry::instance();
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "down"}}, 500); });
        topics = std::make_unique<TopicRepository>(http.get());
        indexService = std::make_shared<RootIndexService>(quranService.get(), topics.get());
        r.put<RootIndexService>(indexService);
        indexController = std::make_shared<RootIndexController>(indexService, quranService, learning, nullptr,
                                                                std::static_pointer_cast<AuthService>(auth));
        r.put<RootIndexController>(indexController);
        indexSettled();
        pages = std::make_shared<RootsController>(searchService, quranService, nullptr, nullptr, nullptr);
        r.put<RootsController>(pages);
        // The map opens a root's page through the opener the roots set at start-up.
        registerRootsPorts();
        nav->nav().addRoute(navtest::page(QString::fromLatin1(kRootDetailsRoute)));
        service.on("POST", "/v2/root/occurrences-aggregation", [this](const FakeRequest&) {
            if (totalsStatus != 200) return FakeResponse::json(QJsonObject{{"message", "down"}}, totalsStatus);
            return FakeResponse::json(totals);
        });
    }
    void TearDown() override {
        closeHeatmap();
        // Its own loads read the suite's storage on workers: they end before the test does.
        if (indexController) indexSettled();
        auto& r = platform::Registry::instance();
        r.remove<RootsController>({}, true);
        r.remove<RootIndexController>({}, true);
        r.remove<RootIndexService>({}, true);
        // A load still on its way holds the index service, and through it the Quran service and the
        // storage of this test: it ends here, not in a later test after they are gone. The held
        // totals are dropped, and so is each retry of them.
        const auto dropHeld = [this] {
            for (const QPointer<FakeExchange>& e : heldTotals)
                if (e) e->abort();
            heldTotals.clear();
        };
        dropHeld();
        nav.reset();  // a screen the test opened ends its loads with it
        navtest::settle();
        const std::weak_ptr<RootIndexService> inUse = indexService;
        pages.reset();
        indexController.reset();
        indexService.reset();
        EXPECT_TRUE(FakeService::waitUntil([&] {
            dropHeld();
            return inUse.expired();
        }, 10000)) << "the root index service is still held after the test";
        navtest::settle();
        JourneyTest::TearDown();
    }

    // The band totals held unanswered while the test runs, dropped at its end: the load waiting
    // for them holds the root index and the services under it until it ends.
    void holdTotals() {
        service.onDeferred("POST", "/v2/root/occurrences-aggregation", [this](FakeExchange* e) { heldTotals << e; });
    }

    // A root index that has read nothing yet, over no offline database: its roots cannot load.
    void indexWithoutRoots() {
        withoutOfflineDatabase();
        auto& r = platform::Registry::instance();
        r.remove<RootIndexController>({}, true);
        r.remove<RootIndexService>({}, true);
        indexService = std::make_shared<RootIndexService>(quranService.get(), topics.get());
        r.put<RootIndexService>(indexService);
        indexController = std::make_shared<RootIndexController>(indexService, quranService, learning, nullptr,
                                                                std::static_pointer_cast<AuthService>(auth));
        r.put<RootIndexController>(indexController);
        indexSettled();
    }
    void indexSettled() {
        RootIndexController* c = indexController.get();
        FakeService::waitUntil([c] {
            return c->topicIndexesLoaded.peek() && !c->topicIndexDataLoading.peek() &&
                   (c->topicIndexDataLoaded.peek() || c->topicIndexDataFailed.peek() || !c->openTopicIndex.peek());
        }, 10000);
        navtest::settle();
    }

    // A heatmap controller registered as the screen registers it (which starts its first load).
    HeatmapController& open(std::optional<std::array<int, 3>> counts = {}) {
        closeHeatmap();
        platform::Registry::instance().put<HeatmapController>(std::make_shared<HeatmapController>(counts), kTag, true);
        heatmap = platform::Registry::instance().findShared<HeatmapController>(kTag);
        return *heatmap;
    }
    HeatmapController& openLoaded(std::optional<std::array<int, 3>> counts = {}) {
        HeatmapController& c = open(counts);
        waitSettled(c);
        return c;
    }
    static void waitSettled(HeatmapController& c) {
        EXPECT_TRUE(FakeService::waitUntil([&] { return !c.loading.peek(); }, 20000));
        navtest::settle();
    }
    void closeHeatmap() {
        if (!heatmap) return;
        platform::Registry::instance().remove<HeatmapController>(kTag, true);
        heatmap.reset();
    }
    // Band position → (roots, occurrences) straight from the shipped seed.
    std::pair<int, qint64> seedTotals(const QString& where) const {
        const auto row = data->offline->database().database().queryOne(
            QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(occurrences_count), 0) AS s FROM offline_roots "
                           "WHERE package_asset_key = 'bundled_roots' AND ") + where);
        return {row->value("n").toInt(), row->value("s").toLongLong()};
    }

    static inline const QString kTag = QStringLiteral("heatmap-test");
    std::unique_ptr<TopicRepository> topics;
    std::shared_ptr<RootIndexService> indexService;
    std::shared_ptr<RootIndexController> indexController;
    std::shared_ptr<RootsController> pages;
    QList<QPointer<FakeExchange>> heldTotals;
    std::shared_ptr<HeatmapController> heatmap;
    QJsonArray totals;
    int totalsStatus = 200;
};

}  // namespace heatmap_testing
