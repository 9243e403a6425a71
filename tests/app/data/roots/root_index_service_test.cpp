// RootIndexService against the shipped offline seed and Quran text and the fake service: all
// roots, the alphabetical index, the catalogue, the generation guard and the offline changes.
#include "tests/app/data/roots/root_index_fixture.h"

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

using namespace root_index_testing;

// Checks where the root list, the catalogue and single indexes are read from: the offline seed,
// the service or the caches in memory. Tests of the network path first take the offline database
// out of the registry, then script the catalogue and the index it names. Request counts on the
// fake service show whether an answer came from a cache. A generation number ties the caches
// together: a load that was running when a cache was cleared still answers its caller but stores
// nothing. Colour groups must be set up before a load, because the load fills them.
TEST_F(RootIndexTest, TheShippedRootsAreServedSortedWithoutTheNetworkAndPrimeTheColouring) {
    colourGroups({{"letter-k", "letter", "ك"}, {"freq-1", "freq", "1"}});
    const auto roots = runTask(index->fetchRoots());
    ASSERT_TRUE(roots) << roots.error().toString().toStdString();
    // A lower bound, not an exact count, so that changes in the shipped data do not break the
    // test.
    ASSERT_GT(roots->size(), 1000);
    // Equal neighbours are allowed, since the list may hold a root twice. A missing root compares
    // as empty text.
    for (int i = 1; i < roots->size(); ++i) ASSERT_LE(roots->at(i - 1).root.value_or(""), roots->at(i).root.value_or(""));
    EXPECT_TRUE(service.requests().isEmpty());
    const QStringList kaf = colouredRoots("letter-k");
    EXPECT_TRUE(kaf.contains("كتب"));
    for (const QString& r : kaf) EXPECT_TRUE(r.startsWith("ك")) << r.toStdString();
    EXPECT_EQ(colouredName("letter-k"), "حرف ك");
    EXPECT_FALSE(colouredRoots("freq-1").isEmpty());
    EXPECT_EQ(colouredName("freq-1"), "مرة واحدة");  // a band is named by its count, in the agreeing form
}

TEST_F(RootIndexTest, EveryReadOfTheCachedRootsServesAllOfThem) {
    // A second screen over the same service (a heatmap opened again) reads what the first read.
    const auto first = runTask(index->fetchRoots());
    ASSERT_TRUE(first);
    ASSERT_GT(first->size(), 1000);
    // The third read matters too: it follows a read that was itself served from the cache, and
    // would show one that emptied it.
    for (int read = 2; read <= 3; ++read) {
        const auto again = runTask(index->fetchRoots());
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *first) << "read " << read;
    }
}

TEST_F(RootIndexTest, WithoutTheSeedTheRootsComeFromTheAlphabeticalIndexAndAnEmptyResultIsCached) {
    withoutOfflineDatabase();
    // The index is found although its name has a hamza, vowel marks and a double space. The first
    // entry is a surah index and must be passed over.
    serveCatalogue({QJsonObject{{"id", 1}, {"name", "سور"}}, QJsonObject{{"id", 4}, {"name", "الفهرس الأَبْجَدِي  العام"}}});
    // بحر stands under two letters, so three entries come back, sorted as أمر, بحر, بحر whatever
    // the order of the groups.
    serveIndex(4, typedIndex(4, "a", {{"t", QJsonArray{group(1, "حرف ب", {{"بحر", 3}}), group(2, "حرف أ", {{"أمر", 9}, {"بحر", 3}})}}}));
    const auto roots = runTask(index->fetchRoots());
    ASSERT_TRUE(roots) << roots.error().toString().toStdString();
    ASSERT_EQ(roots->size(), 3);  // duplicates stay
    EXPECT_EQ(roots->at(0).root, "أمر");
    EXPECT_EQ(roots->at(2).root, "بحر");

    // A second service is needed because the first already holds its three roots.
    RootIndexService other(quranService.get(), topics.get());
    serveCatalogue({QJsonObject{{"id", 1}, {"name", "سور"}}});
    // Cleared so that the count below covers the second service alone.
    service.clearRequests();
    const auto none = runTask(other.fetchRoots());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    ASSERT_TRUE(runTask(other.fetchRoots()));
    // Two fetches, one catalogue request: with no alphabetical index there is nothing more to ask
    // for, and the empty list is kept as the answer.
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(RootIndexTest, AClearOfAnyCacheDuringALoadKeepsThatLoadOutOfItsCache) {
    withoutOfflineDatabase();
    QList<FakeExchange*> held;
    // The exchange is held unanswered, which keeps the load suspended while the cache is cleared.
    service.onDeferred("GET", "/v2/topic-index", [&](FakeExchange* e) { held.append(e); });
    auto loading = index->fetchRoots();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    // The juz cache has nothing to do with roots, but the guard is shared, so clearing it also
    // bars the running roots load from storing.
    index->clearJuzGroupsCache();
    held[0]->respond(FakeResponse::json(QJsonArray{}));
    // The caller still gets its result; only the storing is skipped.
    ASSERT_TRUE(runTask(std::move(loading)));
    // Replaces the deferred handler, which would otherwise leave the next load waiting for an
    // answer.
    serveCatalogue({});
    ASSERT_TRUE(runTask(index->fetchRoots()));
    EXPECT_EQ(service.count("GET", "/v2/topic-index"), 2);
    ASSERT_TRUE(runTask(index->fetchRoots()));
    EXPECT_EQ(service.count("GET", "/v2/topic-index"), 2);  // stored this time
}

TEST_F(RootIndexTest, LettersGroupTheirRootsAndTheOfflineIndexNumbersOnlyLettersWithRoots) {
    // إبل, آمن and أمر all fold to a plain ا, giving that letter three roots. ءاء goes to the
    // separate hamza group, and the blank root adds no group.
    const QList<RootModel> roots = {{"إبل", {}, 1}, {"ءاء", {}, 1}, {"  ", {}, 1}, {"ثمر", {}, 1}, {"آمن", {}, 1}, {"أمر", {}, 1}};
    const RootLetterGroups groups = RootIndexService::buildGroupsFromRoots(roots);
    // Twenty-eight letters and the hamza, which comes last at index 28. Letters without roots keep
    // their place, so positions do not depend on the input.
    ASSERT_EQ(groups.size(), 29u);
    EXPECT_EQ(groups[0].first, "ا");
    EXPECT_EQ(groups[0].second.size(), 3);
    EXPECT_EQ(groups[28].first, "ء");
    EXPECT_TRUE(groups[1].second.isEmpty());

    const auto built = runTask(index->buildAlphabetIndexFromOfflineRoots(7, "أبجدي"));
    ASSERT_TRUE(built) << built.error().toString().toStdString();
    EXPECT_TRUE(built->types.isEmpty());
    ASSERT_GE(built->topicItems.size(), 20);
    // Ids run from 0 without gaps, so letters with no roots have to be left out before the
    // numbering.
    for (int i = 0; i < built->topicItems.size(); ++i) EXPECT_EQ(built->topicItems[i].id, i);
    // The title shows أ although the group key is the plain ا.
    EXPECT_EQ(built->topicItems[0].topic, "حرف أ");
    EXPECT_EQ(built->topicItems[0].rootsCount, built->topicItems[0].roots.size());

    // An index that the service cannot give is built from the offline roots instead.
    const auto fallback = runTask(index->fetchAlphabetIndexData({7, "أبجدي", {}}));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->topicItems.size(), built->topicItems.size());
}

