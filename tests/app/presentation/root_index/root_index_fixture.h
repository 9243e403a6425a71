/*
 * Sets up a root index controller with real services over a fake HTTP service, and gives tests the
 * JSON builders and helpers to drive it. A test first registers its answers with the serve
 * helpers, then calls start(), which creates the controller and waits until its lens has loaded,
 * failed or proved to be absent. After that the test changes the session or the lens and reads the
 * controller's values. The services are shared members that depend on one another, so they are
 * built in order in SetUp, and TearDown closes the controller before it takes them out of the
 * registry.
 */
#pragma once
// The root index controller over the shipped offline seed and Quran text and the fake service:
// a catalogue and topic indexes served per test, the user's groups, a fake connection monitor
// and a session whose sign-in the test flips.

#include "app/data/services/offline/offline_download.service.h"
#include "app/data/repositories/group.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/group.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/data/services/search.service.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "tests/app/data/roots/roots_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace root_index_testing {

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

// Each root becomes an array read by position: the root, a null, then the count, so {"كتب", 9}
// gives ["كتب", null, 9]. The null holds the second place so that the count stays third.
inline QJsonArray positional(const QList<std::pair<const char*, int>>& roots) {
    QJsonArray out;
    for (const auto& [root, count] : roots) out << QJsonArray{QString::fromUtf8(root), QJsonValue(), count};
    return out;
}

inline QJsonObject topic(int id, const char* title, const QList<std::pair<const char*, int>>& roots) {
    return QJsonObject{{"id", id}, {"topic", QString::fromUtf8(title)}, {"roots", positional(roots)}};
}

// An index of topics outside any type.
inline QJsonObject flatIndex(int id, const QJsonArray& topics) {
    // Bare topics sit one level deeper than typed ones, under "items". The name i4 differs from
    // the catalogue's on purpose of the data alone: tests look names up as the catalogue gives
    // them.
    return QJsonObject{{"id", id}, {"name", QStringLiteral("i%1").arg(id)}, {"topics", QJsonObject{{"items", topics}}}};
}

// An index of typed topics; type ids count from 1.
inline QJsonObject typedIndex(int id, const QList<std::pair<const char*, QJsonArray>>& types) {
    QJsonArray list;
    int typeId = 1;
    for (const auto& [typeName, topics] : types) {
        // The type's id is written twice, beside the type and inside it, and both come from the
        // same counter, so the first type listed is 1 in both places.
        list << QJsonObject{{"typeId", typeId}, {"type", QJsonObject{{"id", typeId}, {"name", QString::fromUtf8(typeName)}}},
                            {"topics", topics}};
        ++typeId;
    }
    return QJsonObject{{"id", id}, {"name", QStringLiteral("i%1").arg(id)}, {"types", list}};
}

inline QJsonObject catalogueEntry(int id, const char* name) { return QJsonObject{{"id", id}, {"name", QString::fromUtf8(name)}}; }

// The machine's connection as a test sets it.
class Monitor final : public ConnectivitySource {
public:
    QStringList kinds{QStringLiteral("none")};
    // The coroutine ends without suspending and returns a copy, so a later set() does not change a
    // list already handed out.
    QCoro::Task<QStringList> currentKinds() override {
        QStringList out = kinds;
        co_return out;
    }
    void set(QStringList k) {
        // The new kinds are stored before the signal goes out, so a listener that asks for them
        // straight away gets the new ones.
        kinds = std::move(k);
        emit changed();
    }
};

