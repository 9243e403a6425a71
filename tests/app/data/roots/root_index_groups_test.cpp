// The surah, juz and topic groupings of the root index against the shipped Quran text and the
// fake service.
#include "tests/app/data/roots/root_index_fixture.h"

using namespace app;
using namespace root_index_testing;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {

// Checks how root-index payloads turn into groupings sorted by surah or juz number, and how the
// topics are chosen between installed packs and the service. Most fixture tests script the
// catalogue and an index first, since the index to load is picked by its catalogue name, then run
// a fetch to its end with runTask. They compare the groups, the colouring that the load fills and
// the request counts, which tell a cached answer from a second load. numberOf gives a surah's root
// count, or -1 when it has no group, so a missing group differs from an empty one.
int numberOf(const QList<SurahGroup>& groups, int surah) {
    for (const SurahGroup& g : groups)
        if (g.surahNumber == surah) return int(g.roots.size());
    return -1;
}

}  // namespace

TEST(RootIndexTexts, TitlesGiveTheirNumbersAndSurahNamesFold) {
    // Only two names are known here, so any other title can get its number from digits alone:
    // "سورة ق ٥٠" gives 50 although ق is not in the map.
    const QMap<QString, int> folded = {{RootIndexService::foldSurahName("البقرة"), 2},
                                       {RootIndexService::foldSurahName("الكهف"), 18}};
    struct Case {
        const char* title;
        std::optional<int> number;
    };
    // Arabic-Indic and ASCII digits both count, with or without a name beside them. The last case
    // is the extended Arabic-Indic three, a different character from ٣, and it gives no number.
    const Case cases[] = {{"سورة البقرة", 2}, {"البقرة", 2},   {"٢", 2},           {"١٨ الكهف", 18},
                          {"سورة ق ٥٠", 50},  {"الجزء 30", 30}, {"اسم لا يطابق", {}}, {"۳", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(RootIndexService::quranOrderOfTopic(c.title, folded), c.number) << c.title;
    // A bare name is resolved through the map only, so an empty map leaves it without a number.
    EXPECT_EQ(RootIndexService::quranOrderOfTopic("البقرة", {}), std::nullopt);
    // Numbers spelled out as words are not read: "الثلاثون" yields nothing, where "الجزء 30"
    // yields 30.
    EXPECT_EQ(RootIndexService::extractIntToken("الجزء الثلاثون"), std::nullopt);
    // Folding drops the leading word سورة, takes out every space and turns آ into a plain ا. Map
    // keys and titles must both go through it to meet.
    EXPECT_EQ(RootIndexService::foldSurahName("سورة  آل عمران"), "العمران");
}

TEST_F(RootIndexTest, SurahGroupsComeInQuranOrderNamedFromTheTextWithTheirDistinctiveRoots) {
    withoutOfflineDatabase();
    // Both colour groups belong to surah 2: s2 must receive the main roots and s2d the distinctive
    // ones, from a single load.
    colourGroups({{"s2", "surah", "2"}, {"s2d", "surah_distinct", "2"}});
    // The juz index is listed first, so taking the first catalogue entry would load index 3
    // instead of 2.
    serveCatalogue({QJsonObject{{"id", 3}, {"name", "الأجزاء"}}, QJsonObject{{"id", 2}, {"name", "فهرس السور"}}});
    // The groups arrive as 18, 2, unmatched, 2, 3 and must leave as 2, 3, 18. Surah 2 comes twice
    // under different titles, and the title that matches no surah gives no group.
    serveIndex(2, typedIndex(2, "سور", {{"الجذور", QJsonArray{group(1, "١٨ الكهف", {{"كهف", 1}, {"فتي", 4}}),
                                                            group(2, "سورة البقرة", {{"بقر", 2}}),
                                                            group(3, "اسم لا يطابق", {{"x", 1}}),
                                                            group(4, "البقرة", {{"كتب", 3}, {"علم", 9}}),
                                                            group(5, "٣", {{"نصر", 1}})}},
                                        {"الجذور المميزة", QJsonArray{group(9, "٢", {{"بقر", 1}, {"هدي", 5}}),
                                                                     group(10, "٧٠", {{"عرج", 1}})}}}));
    const auto groups = runTask(index->fetchSurahGroups());
    ASSERT_TRUE(groups) << groups.error().toString().toStdString();
    ASSERT_EQ(groups->size(), 3);
    EXPECT_EQ(groups->at(0).surahNumber, 2);
    EXPECT_EQ(groups->at(0).name, "البقرة");
    // Roots go by falling count, so علم with 9 precedes كتب with 3, the reverse of the order they
    // were sent in.
    EXPECT_EQ(groups->at(0).roots, (QList<RootModel>{{"علم", {}, 9}, {"كتب", {}, 3}}));  // the later group's roots
    EXPECT_EQ(groups->at(0).distinctiveRoots.first().root, "هدي");
    EXPECT_EQ(groups->at(1).surahNumber, 3);
    // A surah with no distinctive entry keeps its main group and has an empty distinctive list.
    EXPECT_TRUE(groups->at(1).distinctiveRoots.isEmpty());
    EXPECT_EQ(groups->at(2).surahNumber, 18);
    EXPECT_EQ(groups->at(2).roots.first().root, "فتي");
    EXPECT_EQ(numberOf(*groups, 70), -1);  // distinctive roots without a main group are dropped
    // The colouring receives the roots in the same sorted order as the group.
    EXPECT_EQ(colouredRoots("s2"), (QStringList{"علم", "كتب"}));
    EXPECT_EQ(colouredName("s2d"), "البقرة - جذور مميزة");

    // Served from the cache until cleared, whole on every read.
    for (int read = 2; read <= 3; ++read) {
        const auto again = runTask(index->fetchSurahGroups());
        ASSERT_TRUE(again);
        // The size is asserted first because at(2) below would be out of range on a shortened
        // list.
        ASSERT_EQ(again->size(), groups->size()) << "read " << read;
        EXPECT_EQ(again->at(0).roots, groups->at(0).roots);
        EXPECT_EQ(again->at(2).name, groups->at(2).name);
    }
    EXPECT_EQ(service.count("GET", "/v2/root-topics/by-index/2"), 1);
    // The payload of index 2 has a cache of its own, so both caches are cleared before a second
    // request is expected.
    index->clearSurahGroupsCache();
    index->clearRootTopicsByIndexCache(2);
    ASSERT_TRUE(runTask(index->fetchSurahGroups()));
    EXPECT_EQ(service.count("GET", "/v2/root-topics/by-index/2"), 2);
}

TEST_F(RootIndexTest, OneDistinctiveTypeServesAsBothMainAndDistinctive) {
    withoutOfflineDatabase();
    serveCatalogue({QJsonObject{{"id", 3}, {"name", "الأجزاء"}}});
    // The only type here is named as distinctive. "الجزء ٣٠" and "جزء 1" give 30 and 1, while
    // "الجزء الأول" spells its number as a word and yields no group, which leaves two.
    serveIndex(3, typedIndex(3, "أجزاء", {{"جذور مميزة", QJsonArray{group(1, "الجزء ٣٠", {{"نبأ", 1}, {"سأل", 2}}),
                                                                  group(2, "الجزء الأول", {{"x", 1}}),
                                                                  group(3, "جزء 1", {{"حمد", 5}})}}}));
    const auto juz = runTask(index->fetchJuzGroups());
    ASSERT_TRUE(juz) << juz.error().toString().toStdString();
    ASSERT_EQ(juz->size(), 2);
    EXPECT_EQ(juz->at(0).juzNumber, 1);
    EXPECT_EQ(juz->at(1).juzNumber, 30);
    // With no separate main type, the one list fills both fields, so the two must be equal.
    EXPECT_EQ(juz->at(1).roots, juz->at(1).distinctiveRoots);
    EXPECT_EQ(juz->at(1).roots.first().root, "سأل");
    const auto again = runTask(index->fetchJuzGroups());
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), 2);
    EXPECT_EQ(again->at(1).roots, juz->at(1).roots);
}

