// RootTopicsService over the shipped seed, the root pool and the fake service: where the games'
// groups come from, how they are cleaned, and the display order of a root's topic groups.
#include "app/data/models/roots/root_topic_catalog.model.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "tests/app/data/roots/roots_fixture.h"

#include <QJsonArray>
#include "test_dirs.h"

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// Checks how the games get their root groups and in what order a root's topic entries are shown.
// ensureLoaded draws on installed packs, the service, a stored JSON copy and the seeded groups,
// cleans what it finds and reports whether there is anything to play with. When it answers from
// installed or stored groups, a refresh runs behind it and later replaces them, so those tests
// wait for the new set. The fixture answers unscripted requests with 503, so a source has data
// only where a test provides it. typedIndex builds the payload form in which groups sit under a
// type.
QJsonObject typedIndex(qint64 id, qint64 typeId, const char* typeName, const QJsonArray& groups) {
    return QJsonObject{{"id", id}, {"name", "i"},
                       {"types", QJsonArray{QJsonObject{{"typeId", typeId},
                                                        {"type", QJsonObject{{"id", typeId}, {"name", QString::fromUtf8(typeName)}}},
                                                        {"topics", groups}}}}};
}

// Each root is wrapped in an array of its own, the nested form the payloads use. The name follows
// the id, so group 10 is "g10".
QJsonObject group(qint64 id, QStringList roots) {
    QJsonArray list;
    for (const QString& r : roots) list << QJsonArray{r};
    return QJsonObject{{"id", id}, {"topic", QStringLiteral("g%1").arg(id)}, {"roots", list}};
}

class RootTopicsTest : public roots_testing::RootsTest {
protected:
    void SetUp() override {
        RootsTest::SetUp();
        if (IsSkipped()) return;
        // The storage is a member of the base fixture, so the shared pointer has an empty deleter
        // and never frees it.
        sharedStorage = std::shared_ptr<testing_support::MemoryStorageProvider>(&storage, [](auto*) {});
        topicRepository = std::make_shared<TopicRepository>(http.get());
        pool = std::make_shared<RootPoolService>((testdirs::data() + QStringLiteral("/")) + RootPoolService::kNonQuranicAsset);
        games = std::make_unique<RootTopicsService>(topicRepository, sharedStorage, pool);
        // An index without a handler fails as if the service were down, which differs from an
        // index that answers with no groups.
        service.setFallback([](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 503); });
    }
    void serveIndex(qint64 id, const QJsonObject& body) {
        // The body is captured by value, because the handler is called long after serveIndex has
        // returned.
        service.on("GET", QStringLiteral("/v2/root-topics/by-index/%1").arg(id),
                   [body](const FakeRequest&) { return FakeResponse::json(body); });
    }
    int indexRequests() const {
        int n = 0;
        // Each match adds 1. Requests that failed count as well, so this measures attempts and not
        // answers.
        for (const FakeRequest& r : service.requests()) n += r.path().startsWith("/v2/root-topics/by-index/");
        return n;
    }
    // Members of the derived class are destroyed before those of the base, so these holders are
    // gone before the storage and the HTTP helper they use.
    std::shared_ptr<testing_support::MemoryStorageProvider> sharedStorage;
    std::shared_ptr<TopicRepository> topicRepository;
    std::shared_ptr<RootPoolService> pool;
    std::unique_ptr<RootTopicsService> games;
};

}  // namespace