TEST_F(RootIndexTest, AKnownCatalogueIsServedAtOnceAndRefreshedBehindTheCaller) {
    serveCatalogue({QJsonObject{{"id", 2}, {"name", "سور"}}});
    auto catalog = std::make_shared<TopicIndexCatalogService>(http.get(), &storage);
    platform::Registry::instance().put<TopicIndexCatalogService>(catalog);
    // Empty catalogue: the service answers and the catalogue takes the answer.
    auto first = runTask(index->fetchTopicIndexes());
    ASSERT_TRUE(first);
    // The answer is written into the registered catalogue, which is what lets the next call return
    // at once.
    EXPECT_EQ(catalog->lastKnown().size(), 1);
    EXPECT_EQ(service.count("GET", "/v2/topic-index"), 1);

    serveCatalogue({QJsonObject{{"id", 2}, {"name", "سور"}}, QJsonObject{{"id", 3}, {"name", "أجزاء"}}});
    auto second = runTask(index->fetchTopicIndexes());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), 1);  // the known list, before the refresh ends
    // The refresh ends after the caller has its answer, so the new list has to be waited for.
    ASSERT_TRUE(FakeService::waitUntil([&] { return catalog->lastKnown().size() == 2; }));
    EXPECT_EQ(service.count("GET", "/v2/topic-index"), 2);

    // No catalogue, no network and nothing installed: the network error reaches the caller.
    platform::Registry::instance().remove<TopicIndexCatalogService>({}, true);
    service.on("GET", "/v2/topic-index", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 503); });
    const auto failed = runTask(index->fetchTopicIndexes());
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().isServer());
}

TEST_F(RootIndexTest, AnOfflineChangeClearsTheDerivedCachesAndBumpsTheGeneration) {
    auto downloads = std::make_shared<OfflineDownloadService>(*data->offline);
    platform::Registry::instance().put<OfflineDownloadService>(downloads);
    // Runs after the download service is registered, so that the index can find it and listen for
    // its changes.
    index->onInit();
    withoutOfflineDatabase();
    // With an empty catalogue, each real load of the roots costs exactly one catalogue request,
    // which makes the counts below easy to read.
    serveCatalogue({});
    serveIndex(5, flatIndex(5, "x", {group(1, "g", {{"كتب", 2}})}));
    ASSERT_TRUE(runTask(index->fetchRoots()));
    const auto held = runTask(index->fetchRootTopicsByIndex(5));
    ASSERT_TRUE(held);
    ASSERT_TRUE(runTask(index->fetchRootTopicsByIndex(5)));
    EXPECT_EQ(service.count("GET", "/v2/root-topics/by-index/5"), 1);
    const quint64 before = index->generation();
    emit downloads->changed();
    // Read straight after the emit with no wait, so the change must be handled within the signal.
    // Several caches are cleared, but the generation moves by one only.
    EXPECT_EQ(index->generation(), before + 1);
    ASSERT_TRUE(runTask(index->fetchRoots()));
    ASSERT_TRUE(runTask(index->fetchRootTopicsByIndex(5)));
    // One request before the change and one after it, for the roots and for index 5 alike.
    EXPECT_EQ(service.count("GET", "/v2/topic-index"), 2);
    EXPECT_EQ(service.count("GET", "/v2/root-topics/by-index/5"), 2);
    EXPECT_EQ(held->topicItems.size(), 1);  // what a holder already has stays valid
}
