// The definition-source and topic-index catalogues over the fake service and a memory container:
// the stored copy, the fetch and the merges.
#include "app/data/services/definition_sources_catalog.service.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"
#include "tests/support/reused_place.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>
#include "tests/support/json_text.h"

using testing_support::jsonObject;

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {


// Name and slug both derive from the id, so source(2) is called "s2" and a test can tell whether a
// merge has changed the name.
DefinitionSourceLite source(qint64 id, std::optional<QString> category = std::nullopt) {
    DefinitionSourceLite s;
    s.id = id;
    s.name = QStringLiteral("s%1").arg(id);
    s.slug = s.name;
    s.category = std::move(category);
    return s;
}

// Both catalogues share one HTTP helper, aimed at the fake service's port, and one memory storage.
// The member order matters: the service must exist before http asks for its port, and http and
// storage before the catalogues take their addresses.
class CatalogTest : public ::testing::Test {
protected:
    testing_support::FakeService service;
    testing_support::MemoryStorageProvider storage;
    HttpHelperImpl http{BuildSettingsObject::local(service.port()), &storage};
    DefinitionSourcesCatalogService sources{&http, &storage};
    TopicIndexCatalogService indexes{&http, &storage};
    // The value is captured by copy, so it outlives the caller's temporary. Tests call this again
    // for the same path to change the next reply.
    void answer(const char* path, const QJsonValue& value) {
        service.on("GET", path, [value](const FakeRequest&) { return FakeResponse::json(value); });
    }
    // The marker keeps a missing key apart from a stored empty string.
    QString stored(const char* key) const { return storage.getString(key).value_or("<absent>"); }
};

}  // namespace

TEST(DefinitionSourceLite, SizesAreHeldInBytesAndVersionsAsText) {
    // The size arrives in units of 1024 bytes, so 2.5 is held as 2560 and written back as 2.5.
    // Fractions of id and order are cut off, 3.9 becoming 3, and a null name reads as empty text.
    const auto s = DefinitionSourceLite::fromJson(jsonObject(R"({"id": 3.9, "name": null, "slug": "x", "size": 2.5, "version": 3, "order": 2.2})"));
    EXPECT_EQ(s.id, 3);
    EXPECT_EQ(s.name, "");
    EXPECT_EQ(s.size, 2560);
    EXPECT_EQ(s.version, "3");
    EXPECT_EQ(s.order, 2);
    EXPECT_EQ(writeOrderedJsonObject(s.toJson()),
              R"({"id":3,"name":"","slug":"x","info":null,"version":"3","size":2.5,"order":2,"category":null})");
    const auto bare = DefinitionSourceLite::fromJson(jsonObject(R"({"id": 1})"));
    EXPECT_FALSE(bare.size);
    EXPECT_FALSE(bare.version);
    // Index 5 is the size, after id, name, slug, info and version in the fixed key order shown
    // above.
    EXPECT_TRUE(bare.toJson()[5].second.isNull());
    EXPECT_EQ(DefinitionSourceLite::fromJson(jsonObject(R"({"id": 1, "size": 0.0005})")).size, 1);  // 0.512 bytes rounds up
    // A null name is tolerated, but a missing id or a slug that is a number makes the whole entry
    // fail.
    EXPECT_THROW(DefinitionSourceLite::fromJson(jsonObject(R"({"name": "x"})")), TypeError);
    EXPECT_THROW(DefinitionSourceLite::fromJson(jsonObject(R"({"id": 1, "slug": 2})")), TypeError);
}

TEST_F(CatalogTest, StoredCopiesThatAreNotListsOrHoldOtherValuesReadAsTheirObjectsOnly) {
    struct Case {
        const char* text;
        int items;
    };
    // The reader drops single bad elements and keeps the rest: the number 4 in the second case
    // costs only itself, leaving 2. An object outside a list, an id given as text, broken JSON and
    // empty text all give 0.
    const Case cases[] = {{R"({"id": 1, "name": "a"})", 0},
                          {R"([{"id": 1, "name": "a"}, 4, {"id": 2, "name": "b"}])", 2},
                          {R"([{"id": "x"}])", 0},
                          {"not json", 0},
                          {"", 0}};
    for (const Case& c : cases) {
        storage.setString(TopicIndexCatalogService::kStorageKey, c.text);
        EXPECT_EQ(indexes.readCache().size(), c.items) << c.text;
    }
    // Without a storage the catalogue has no copy to read and must report an empty list.
    TopicIndexCatalogService detached(&http, nullptr);
    EXPECT_TRUE(detached.lastKnown().isEmpty());
}

