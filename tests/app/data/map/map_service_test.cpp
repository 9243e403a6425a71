// The relation maps' records, repository and service against the fake service: every path and
// query, one encoded segment for the root, and the strict reading of every answer.
#include "app/data/models/map/map_records.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/repositories/map.repository.h"
#include "app/data/services/map.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {

// Malformed text gives a null document here, and its object() is an empty object. A slip in a test
// literal therefore reaches the service as {} instead of stopping the test.
QJsonValue json(const char* text) {
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(text));
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

// The two texts a parsing failure can carry in the tables below. The second is expected only where
// a list arrives in place of the neighbours object. A wrong field, a missing key and an object in
// place of the word-net list all give the first.
const QString kTypeError = QStringLiteral("حدث خطأ في استقبال البيانات");
const QString kNotAnObject = QStringLiteral("خطأ في استقبال البيانات");

// Runs the real client, repository and service against a fake HTTP service, so a test sees both
// the raw request that went out and the record or error that came back.
class MapServiceTest : public ::testing::Test {
protected:
    // The base address is built from the fake service's port, so the service has to exist before
    // the client. It does, because it is a plain member and is constructed before SetUp runs.
    void SetUp() override {
        http = std::make_unique<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        repository = std::make_shared<MapRepository>(http.get());
        map = std::make_unique<MapService>(repository);
    }
    // Answers every request with that body.
    void answer(const QJsonValue& body) {
        // The body is captured by value because the handler runs later, when the caller's
        // temporary is gone. A second call replaces the first answer, which lets one test go
        // through several bodies.
        service.setFallback([body](const FakeRequest&) { return FakeResponse::json(body); });
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // map service and the repository go before the client whose raw pointer the repository was
    // given, and the client goes before the storage it points to.
    testing_support::FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::unique_ptr<HttpHelperImpl> http;
    std::shared_ptr<MapRepository> repository;
    std::unique_ptr<MapService> map;
};

// One body serves every row of the table: the root calls read "neighbors", the taxonomy calls read
// "level" and "items", and the keys a call does not know are ignored.
TEST_F(MapServiceTest, EachCallAsksItsOwnPathAndQuery) {
    answer(json(R"({"neighbors": [], "level": "category", "items": []})"));
    // The call returns void because ASSERT_TRUE may only be used in a void function. When it fails
    // it leaves just the lambda, so the request checks after it still run.
    struct Case {
        const char* name;
        std::function<void()> call;
        QByteArray path;
        QByteArray query;
    };
    // Each of the three letters takes two bytes in UTF-8, so the segment is six escapes:
    // %D9%83%D8%AA%D8%A8.
    const QByteArray kataba = QUrl::toPercentEncoding(QStringLiteral("كتب"));
    // A category or subcategory that is not given leaves no trace in the query, not even an empty
    // "category=". The query is compared as raw text, so "category" must also come before
    // "subcategory".
    const std::vector<Case> cases = {
        {"co-occurrence", [&] { ASSERT_TRUE(runTask(map->getCooccurrenceRoots("كتب"))); }, "/v1/mindmap/cooccurrence/" + kataba, ""},
        {"similarity", [&] { ASSERT_TRUE(runTask(map->getSimilarRoots("كتب"))); }, "/v1/mindmap/vector_similarity/" + kataba, ""},
        {"gpt, nothing else", [&] { ASSERT_TRUE(runTask(map->getTaxonomy("gpt"))); }, "/v1/taxonomy_gpt", ""},
        {"vector, a category", [&] { ASSERT_TRUE(runTask(map->getTaxonomy("vector", QStringLiteral("الزمان")))); },
         "/v1/taxonomy_vector", "category=" + QUrl::toPercentEncoding(QStringLiteral("الزمان"))},
        {"gpt, both", [&] { ASSERT_TRUE(runTask(map->getTaxonomy("gpt", QStringLiteral("a"), QStringLiteral("b")))); },
         "/v1/taxonomy_gpt", "category=a&subcategory=b"},
        {"any other variant goes to the vector one", [&] { ASSERT_TRUE(runTask(map->getTaxonomy("other"))); },
         "/v1/taxonomy_vector", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake service keeps its requests from one row to the next. Without this the count
        // would grow and first() would still show the first row's request.
        service.clearRequests();
        c.call();
        // Stops the test before first() is called on an empty list, and also catches a call that
        // sends more than one request.
        ASSERT_EQ(service.requests().size(), 1);
        EXPECT_EQ(service.requests().first().method, "GET");
        EXPECT_EQ(service.requests().first().rawPath, c.path);
        EXPECT_EQ(service.requests().first().rawQuery, c.query);
    }
    // Word-net: a bare list.
    answer(json("[]"));
    // The last taxonomy request is still recorded at this point and would otherwise be the one
    // that first() returns.
    service.clearRequests();
    ASSERT_TRUE(runTask(map->getWordnetRelationsForRoot("كتب")));
    EXPECT_EQ(service.requests().first().rawPath, "/v1/wordnet/" + kataba);
}

// Left as they are, the slash would begin a new path segment and the question mark would begin the
// query, so the service would receive the root cut into pieces.
TEST_F(MapServiceTest, ARootHoldingSlashAndQuestionMarkIsOneEncodedSegment) {
    answer(json(R"({"neighbors": []})"));
    ASSERT_TRUE(runTask(map->getCooccurrenceRoots("ك/ت?ب")));
    const FakeRequest r = service.requests().first();
    EXPECT_EQ(r.rawPath, "/v1/mindmap/cooccurrence/" + QUrl::toPercentEncoding(QStringLiteral("ك/ت?ب")));
    // The comparison above relies on Qt's own encoder for the expected value. These two lines
    // state the escapes literally: %2F for the slash and %3F for the question mark.
    EXPECT_TRUE(r.rawPath.contains("%2F"));
    EXPECT_TRUE(r.rawPath.contains("%3F"));
    EXPECT_TRUE(r.rawQuery.isEmpty());
    // Nothing that climbs to another endpoint leaves the client.
    service.clearRequests();
    // Dots are unreserved characters, so percent-encoding leaves ".." unchanged, and as a path
    // segment it means one level up. The call has to fail before a request is made, which the
    // empty request list confirms.
    EXPECT_FALSE(runTask(map->getWordnetRelationsForRoot("..")));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(MapServiceTest, AnswersAreReadInOrderWithOptionalCounts) {
    // Three neighbours cover the ways a count can come: given, absent, and null. The third also
    // carries an unknown key, which must not fail the reading.
    answer(json(R"({"neighbors": [
        {"root": "قرأ", "co_ayahs": 12, "jaccard": 0.123, "root_ayahs": 300, "neighbor_ayahs": 80},
        {"root": "علم"},
        {"root": "نزل", "co_ayahs": null, "jaccard": null, "extra": "ignored"}]})"));
    const auto co = runTask(map->getCooccurrenceRoots("كتب"));
    ASSERT_TRUE(co);
    ASSERT_EQ(co->size(), 3);
    EXPECT_EQ((*co)[0], (CooccurrenceRoot{"قرأ", 12, 0.123}));
    // Absent counts stay empty instead of becoming 0, so "not told" can be told apart from a real
    // zero.
    EXPECT_EQ((*co)[1], (CooccurrenceRoot{"علم", std::nullopt, std::nullopt}));
    EXPECT_EQ((*co)[2].root, "نزل");

    // The second score is written as the integer 1 and must still be accepted as the double 1.0.
    answer(json(R"({"neighbors": [{"root": "قرأ", "score": 0.85}, {"root": "درس", "score": 1}]})"));
    const auto sim = runTask(map->getSimilarRoots("كتب"));
    ASSERT_TRUE(sim);
    EXPECT_EQ(*sim, (QList<SimilarRoot>{{"قرأ", 0.85}, {"درس", 1.0}}));

    // Word-net answers with a bare list, with no object around it. The antonym relation has no
    // related words and still counts as a relation, hence the two relations expected below.
    answer(json(R"([{"word": "كتب", "meaning": "خط", "relations": [
        {"relation_type": "hypernym", "related_words": ["رسم", "نقش"]}, {"relation_type": "antonym", "related_words": []}]}])"));
    const auto wn = runTask(map->getWordnetRelationsForRoot("كتب"));
    ASSERT_TRUE(wn);
    ASSERT_EQ(wn->size(), 1);
    EXPECT_EQ((*wn)[0].meaning, "خط");
    ASSERT_EQ((*wn)[0].relations.size(), 2);
    EXPECT_EQ((*wn)[0].relations[0].relatedWords, (QStringList{"رسم", "نقش"}));