TEST(RootTopicOrder, FeaturedFirstThenSemanticThenPermutationAndUnmatchedLeftOut) {
    const QList<RootTopicRoot> entries = {{1, "تقليب كتب", false, {}},
                                          {2, " الجذور المميزة - البقرة ", true, "كتاب"},
                                          {3, "المجال الدلالي", false, {}},
                                          {4, "موضوع آخر", false, {}},
                                          {5, "الجذور المميزة في جزء عم", false, {}},
                                          {6, "تنوع اللام", false, {}},
                                          {7, "جذور ليس لها تقليب", false, {}}};
    const QList<RootTopicRoot> ordered = orderedGroups(entries);
    QList<qint64> ids;
    for (const auto& e : ordered) ids << e.rootTopicId;
    // Featured 2 and 5 come first, then semantic 3, the permutations 1 and 7, and last 6. Entries
    // of one kind keep their input order, and 4 matches no kind and is left out.
    EXPECT_EQ(ids, (QList<qint64>{2, 5, 3, 1, 7, 6}));
    // A title with a dash is rewritten: the padding and the leading word الجذور go, and the dash
    // becomes في. Entry 5 has no dash and keeps its text.
    EXPECT_EQ(ordered[0].topic, "المميزة في البقرة");
    EXPECT_EQ(ordered[0].favoriteWord, "كتاب");
    EXPECT_TRUE(ordered[0].withFavoriteWords);
    EXPECT_EQ(ordered[1].topic, "الجذور المميزة في جزء عم");
}

TEST_F(RootTopicsTest, GroupsFromTheServiceAreCleanedStoredAndFilteredForTheGames) {
    withoutOfflineDatabase();  // no installed packs, no seed, no pool keys
    // "ك ت ب" loses its spaces and repeats كتب, so group 10 keeps three of its four roots. In
    // group 11 the vowel marks and spaces go, both entries become علم, and one root is too few for
    // a group.
    serveIndex(1, typedIndex(1, 1, " تقليب ", {group(10, {"كتب", "ك ت ب", "بكت", "تكب"}), group(11, {"علم", " عِلْم "}),
                                                 group(12, {"قرأ", "رقأ"})}));
    // The other payload form: groups lie under topics.items and carry the type id themselves.
    serveIndex(9, QJsonObject{{"id", 9}, {"name", "n"},
                             {"topics", QJsonObject{{"items", QJsonArray{QJsonObject{{"id", 20}, {"topic", "s"}, {"type_id", 59},
                                                                                    {"roots", QJsonArray{QJsonArray{"سمع"}, QJsonArray{"سجع"}, QJsonArray{"سطع"}}}}}}}}});
    ASSERT_TRUE(runTask(games->ensureLoaded()));
    ASSERT_EQ(games->groups().size(), 3);  // group 11 cleans down to one root
    EXPECT_EQ(games->groups()[0].roots, (QStringList{"كتب", "بكت", "تكب"}));
    EXPECT_EQ(games->groups()[0].typeName, "تقليب");
    EXPECT_EQ(games->groups()[0].indexId, 1);
    ASSERT_EQ(games->byType().size(), 1);  // group 12 has only two roots
    ASSERT_EQ(games->swapGroups().size(), 1);
    // The group with type id 59 is the one offered as a swap group.
    EXPECT_EQ(games->swapGroups()[0].id, 20);
    // Four indexes are requested though only two are scripted; the two that fail do not fail the
    // load.
    EXPECT_EQ(indexRequests(), 4);
    EXPECT_TRUE(storage.getString(RootTopicsService::kStorageKey)->startsWith(R"([{"id":10,"name":"g10","typeId":1)"));
    ASSERT_TRUE(runTask(games->ensureLoaded()));
    // Once loaded, another call sends no request.
    EXPECT_EQ(indexRequests(), 4);

    // A later start reads the stored copy (groups of two roots kept) and refreshes behind it.
    service.clearHandlers();
    serveIndex(3, typedIndex(3, 3, "x", {group(30, {"حمد", "حدم", "دمح"})}));
    // A new service over the same storage stands for the later start: it holds no groups but finds
    // the stored copy.
    RootTopicsService again(topicRepository, sharedStorage, pool);
    ASSERT_TRUE(runTask(again.ensureLoaded()));
    // Still the three stored groups, read before the refresh has ended. Index 3 now offers only
    // group 30, which tells the two sets apart.
    EXPECT_EQ(again.groups().size(), 3);
    ASSERT_TRUE(FakeService::waitUntil([&] { return again.groups().size() == 1; }));
    EXPECT_EQ(again.groups()[0].id, 30);
}