TEST_F(RootIndexTest, WithoutASurahIndexTheEmptyGroupingIsCachedAndNothingIsColoured) {
    withoutOfflineDatabase();
    colourGroups({{"s2", "surah", "2"}});
    // No catalogue name matches a surah index. That is a successful empty result, not an error.
    serveCatalogue({QJsonObject{{"id", 1}, {"name", "أبجدي"}}});
    const auto groups = runTask(index->fetchSurahGroups());
    ASSERT_TRUE(groups);
    EXPECT_TRUE(groups->isEmpty());
    ASSERT_TRUE(runTask(index->fetchSurahGroups()));
    // One request for two fetches: an empty grouping counts as loaded and is not looked up again.
    EXPECT_EQ(service.count("GET", "/v2/topic-index"), 1);
    // An empty grouping must not wipe the colouring, so s2 still has the root it held before the
    // load.
    EXPECT_EQ(colouredRoots("s2"), QStringList{"قديم"});

    service.on("GET", "/v2/topic-index", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    // A new service starts with empty caches, so its load has to reach the failing catalogue and
    // report the error.
    RootIndexService fresh(quranService.get(), topics.get());
    EXPECT_FALSE(runTask(fresh.fetchJuzGroups()));
}

TEST_F(RootIndexTest, TopicsComeFromTheServiceWhenTheCatalogueIsNotInstalled) {
    auto catalog = std::make_shared<TopicIndexCatalogService>(http.get(), &storage);
    // The catalogue lists index 1 but no pack of it is installed, so the installed data cannot
    // cover the catalogue and the service is asked.
    catalog->replaceCatalog({{1, "أبجدي", {}}});
    platform::Registry::instance().put<TopicIndexCatalogService>(catalog);
    colourGroups({{"t7", "topic", "7"}});
    service.on("GET", "/v2/root-topics", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 7}, {"topic", "t"}, {"roots", QJsonArray{"كتب"}}}}}});
    });
    const auto topicList = runTask(index->fetchTopics());
    ASSERT_TRUE(topicList) << topicList.error().toString().toStdString();
    EXPECT_EQ(topicList->size(), 1);
    // Loading the topics also fills the colouring: group t7 takes the roots and the name of topic
    // 7.
    EXPECT_EQ(colouredRoots("t7"), QStringList{"كتب"});
    EXPECT_EQ(colouredName("t7"), "t");

    // The service failing with nothing installed: its error reaches the caller.
    service.on("GET", "/v2/root-topics", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    // The first service already holds a topic list; a fresh one has nothing to fall back on when
    // the request fails.
    RootIndexService fresh(quranService.get(), topics.get());
    const auto failed = runTask(fresh.fetchTopics());
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().isServer());
}