TEST_F(CatalogTest, AnEmptyReplyEmptiesTheMemoryButKeepsTheStoredCopy) {
    // The trailing 7 is not an object and is skipped, so one source remains of two elements.
    answer("/v2/source", QJsonArray{QJsonObject{{"id", 1}, {"name", "a"}, {"slug", "a"}}, 7});
    EXPECT_EQ(runTask(sources.fetchFromServer()).size(), 1);
    const QString kept = stored(DefinitionSourcesCatalogService::kStorageKey);
    EXPECT_TRUE(kept.startsWith(R"([{"id":1,"name":"a")")) << kept.toStdString();

    // The fetch hands its caller the empty list but leaves the stored text alone, so the next
    // lastKnown still yields one source.
    answer("/v2/source", QJsonArray{});
    EXPECT_TRUE(runTask(sources.fetchFromServer()).isEmpty());
    EXPECT_EQ(stored(DefinitionSourcesCatalogService::kStorageKey), kept);
    EXPECT_EQ(sources.lastKnown().size(), 1);  // read back from the stored copy

    // An empty list inside a data envelope has to behave like the bare empty list.
    answer("/v2/source", QJsonObject{{"data", QJsonArray{}}});
    EXPECT_TRUE(runTask(sources.fetchFromServer()).isEmpty());
    EXPECT_EQ(sources.lastKnown().size(), 1);

    service.on("GET", "/v2/source", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    EXPECT_THROW(runTask(sources.fetchFromServer()), ServerException);
    EXPECT_EQ(sources.lastKnown().size(), 1);
}

TEST_F(CatalogTest, MergingSourcesAppendsNewOnesAndOnlyFillsMissingCategories) {
    // Source 1 starts with a blank category, which counts as missing, while source 2 has a real
    // one.
    sources.replaceCatalog({source(1, " "), source(2, "lexicon")});
    const QString before = stored(DefinitionSourcesCatalogService::kStorageKey);

    // Source 1 takes the trimmed category and keeps its name, and the unknown source 3 goes to the
    // end.
    sources.mergeFromSources({source(1, "  made here  "), source(3)});
    auto now = sources.lastKnown();
    ASSERT_EQ(now.size(), 3);
    EXPECT_EQ(now[0].category, "made here");
    EXPECT_EQ(now[0].name, "s1");
    EXPECT_EQ(now[2].id, 3);
    EXPECT_NE(stored(DefinitionSourcesCatalogService::kStorageKey), before);

    // With the key removed, any write would show as a new key. Source 1 already has a category,
    // the one offered for 3 is blank, and 2 differs only in fields a merge must not overwrite, so
    // the key stays absent.
    storage.remove(DefinitionSourcesCatalogService::kStorageKey);
    DefinitionSourceLite renamed = source(2, "other");
    renamed.name = "new name";
    sources.mergeFromSources({source(1, "again"), source(3, " "), renamed});
    EXPECT_FALSE(storage.contains(DefinitionSourcesCatalogService::kStorageKey));  // nothing changed, nothing written
    EXPECT_EQ(sources.lastKnown()[1].name, "s2");
    sources.mergeFromSources({});
    EXPECT_FALSE(storage.contains(DefinitionSourcesCatalogService::kStorageKey));
}

TEST_F(CatalogTest, TopicIndexesAreTakenFromTheEnvelopeAndAnEmptyReplyChangesNothing) {
    answer("/v2/topic-index", QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "أبجدي"}}}}});
    EXPECT_EQ(runTask(indexes.fetchFromServer()).size(), 1);
    const QString kept = stored(TopicIndexCatalogService::kStorageKey);
    EXPECT_EQ(kept, R"([{"id":1,"name":"أبجدي","description":null}])");

    answer("/v2/topic-index", QJsonObject{{"data", QJsonArray{}}});
    EXPECT_TRUE(runTask(indexes.fetchFromServer()).isEmpty());
    EXPECT_EQ(indexes.lastKnown().size(), 1);
    EXPECT_EQ(stored(TopicIndexCatalogService::kStorageKey), kept);

    indexes.mergeFromIndexes({});
    EXPECT_EQ(indexes.lastKnown().size(), 1);
    // One index was known and two are passed in, yet the size is 2 and not 3: a non-empty merge
    // replaces this list, whereas the sources are appended to.
    indexes.mergeFromIndexes({{2, "سور", {}}, {3, "أجزاء", {}}});
    EXPECT_EQ(indexes.lastKnown().size(), 2);
    // A second catalogue over the same storage sees only what was written, so equality shows that
    // the merge was stored as well as kept in memory.
    TopicIndexCatalogService reopened(&http, &storage);
    EXPECT_EQ(reopened.lastKnown(), indexes.lastKnown());
}

// A fetch whose catalogue is destroyed while the reply is on its way neither keeps nor stores it.
template <typename Catalogue>
void expectALateReplyLeavesNoTrace(HttpHelperImpl& http, testing_support::MemoryStorageProvider& storage) {
    testing_support::ReusedPlace<Catalogue> place(&http, &storage);
    auto fetching = place->fetchFromServer();
    // The reply must still be pending here, or the replacement below would come too late to test
    // anything.
    ASSERT_FALSE(fetching.isReady());
    Catalogue& second = place.replace(&http, &storage);
    // Running the task to its end lets the reply be dealt with before the storage and the second
    // catalogue are checked; neither may have received it.
    EXPECT_THROW(runTask(std::move(fetching)), OwnerClosed);
    EXPECT_FALSE(storage.contains(Catalogue::kStorageKey));
    EXPECT_TRUE(second.lastKnown().isEmpty());
}

TEST_F(CatalogTest, AReplyToADestroyedCatalogueIsNeitherKeptNorStored) {
    answer("/v2/source", QJsonArray{QJsonObject{{"id", 1}, {"name", "a"}, {"slug", "a"}}});
    answer("/v2/topic-index", QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "أبجدي"}}}}});
    {
        SCOPED_TRACE("definition sources");
        expectALateReplyLeavesNoTrace<DefinitionSourcesCatalogService>(http, storage);
    }
    {
        SCOPED_TRACE("topic indexes");
        expectALateReplyLeavesNoTrace<TopicIndexCatalogService>(http, storage);
    }
    // One request per catalogue shows that both fetches really reached the service, and that
    // lastKnown on the second catalogue did not send another.
    EXPECT_EQ(service.requests().size(), 2);
}