TEST_F(RootTopicsTest, NothingAnywhereCompletesFalseAndTheNextCallLoadsAgain) {
    withoutOfflineDatabase();
    EXPECT_FALSE(runTask(games->ensureLoaded()));
    EXPECT_EQ(indexRequests(), 4);
    EXPECT_FALSE(runTask(games->ensureLoaded()));
    // Four more requests: a failed load is not remembered, so every call tries all the indexes
    // again.
    EXPECT_EQ(indexRequests(), 8);
    // The first group is valid, but the text id in the second makes the whole copy unusable, so
    // the load still finds nothing.
    storage.setString(RootTopicsService::kStorageKey, R"([{"id": 1, "roots": ["a", "b"]}, {"id": "x"}])");
    EXPECT_FALSE(runTask(games->ensureLoaded()));  // one malformed group spoils the copy
}

TEST_F(RootTopicsTest, MissingIndexesAreFilledFromTheStoredCopyAndInstalledGroupsWin) {
    const char* payload1 = R"({"id": 1, "name": "a", "types": [{"typeId": 1, "type": {"id": 1, "name": "تقليب"}, "topics": [{"id": 5, "topic": "g", "roots": [["حرم"], ["رحم"], ["مرح"], ["ثثثث"]]}]}]})";
    const char* payload3 = R"({"id": 3, "name": "b", "topics": {"items": [{"id": 6, "topic": "h", "type_id": 3, "roots": [["علم"], ["عمل"]]}]}})";
    const roots_testing::InstalledTopicIndexes installed(*data->offline, {{1, QString::fromUtf8(payload1)}, {3, QString::fromUtf8(payload3)}});
    // Indexes 1 and 3 are installed. Stored group 5 gives way to the installed group with the same
    // id, and 8 is left out because its index 3 is installed. Groups 7 and 9 belong to the missing
    // indexes 9 and 8 and are taken over.
    storage.setString(RootTopicsService::kStorageKey,
                      R"([{"id": 5, "indexId": 9, "roots": ["a", "b"]}, {"id": 7, "indexId": 9, "typeId": 59, "roots": ["x", "y"]},
                          {"id": 8, "indexId": 3, "roots": ["x", "y"]}, {"id": 9, "indexId": 8, "roots": ["p", "q"]}])");

    ASSERT_TRUE(runTask(games->ensureLoaded()));
    QList<qint64> ids;
    for (const auto& g : games->groups()) ids << g.id;
    EXPECT_EQ(ids, (QList<qint64>{5, 6, 7, 9}));
    EXPECT_EQ(games->groups()[0].roots, (QStringList{"حرم", "رحم", "مرح"}));  // the pool knows no "ثثثث"
    // The refresh behind the games replaces the groups with what the service has.
    serveIndex(8, typedIndex(8, 1, "تقليب", {group(40, {"حرم", "رحم"})}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return games->groups().size() == 1 && games->groups()[0].id == 40; }));
}

TEST_F(RootTopicsTest, TheSeededGroupsServeWhenNothingElseHasAny) {
    ASSERT_TRUE(runTask(games->ensureLoaded()));
    EXPECT_FALSE(games->groups().isEmpty());
    for (const RootTopicGroup& g : games->groups()) {
        // Seeded groups come from no index, which index id 0 records.
        EXPECT_EQ(g.indexId, 0);
        EXPECT_GE(g.roots.size(), 2);
        // The type id of a seeded group must be the one derived from its type name, so that it
        // sorts with groups from the service.
        EXPECT_EQ(g.typeId, RootTopicsService::seededTypeId(g.typeName));
    }
    // The seed does not spare the service: all four indexes were still requested.
    EXPECT_EQ(indexRequests(), 4);
}