    answer(json(R"({"level": "subcategory", "items": ["أ", "ب"]})"));
    const auto tax = runTask(map->getTaxonomy("gpt", QStringLiteral("c")));
    ASSERT_TRUE(tax);
    EXPECT_EQ(*tax, (TaxonomyResponse{"subcategory", {"أ", "ب"}}));
}

// A list that is present but empty is a success with no entries. A missing list is a failure, as
// the "no neighbours list" row of the next test shows.
TEST_F(MapServiceTest, EmptyNeighboursAreAnEmptyList) {
    answer(json(R"({"neighbors": []})"));
    const auto co = runTask(map->getCooccurrenceRoots("كتب"));
    ASSERT_TRUE(co);
    EXPECT_TRUE(co->isEmpty());
    const auto sim = runTask(map->getSimilarRoots("كتب"));
    ASSERT_TRUE(sim);
    EXPECT_TRUE(sim->isEmpty());
}

TEST_F(MapServiceTest, OneBadElementFailsTheWholeCall) {
    struct Case {
        const char* name;
        const char* body;
        // The four calls return different types. Reducing each to a Result<int> holding its size
        // lets them share one table.
        std::function<Result<int>()> call;
        QString text;
    };
    // The error is passed on unchanged, so the kind and the text compared in the loop are the ones
    // the service produced.
    const auto co = [&]() -> Result<int> {
        auto r = runTask(map->getCooccurrenceRoots("كتب"));
        if (!r) return fail(r.error());
        return int(r->size());
    };
    const auto sim = [&]() -> Result<int> {
        auto r = runTask(map->getSimilarRoots("كتب"));
        if (!r) return fail(r.error());
        return int(r->size());
    };
    const auto wn = [&]() -> Result<int> {
        auto r = runTask(map->getWordnetRelationsForRoot("كتب"));
        if (!r) return fail(r.error());
        return int(r->size());
    };
    const auto tax = [&]() -> Result<int> {
        auto r = runTask(map->getTaxonomy("gpt"));
        if (!r) return fail(r.error());
        return int(r->items.size());
    };
    // The first row has a good neighbour before the bad one, so returning the entries read so far
    // would be caught. Its fault lies in root_ayahs, which is checked even though the compared
    // records above show no such value. A count of 1.5 is refused, not cut to 1.
    const std::vector<Case> cases = {
        {"root_ayahs as a text", R"({"neighbors": [{"root": "قرأ"}, {"root": "علم", "root_ayahs": "12"}]})", co, kTypeError},
        {"jaccard as a text", R"({"neighbors": [{"root": "قرأ", "jaccard": "0.5"}]})", co, kTypeError},
        {"co_ayahs with a fraction", R"({"neighbors": [{"root": "قرأ", "co_ayahs": 1.5}]})", co, kTypeError},
        {"a neighbour without its root", R"({"neighbors": [{"co_ayahs": 3}]})", co, kTypeError},
        {"a neighbour that is not an object", R"({"neighbors": [{"root": "قرأ"}, "علم"]})", co, kTypeError},
        {"no neighbours list", R"({"data": []})", co, kTypeError},
        {"a list instead of an object", R"([{"root": "قرأ"}])", co, kNotAnObject},
        {"a similar root without its score", R"({"neighbors": [{"root": "قرأ", "score": 0.5}, {"root": "علم"}]})", sim, kTypeError},
        {"word-net in an envelope", R"({"data": [{"word": "كتب", "meaning": "خط", "relations": []}]})", wn, kTypeError},
        {"a meaning without its word", R"([{"meaning": "خط", "relations": []}])", wn, kTypeError},
        {"a relation word that is not a text", R"([{"word": "w", "meaning": "m", "relations": [{"relation_type": "t", "related_words": [1]}]}])", wn, kTypeError},
        {"a taxonomy without items", R"({"level": "category"})", tax, kTypeError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(json(c.body));
        const Result<int> r = c.call();
        // Must stop the test here, because error() below has a meaning only for a failed result.
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().isParsing());
        EXPECT_EQ(r.error().message(), c.text);
    }
}