TEST_F(RootIndexTest, InstalledIndexesServeTheTopicsTheirGroupsAndTheirSummaries) {
    // Topic 3 occurs under the types and again among the items, where the typed entry wins over
    // "مكرر". The root entry whose first element is empty is dropped. The object must live until
    // the end of the test, because its destructor removes the rows.
    const roots_testing::InstalledTopicIndexes installed(*data->offline, {{41, QString::fromUtf8(
        R"({"id": 41, "name": "موضوعات", "types": [{"typeId": 1, "type": {"id": 1, "name": "ن"}, "topics": [{"id": 3, "topic": "أ", "roots": [["كتب"], ["", "x"]]}]}], "topics": {"items": [{"id": 3, "topic": "مكرر"}, {"id": 4, "topic": "ب", "roots": [["علم"]]}]}})")}});

    auto catalog = std::make_shared<TopicIndexCatalogService>(http.get(), &storage);
    platform::Registry::instance().put<TopicIndexCatalogService>(catalog);
    // Nothing known and no network: the installed summaries stand in.
    service.on("GET", "/v2/topic-index", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 503); });
    const auto summaries = runTask(index->fetchTopicIndexes());
    ASSERT_TRUE(summaries) << summaries.error().toString().toStdString();
    ASSERT_EQ(summaries->size(), 1);
    EXPECT_EQ(summaries->at(0).id, 41);

    const auto byIndex = runTask(index->fetchRootTopicsByIndex(41));
    ASSERT_TRUE(byIndex);
    // Three entries in the payload make two topics, as id 3 is counted once.
    EXPECT_EQ(byIndex->topicItems.size(), 2);

    // The catalogue is all installed: the topics come from the installed index alone.
    catalog->replaceCatalog({{41, "موضوعات", {}}});
    const auto topicList = runTask(index->fetchTopics());
    ASSERT_TRUE(topicList) << topicList.error().toString().toStdString();
    EXPECT_EQ(*topicList, (QList<TopicModel>{{3, "أ", {"كتب"}}, {4, "ب", {"علم"}}}));
    const auto again = runTask(index->fetchTopics());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *topicList);
    EXPECT_EQ(service.count("GET", "/v2/root-topics"), 0);
    // Index 41 was fetched by id above, yet its installed pack answered and no request went out.
    EXPECT_EQ(service.count("GET", "/v2/root-topics/by-index/41"), 0);
}