class RootIndexControllerTest : public roots_testing::RootsTest {
protected:
    void SetUp() override {
        RootsTest::SetUp();
        // A skip in the base only leaves the base's own SetUp. Without this check the code below
        // would go on to use members that were not set up.
        if (IsSkipped()) return;
        auto& reg = platform::Registry::instance();
        reg.put(std::make_shared<ConnectivityService>(monitor));
        quranService = std::make_shared<QuranService>(quran.get());
        topics = std::make_unique<TopicRepository>(http.get());
        // The index service takes plain pointers to the Quran service and the topic repository.
        // The fixture owns both and declares them before it, so they are destroyed after it.
        indexService = std::make_shared<RootIndexService>(quranService.get(), topics.get());
        groupRepository = std::make_shared<GroupRepository>(http.get());
        groups = std::make_shared<GroupService>(groupRepository, nullptr);
        learning = std::make_shared<LearningService>(nullptr);
        auth = std::make_shared<AuthService>(nullptr);
        searchService = std::make_shared<SearchService>(roots.get(), quran.get(), &storage);
        reg.put<SearchService>(searchService);
    }
    void TearDown() override {
        // A test may be skipped or may not call start(), so the controller can be null. It is
        // closed and released first, while the services it works with are still there.
        if (controller) controller->closeNow();
        controller.reset();
        auto& reg = platform::Registry::instance();
        reg.remove<SearchService>({}, true);
        reg.remove<ConnectivityService>({}, true);
        // SetUp does not put this service or the next one in the registry. Taking them out here
        // keeps one that was registered during a test from reaching the next.
        reg.remove<TopicIndexCatalogService>({}, true);
        reg.remove<OfflineDownloadService>({}, true);
        RootsTest::TearDown();
    }

    // Makes the controller and waits for its first lens to settle.
    void start(bool waitForLens = true) {
        // Answers have to be registered before this call. With waitForLens false a test can look
        // at the controller while it is still loading.
        controller = std::make_shared<RootIndexController>(indexService, quranService, learning, groups, auth);
        controller->onInit();
        if (waitForLens) settled();
    }
    void settled() {
        // A lens is settled when the catalogue is in, nothing is loading, and its data has loaded
        // or failed. With no open index, as with an empty catalogue, there is no data to wait for.
        // A failed assertion leaves only this helper, so the test goes on.
        ASSERT_TRUE(FakeService::waitUntil([&] {
            return controller->topicIndexesLoaded.peek() && !controller->topicIndexDataLoading.peek() &&
                   (controller->topicIndexDataLoaded.peek() || controller->topicIndexDataFailed.peek() ||
                    !controller->openTopicIndex.peek());
        }));
    }
    void serveCatalogue(const QJsonArray& indexes) {
        service.on("GET", "/v2/topic-index", [indexes](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", indexes}});
        });
    }
    void serveIndex(int id, const QJsonObject& body) {
        service.on("GET", QStringLiteral("/v2/root-topics/by-index/%1").arg(id),
                   [body](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", body}}); });
    }
    // Uses the same path as serveIndex, so a test can call it later to make an index that was
    // served before fail with a 500.
    void failIndex(int id) {
        service.on("GET", QStringLiteral("/v2/root-topics/by-index/%1").arg(id),
                   [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "down"}}, 500); });
    }
    void serveGroups(const QJsonArray& list) {
        // The groups go out as a bare list, while the catalogue and the indexes are wrapped in
        // "data".
        service.on("GET", "/v2/groups/with-stats", [list](const FakeRequest&) { return FakeResponse::json(list); });
    }
    void signIn(qint64 userId) {
        User u;
        u.id = userId;
        // The user is set before the flag, so whatever reacts to the sign-in already finds the
        // user's id.
        auth->user = u;
        auth->isLoggedIn = true;
    }
    void signOut() {
        auth->user = std::nullopt;
        auth->isLoggedIn = false;
    }
    // The titles of the open index's topics, in list order.
    QStringList topicTitles(const TopicSections& sections) const {
        QStringList out;
        for (const TopicIndexTopicSection* t : allTopicsOf(sections)) out << t->title;
        return out;
    }

    // Shared with the connectivity service, so a test can change the connection through this
    // pointer after SetUp.
    std::shared_ptr<Monitor> monitor = std::make_shared<Monitor>();
    std::shared_ptr<QuranService> quranService;
    std::unique_ptr<TopicRepository> topics;
    std::shared_ptr<RootIndexService> indexService;
    std::shared_ptr<GroupRepository> groupRepository;
    std::shared_ptr<GroupService> groups;
    std::shared_ptr<LearningService> learning;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<SearchService> searchService;
    // Declared last, so it is also the first to be destroyed, ahead of the services it was given.
    std::shared_ptr<RootIndexController> controller;
};

}  // namespace root_index_testing