TEST_F(MapServiceTest, AnEmptyAnswerFailsAllFiveCalls) {
    // Status 204 is a success without a body, so the failure comes from having nothing to read and
    // not from the status. The last call checks that it is reported as a parsing error.
    service.setFallback([](const FakeRequest&) { return FakeResponse::empty(204); });
    EXPECT_FALSE(runTask(map->getCooccurrenceRoots("كتب")));
    EXPECT_FALSE(runTask(map->getSimilarRoots("كتب")));
    EXPECT_FALSE(runTask(map->getWordnetRelationsForRoot("كتب")));
    EXPECT_FALSE(runTask(map->getTaxonomy("gpt")));
    const auto last = runTask(map->getTaxonomy("vector"));
    ASSERT_FALSE(last);
    EXPECT_TRUE(last.error().isParsing());
}

TEST_F(MapServiceTest, AServerFailureKeepsItsStatus) {
    // The 503 comes with a well-formed JSON object that has no "neighbors". The status must be
    // judged first, or this would be reported as a parsing error and the 503 would be lost.
    service.setFallback([](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "down"}}, 503); });
    const auto r = runTask(map->getSimilarRoots("كتب"));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().isServer());
    EXPECT_EQ(r.error().statusCode(), 503);
}

TEST(LemmasStrictness, RequiredKeysAndConjugationMaps) {
    const auto obj = [](const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); };
    // The verb conjugation map is left out while both counts are given: the maps are optional and
    // read as empty, but the counts are required.
    const Lemmas l = Lemmas::fromJson(obj(R"({"root": "كتب", "noun_lemmas": ["كتاب"], "verb_lemmas": ["كتب"],
        "noun_lemmas_conjugations": {"كتاب": ["الكتاب"]}, "noun_lemmas_conjugations_count": 1,
        "verb_lemmas_conjugations_count": 0})"));
    EXPECT_TRUE(l.verbLemmasConjugations.empty());
    ASSERT_EQ(l.nounLemmasConjugations.size(), 1u);
    // Each text breaks one rule. In order: the noun count is missing, the root is missing, the
    // noun list is missing, a lemma is a number, and a conjugation entry is a text where a list
    // belongs.
    const char* bad[] = {
        R"({"root": "كتب", "noun_lemmas": [], "verb_lemmas": [], "verb_lemmas_conjugations_count": 0})",
        R"({"noun_lemmas": [], "verb_lemmas": [], "noun_lemmas_conjugations_count": 0, "verb_lemmas_conjugations_count": 0})",
        R"({"root": "كتب", "verb_lemmas": [], "noun_lemmas_conjugations_count": 0, "verb_lemmas_conjugations_count": 0})",
        R"({"root": "كتب", "noun_lemmas": [1], "verb_lemmas": [], "noun_lemmas_conjugations_count": 0, "verb_lemmas_conjugations_count": 0})",
        R"({"root": "كتب", "noun_lemmas": [], "verb_lemmas": [], "noun_lemmas_conjugations": {"x": "y"},
            "noun_lemmas_conjugations_count": 0, "verb_lemmas_conjugations_count": 0})",
    };
    for (const char* b : bad) {
        SCOPED_TRACE(b);
        EXPECT_THROW(Lemmas::fromJson(obj(b)), TypeError);
    }
}

TEST(LemmasDerived, ASurfaceTextRepeatedWithSpacesAndAnEmptyOneCountsOnce) {
    RootSearchResult r;
    r.root = QStringLiteral("كتب");
    r.verbLemmas = {QStringLiteral("كَتَبَ")};
    LemmaOccurrence occ;
    occ.type = QStringLiteral("V");
    occ.lemma = QStringLiteral("كَتَبَ");
    // Three occurrences give one form: the second equals the first once its spaces are trimmed,
    // and the third is empty and is dropped. The derived count is therefore 1, the number of
    // distinct forms and not of occurrences.
    occ.occurrences = {{1, 1, 1, QStringLiteral("كتب")}, {1, 2, 1, QStringLiteral("  كتب ")}, {1, 3, 1, QStringLiteral("")}};
    r.lemmaOccurrences = {occ};
    const Lemmas l = r.lemmas();
    ASSERT_EQ(l.verbLemmasConjugations.size(), 1u);
    EXPECT_EQ(l.verbLemmasConjugations[0].second, QStringList{QStringLiteral("كتب")});
    EXPECT_EQ(l.verbConjugationsCount, 1);
}

}  // namespace