TEST_F(RootIndexTest, AGroupLoadWhoseServiceClosedMeanwhileFailsAndTouchesNothingOfIt) {
    withoutOfflineDatabase();
    serveCatalogue({QJsonObject{{"id", 2}, {"name", "فهرس السور"}}});
    const struct {
        const char* name;
        bool surahs;
    } cases[] = {{"surah groups", true}, {"juz groups", false}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Declared inside the loop so that each case waits for its own request and not the
        // exchange of the case before.
        testing_support::FakeExchange* pending = nullptr;
        service.onDeferred("GET", "/v2/root-topics/by-index/2", [&](testing_support::FakeExchange* x) { pending = x; });
        auto closing = std::make_unique<RootIndexService>(quranService.get(), topics.get());
        // The juz load looks for a juz index: the catalogue names it so.
        if (!tc.surahs) serveCatalogue({QJsonObject{{"id", 2}, {"name", "الأجزاء"}}});
        std::optional<bool> failed;
        // load must stay a named local: the coroutine reaches its captures through the lambda
        // object, which therefore has to outlive the suspended task.
        auto load = [&]() -> QCoro::Task<> {
            if (tc.surahs) {
                // The task is moved into the coroutine's own frame before the wait, so nothing
                // goes through closing again after it has been reset.
                auto loading = closing->fetchSurahGroups();
                failed = !(co_await std::move(loading));
            } else {
                auto loading = closing->fetchJuzGroups();
                failed = !(co_await std::move(loading));
            }
        };
        QCoro::Task<> running = load();
        // Waiting for the request guarantees that the load is suspended on the network when the
        // service is destroyed.
        ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return pending != nullptr; }));
        // The service goes while the index is on its way; the index then comes.
        closing.reset();
        // The payload is well formed and its number 2 fits a surah and a juz alike, so the failure
        // comes from the closed service and not from the data.
        pending->respond(FakeResponse::json(QJsonObject{{"data", typedIndex(2, "سور", {{"الجذور", QJsonArray{group(1, "٢", {{"بقر", 2}})}}})}}));
        runTask(std::move(running));
        // The optional tells a load that never finished, which leaves it empty, from one that
        // wrongly succeeded, which sets false.
        EXPECT_EQ(failed, std::optional<bool>(true));
    }
}
