/*
 * Builds the services a map test needs on top of the roots fixture and offers helpers to make
 * graphs, script their trees and read back the analytics sent. MapTest wires repositories and
 * services to the fake HTTP service in SetUp, and graphFor turns a provider into a started
 * GenericGraphController that TearDown closes. ScriptedProvider answers from its tables and
 * records each request, so a test can check what was loaded and in what order. Analytics events
 * travel through the registered AnalyticsService to the fake service, where eventsNamed reads them
 * from the recorded requests. A derived fixture must call this SetUp first and this TearDown last.
 */
#pragma once
// The relation map over real parts: the shipped offline data and Quran text (the lemma graph),
// the fake service behind the map service (the other graphs) and the analytics events, a
// scripted provider for trees the service would rarely give, and a seeded random source.

#include "app/data/repositories/map.repository.h"
#include "app/data/services/map.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/presentation/map/controllers/generic_graph.controller.h"
#include "app/presentation/map/graph_providers/graph_data_provider.h"
#include "tests/app/data/roots/roots_fixture.h"

#include <QJsonObject>

#include <functional>
#include <memory>
#include <random>

namespace map_testing {

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

// An empty label falls back to the id, for both data and label. Nodes claim to have children
// unless told otherwise.
inline GraphNodePtr node(const QString& id, const QString& type = QStringLiteral("leaf"), bool hasChildren = true,
                         const QString& label = {}) {
    auto n = std::make_shared<GraphNode>();
    n->id = id;
    n->data = label.isEmpty() ? id : label;
    n->label = label.isEmpty() ? id : label;
    n->type = type;
    n->hasChildren = hasChildren;
    return n;
}

// Answers from tables the test fills; every child list is made anew per call, as providers do.
class ScriptedProvider : public GraphDataProvider {
public:
    explicit ScriptedProvider(QString typeId = QStringLiteral("scripted")) : typeId_(std::move(typeId)) {}
    QString typeId() const override { return typeId_; }
    QString displayName() const override { return QStringLiteral("مخطط"); }
    QString description() const override { return QStringLiteral("سطر\n"); }
    GraphNodeStyles getNodeStyles() const override {
        return {{QStringLiteral("root"), GraphNodeStyle::defaultStyle()}, {QStringLiteral("leaf"), {QColor(0xFF9C27B0), 12, QStringLiteral("ورقة")}}};
    }
    // The request is recorded before the lookup, so an unknown root shows up in asked as well. A
    // null node is the answer for a root missing from the table. The parameter is taken by value
    // so that the coroutine owns its text.
    QCoro::Task<GraphNodePtr> getRootNode(QString root) override {
        asked << root;
        if (!roots.contains(root)) co_return GraphNodePtr();
        co_return node(roots.value(root), QStringLiteral("root"), true, root);
    }
    QCoro::Task<QList<GraphNodePtr>> expandNode(GraphNodePtr parent) override {
        expanded << parent->id;
        QList<GraphNodePtr> out;
        // A child counts as expandable when the table has a key for it, even if that key's list is
        // empty. With children {a: [b, c], b: []}, expanding a gives b with hasChildren true and c
        // with false.
        for (const QString& id : children.value(parent->id)) out << node(id, QStringLiteral("leaf"), children.contains(id));
        co_return out;
    }

    QHash<QString, QString> roots;            // root text → first node id
    QHash<QString, QStringList> children;     // node id → child ids
    QStringList asked, expanded;

private:
    QString typeId_;
};

// A fresh source per placement, always the same sequence.
inline GenericGraphController::RandomSourceFactory seeded(unsigned seed = 7) {
    return [seed] {
        // The engine sits behind a shared pointer, so copies of the returned function advance one
        // common sequence instead of each repeating it from its own copy.
        auto engine = std::make_shared<std::mt19937>(seed);
        return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    };
}

class MapTest : public roots_testing::RootsTest {
protected:
    void SetUp() override {
        RootsTest::SetUp();
        if (IsSkipped()) return;
        // Accepts each event post; the recorded requests are what eventsNamed reads later.
        service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        eventsRepository = std::make_unique<EventsRepository>(http.get());
        events = std::make_unique<EventsService>(eventsRepository.get());
        // The registered service is built on a raw pointer to events, so TearDown takes it out of
        // the registry while events is still alive.
        platform::Registry::instance().put(std::make_shared<AnalyticsService>(events.get()));
        searchService = std::make_shared<SearchService>(roots.get(), quran.get(), &storage);
        mapRepository = std::make_shared<MapRepository>(http.get());
        mapService = std::make_shared<MapService>(mapRepository);
    }
    void TearDown() override {
        // Graphs are closed while the analytics service is still registered and the base fixture's
        // parts still exist.
        for (auto& c : graphs) c->closeNow();
        graphs.clear();
        platform::Registry::instance().remove<AnalyticsService>({}, true);
        RootsTest::TearDown();
    }

    std::shared_ptr<GenericGraphController> graphFor(std::shared_ptr<GraphDataProvider> provider) {
        auto c = std::make_shared<GenericGraphController>(std::move(provider));
        // The seeded source is set before onInit, so that no placement can use another one and
        // node positions repeat from run to run.
        c->setRandomSourceFactory(seeded());
        c->onInit();
        graphs << c;
        return c;
    }

    // Returns only the properties of the matching events, in the order the fake service lists its
    // requests.
    QList<QJsonObject> eventsNamed(const QString& name) const {
        QList<QJsonObject> out;
        for (const FakeRequest& r : service.requests("POST", "/v2/events")) {
            const QJsonObject e = r.jsonObject();
            if (e.value("eventName").toString() == name) out << e.value("properties").toObject();
        }
        return out;
    }
    // Returns whatever has arrived, which may be more than n, or fewer if the wait ran out.
    // Callers have to check the size before indexing.
    QList<QJsonObject> waitForEvents(const QString& name, int n) {
        testing_support::FakeService::waitUntil([&] { return eventsNamed(name).size() >= n; });
        return eventsNamed(name);
    }
    // The ids drawn on the graph.
    static QStringList drawn(const GenericGraphController& c) {
        // Sorted so that comparisons don't depend on the key order of the map.
        QStringList ids = c.nodeMap.keys();
        ids.sort();
        return ids;
    }

    std::unique_ptr<EventsRepository> eventsRepository;
    std::unique_ptr<EventsService> events;
    std::shared_ptr<SearchService> searchService;
    std::shared_ptr<MapRepository> mapRepository;
    std::shared_ptr<MapService> mapService;
    QList<std::shared_ptr<GenericGraphController>> graphs;
};

}  // namespace map_testing
