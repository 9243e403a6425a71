// SearchService against the shipped offline seed, the shipped Quran text and the fake service.
#include "app/data/services/search.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "tests/app/data/roots/roots_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include "tests/support/held_worker.h"
#include "tests/support/json_text.h"
#include "tests/support/reused_place.h"

using testing_support::jsonObject;

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {

// Reads a JSON array only: `QJsonDocument::array()` gives an empty array for an object or for
// malformed text, so replies that are objects go through `jsonObject` instead.
QJsonValue val(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).array(); }

// Returns the text behind the percent escapes, so expectations can be written in plain Arabic. A
// key that is absent and a key that is present but empty both come back as "", so a test that must
// tell them apart also asks `hasQueryItem`.
QString decoded(const FakeRequest& r, const char* key) {
    return r.query().queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// Gives each test its own SearchService built over the repositories and storage of the base
// fixture. The tests set fake replies with `service.on` and read the request log to learn where an
// answer came from: an empty log means the offline data was enough. `withoutOfflineDatabase()`
// takes that data away, so later lookups in the same test must reach the fake service.
class SearchServiceTest : public roots_testing::RootsTest {
protected:
    void SetUp() override {
        RootsTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before anything is built on the fixture's members.
        if (IsSkipped()) return;
        search = std::make_unique<SearchService>(roots.get(), quran.get(), &storage);
    }
    std::unique_ptr<SearchService> search;
};

TEST_F(SearchServiceTest, KatabaIsFoundOfflineWithItsFormsAndVerses) {
    const auto result = runTask(search->search("كتب"));
    ASSERT_TRUE(result) << result.error().toString().toStdString();
    EXPECT_EQ(result->root, "كتب");
    EXPECT_FALSE(result->formList.isEmpty());
    // A missing count becomes 0 and fails the check instead of passing unnoticed.
    EXPECT_GT(result->occurrencesCount.value_or(0), 300);
    EXPECT_EQ(search->currentRootText.peek(), std::optional<QString>("كتب"));
    EXPECT_EQ(search->currentResult.peek()->root, "كتب");

    const auto verses = runTask(search->getAyahsForRoot("كتب", FeatureContainsModel{}));
    ASSERT_TRUE(verses) << verses.error().toString().toStdString();
    ASSERT_GT(verses->size(), 200);
    int highlighted = 0;
    // Strictly rising ids prove two things at once: the verses are in order, and no verse is
    // listed twice even when the root occurs in it several times.
    for (int i = 0; i < verses->size(); ++i) {
        const QuranAyah& a = verses->at(i);
        if (i > 0) {
            EXPECT_LT(verses->at(i - 1).id, a.id);
        }
        EXPECT_FALSE(a.surahName.value_or("").isEmpty());
        highlighted += int(a.highlightedWords.size());
    }
    // Ties the two lookups together: each occurrence counted by `search` must be one highlighted
    // word in the verse list. A verse with the root twice adds 2 to the sum but is one entry. The
    // -1 makes a missing count fail, as the sum is never negative.
    EXPECT_EQ(highlighted, result->occurrencesCount.value_or(-1));
    EXPECT_EQ(verses->first().surahName, "البقرة");
    // Both the search and the verse list must have been answered from the shipped data alone.
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(SearchServiceTest, RootMissingOfflineIsAskedOfTheServiceAsOneSegment) {
    service.on("GET", "/v2/root/*", [](const FakeRequest& r) {
        // The segment as sent, decoded on its own: a "/" inside it stays part of the root.
        const QString root = QUrl::fromPercentEncoding(r.rawPath.split('/').value(3));
        return FakeResponse::json(QJsonObject{{"id", 9}, {"root", root}, {"occurrences_count", 4}});
    });
    const auto missing = runTask(search->search("ثثث"));
    ASSERT_TRUE(missing) << missing.error().toString().toStdString();
    EXPECT_EQ(missing->root, "ثثث");
    const auto slashed = runTask(search->search("ك/ت"));
    ASSERT_EQ(service.requests().size(), 2);
    // The two letters are the UTF-8 bytes D9 83 and D8 AA, with the slash between them as 2F. Were
    // the slash sent bare, the path would gain a segment and name another root.
    EXPECT_EQ(service.requests()[1].rawPath, QByteArray("/v2/root/%D9%83%2F%D8%AA/view"));
    ASSERT_TRUE(slashed);
    EXPECT_EQ(slashed->root, "ك/ت");
    EXPECT_EQ(search->currentRootText.peek(), std::optional<QString>("ك/ت"));

    // Without the offline database the service is asked at once, even for a shipped root.
    withoutOfflineDatabase();
    ASSERT_TRUE(runTask(search->search("كتب")));
    // Two requests came from the roots above; the third shows that a root found offline earlier
    // now goes to the service.
    EXPECT_EQ(service.requests().size(), 3);
}

TEST_F(SearchServiceTest, OnlineVerseListsSendTheExactQueries) {
    service.on("GET", "/v1/morphology/tasreef", [](const FakeRequest&) {
        // Two words of one verse, 2:255. They must be merged into a single verse that highlights 3
        // and 7, not returned as two verses.
        return FakeResponse::json(val(R"([{"surah_id":2,"ayah_number":255,"word_index":3},{"surah_id":2,"ayah_number":255,"word_index":7}])"));
    });
    service.on("GET", "/v1/roots/occurrences", [](const FakeRequest&) {
        return FakeResponse::json(val(R"([{"surah_id":1,"ayah_number":2,"word_index":1}])"));
    });
    service.on("POST", "/v1/roots/filter-by-context", [](const FakeRequest&) {
        return FakeResponse::json(jsonObject(R"({"filtered_ayahs":[{"surah_id":112,"ayah_number":1}]})"));
    });

    // A feature code forces the service; the model's text goes as it is built.
    auto features = std::make_shared<FilterParams>();
    // Without a feature code this root would be answered offline, as the first test shows, and no
    // request would be there to inspect.
    features->featureCodes = {"PERF"};
    const auto model = FeatureContainsModel::fromScreen(QStringList{"PERF"}, "V", {});
    const auto verses = runTask(search->getAyahsForRoot("كتب", model, features));
    ASSERT_TRUE(verses) << verses.error().toString().toStdString();
    ASSERT_EQ(verses->size(), 1);
    EXPECT_EQ(verses->first().verseKey, "2:255");
    EXPECT_EQ(verses->first().highlightedWords, (QList<int>{3, 7}));
    const FakeRequest tasreef = service.requests("GET", "/v1/morphology/tasreef").first();
    // The root is put in front of the model's own text, and the bare code PERF arrives with its
    // "TENSE:" prefix.
    EXPECT_EQ(decoded(tasreef, "features_contains"), QStringLiteral("ROOT: كتب,TENSE:PERF"));
    EXPECT_EQ(decoded(tasreef, "pos"), "V");

    // An empty model and no range: exactly pos= and the bare root.
    runTask(roots->getAyahsForRoot("كتب", FeatureContainsModel{}, FilterRange{}));
    const FakeRequest bare = service.requests("GET", "/v1/morphology/tasreef").last();
    // Exactly two items, so an unset range adds no parameters of its own.
    EXPECT_EQ(bare.query().queryItems(QUrl::FullyDecoded).size(), 2);
    // Needed beside the next check, which would also pass if "pos" were missing altogether.
    EXPECT_TRUE(bare.query().hasQueryItem("pos"));
    EXPECT_EQ(decoded(bare, "pos"), "");
    EXPECT_EQ(decoded(bare, "features_contains"), QStringLiteral("ROOT: كتب"));

    // Conjugations of a root the offline data lacks: one "conjogations" parameter.
    auto conj = std::make_shared<FilterParams>();
    conj->conjugations = {"a", "b"};
    conj->nounForms = {"n"};
    // A surah range travels as the "surahs" parameter, here "1".
    conj->range.type = FilterRangeType::surah;
    conj->range.surah = 1;
    ASSERT_TRUE(runTask(search->getAyahsForRoot("ثثث", FeatureContainsModel{}, conj)));
    const FakeRequest occ = service.requests("GET", "/v1/roots/occurrences").first();
    // The spelling of this key is part of the request and has to stay as it is. The chosen
    // conjugations are joined by a comma into one value, while the noun forms go separately under
    // "tasreef".
    EXPECT_EQ(decoded(occ, "conjogations"), "a,b");
    EXPECT_EQ(decoded(occ, "tasreef"), "n");
    EXPECT_EQ(decoded(occ, "root"), "ثثث");
    EXPECT_EQ(decoded(occ, "surahs"), "1");

    // A context of blanks with a feature code: the context request, without "context".
    auto blank = std::make_shared<FilterParams>();
    blank->contextText = "   ";
    blank->featureCodes = {"NOM"};
    blank->nounForms = {"كتاب"};
    blank->verbForms = {"كتب"};
    ASSERT_TRUE(runTask(search->getAyahsForRoot("كتب", FeatureContainsModel{}, blank)));
    // The same filter object is used again with real text between blanks. The first request must
    // lack the key "context" entirely, and this one must carry the trimmed word.
    blank->contextText = "  الكتاب ";
    ASSERT_TRUE(runTask(search->getAyahsForRoot("كتب", FeatureContainsModel{}, blank)));
    const auto contexts = service.requests("POST", "/v1/roots/filter-by-context");
    ASSERT_EQ(contexts.size(), 2);
    EXPECT_FALSE(contexts[0].jsonObject().contains("context"));
    EXPECT_EQ(contexts[1].jsonObject().value("context").toString(), "الكتاب");
    // Noun forms come before verb forms in the one list.
    EXPECT_EQ(contexts[1].jsonObject().value("tasreef").toArray(), (QJsonArray{"كتاب", "كتب"}));
    // The model passed in is empty, so only the root is sent here; the feature code NOM chosen in
    // the filter does not show up in this field.
    EXPECT_EQ(contexts[1].jsonObject().value("features_contains").toString(), QStringLiteral("ROOT: كتب"));
    // The limit is sent in the query string, although the rest of the request is in the JSON body.
    EXPECT_EQ(decoded(contexts[1], "max_results"), "25");
}

TEST_F(SearchServiceTest, OfflineFiltersNarrowWithoutRequests) {
    const auto row = runTask(search->search("كتب"));
    ASSERT_TRUE(row);
    // Fails the test on an error but still returns a list, because the fatal ASSERT macros cannot
    // be used in a lambda that returns a value. An empty list from a failed call is therefore
    // reported by the EXPECT and not mistaken for a filter that matched nothing.
    auto ask = [&](std::shared_ptr<FilterParams> f) {
        auto r = runTask(search->getAyahsForRoot("كتب", FeatureContainsModel{}, f));
        EXPECT_TRUE(r);
        return r ? *r : QList<QuranAyah>{};
    };
    // Verbs only, with a noun lemma chosen and no verb lemma: nothing is left.
    auto verbNoun = std::make_shared<FilterParams>();
    verbNoun->partOfSpeech = "verb";
    verbNoun->nounForms = {row->nounLemmas.value(0)};
    EXPECT_TRUE(ask(verbNoun).isEmpty());

    // A range across a surah border: from 2:250 to the end of surah 2, then 3:1 to 3:5. Comparing
    // ayah numbers alone would go wrong here, since 3:5 is inside the range though 5 is less than
    // 250.
    auto span = std::make_shared<FilterParams>();
    span->range.type = FilterRangeType::ayah;
    span->range.surah = 2;
    span->range.fromAyah = 250;
    span->range.toSurah = 3;
    span->range.toAyah = 5;
    const auto spanned = ask(span);
    ASSERT_FALSE(spanned.isEmpty());
    for (const auto& a : spanned)
        EXPECT_TRUE((a.surah == 2 && a.ayah >= 250) || (a.surah == 3 && a.ayah <= 5)) << a.verseKey.toStdString();

    auto juz = std::make_shared<FilterParams>();
    juz->range.type = FilterRangeType::part;
    juz->range.juz = 30;
    const auto last = ask(juz);
    ASSERT_FALSE(last.isEmpty());
    // Juz 30 begins on page 582 of the shipped text, so a verse on an earlier page would belong to
    // another juz.
    for (const auto& a : last) EXPECT_GE(a.page, 582);
    // There are only 30 juz. A number past the end must give an empty list and no error, which
    // `ask` checks as well.
    juz->range.juz = 31;
    EXPECT_TRUE(ask(juz).isEmpty());

    // Conjugations apply offline only with "all".
    auto conj = std::make_shared<FilterParams>();
    conj->partOfSpeech = "all";
    // Taken from the offline record itself, so at least one verse is sure to hold this word form.
    const QString word = row->lemmaOccurrences.first().occurrences.first().surfaceText.value_or("");
    conj->conjugations = {word};
    const auto matching = ask(conj);
    ASSERT_FALSE(matching.isEmpty());
    // Only the part of speech changes. The chosen word no longer narrows the list, so the nouns of
    // the root bring more verses than the single form did.
    conj->partOfSpeech = "noun";
    EXPECT_GT(ask(conj).size(), matching.size());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(SearchServiceTest, NamesAndLettersVersesAndLookup) {
    // Set beforehand so that the check after the lookup can show that looking up a name leaves the
    // current root alone.
    search->currentRootText = QString("كتب");
    const auto name = runTask(search->lookupAsmaHorof("الله"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->category, WordCategory::name);
    EXPECT_EQ(search->currentRootText.peek(), std::optional<QString>("كتب"));
    auto filters = std::make_shared<FilterParams>();
    filters->range.type = FilterRangeType::surah;
    filters->range.surah = 112;
    const auto verses = runTask(search->getAyahsForAsmaHorof("الله", filters));
    ASSERT_TRUE(verses);
    ASSERT_FALSE(verses->isEmpty());
    for (const auto& v : *verses) EXPECT_EQ(v.surah, 112);

    withoutOfflineDatabase();
    service.on("GET", "/v2/asma-horof/by-name/*", [](const FakeRequest&) {
        // Four shapes of an occurrence in one reply: a triple, a pair without a word index, a
        // triple followed by the written token, and an object. The object stands for the same word
        // as the first triple.
        return FakeResponse::json(jsonObject(R"({"data":{"name":"ن","category":"HARF","occurrences":[[68,1,1],[68,1],[68,1,2,"نٓ"],{"surah_id":68,"ayah_number":1,"word_index":1}]}})"));
    });
    const auto letter = runTask(search->lookupAsmaHorof("ن"));
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->category, WordCategory::harf);
    // The count takes in every entry of the reply, also the pair that cannot be placed on a word.
    EXPECT_EQ(letter->occurrencesCount, 4);
    // The reply holds no meaning, so this text is supplied on the client side for a letter.
    EXPECT_EQ(letter->semanticMeanings, QStringList{"من الحروف المقطعة"});
    const auto ayahs = runTask(roots->getAyahsForAsmaHorof("ن"));
    // The pair has no word index and is left out, which leaves three. The entry with the token
    // therefore moves up to position 1.
    ASSERT_EQ(ayahs.size(), 3);
    EXPECT_FALSE(ayahs[0].token);
    EXPECT_EQ(ayahs[1].token, "نٓ");
    const auto letterVerses = runTask(search->getAyahsForAsmaHorof("ن", nullptr));
    ASSERT_TRUE(letterVerses);
    ASSERT_EQ(letterVerses->size(), 1);
    // The three occurrences fall in one verse and become one entry. Word indexes keep the order of
    // the reply and are not made unique, so 1 appears twice.
    EXPECT_EQ(letterVerses->first().highlightedWords, (QList<int>{1, 2, 1}));
}

TEST_F(SearchServiceTest, PeeksTakeSixKeysAndNeverFail) {
    service.on("GET", "/v2/root/*", [](const FakeRequest& r) {
        // The path starts with "/", so field 0 is empty and field 3 is the root. Sending it back
        // as the record's root shows which key each answer belongs to.
        return FakeResponse::json(QJsonObject{{"root", r.path().section('/', 3, 3)}});
    });
    const auto blank = runTask(search->peekRoot("   ", WordCategory::root));
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().message(), "empty entry");
    EXPECT_TRUE(blank.error().isUnknown());

    // Nine texts come down to six keys: " علم" trims to a repeat, "" is skipped, and "بصر" is the
    // seventh distinct key and is cut off.
    const QStringList texts{"علم", " علم", "", "رحم", "ثثث", "ججج", "نور", "سمع", "بصر"};
    const auto peeks = runTask(search->peekRoots(texts, WordCategory::root));
    QStringList keys;
    for (const auto& p : peeks) keys << p.first;
    // Keys found offline come first in the order given, then those the service answered, also in
    // order. So "ثثث" and "ججج" end up behind "نور" and "سمع", which were entered after them.
    EXPECT_EQ(keys, (QStringList{"علم", "رحم", "نور", "سمع", "ثثث", "ججج"}));
    EXPECT_EQ(service.requests().size(), 2);  // only the two the offline data lacks
    // Peeking must not replace the result the screen is showing.
    EXPECT_FALSE(search->currentResult.peek());

    // An offline database that fails (never opened) does not fail the batch: its keys come from
    // the service.
    platform::Registry::instance().put<OfflineDatabase>(std::make_shared<OfflineDatabase>());
    const qsizetype before = service.requests().size();
    const auto broken = runTask(search->peekRoots({"علم", "رحم"}, WordCategory::root));
    QStringList brokenKeys;
    for (const auto& p : broken) brokenKeys << p.first + "=" + p.second.root.value_or(QString());
    EXPECT_EQ(brokenKeys, (QStringList{"علم=علم", "رحم=رحم"}));
    EXPECT_EQ(service.requests().size() - before, 2);
    // A full search does not fall back as the batch does: the failure of the offline database is
    // handed to the caller.
    const auto failed = runTask(search->search("علم"));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message().contains("OfflineDatabase.init() must be called first"));
}

TEST_F(SearchServiceTest, DefinitionsGetTheSemanticFieldAfterTheMakersSource) {
    service.on("GET", "/v3/root/search", [](const FakeRequest& r) {
        // One word gets an empty list, for the check at the end that no entry at all is reported
        // as an error.
        if (r.query().queryItemValue("q", QUrl::FullyDecoded) == "فارغ") return FakeResponse::json(QJsonArray{});
        return FakeResponse::json(val(R"([{"root":"علم","sources":[{"id":1,"name":"لسان","slug":"lisan"},
            {"id":2,"name":"خاص","slug":"tavrel"},{"id":3,"name":"جامع","slug":"comprehensive-meaning"}],
            "def":[{"sourceId":1,"def":"ل"},{"sourceId":3,"def":"ج"}]}])"));
    });
    const auto defs = runTask(search->getRootDefinitions("علم"));
    ASSERT_TRUE(defs) << defs.error().toString().toStdString();
    QStringList slugs;
    for (const auto& d : *defs) slugs << d.source.slug;
    // Three sources give four definitions: "synonyms" is not in the reply and is inserted right
    // behind "tavrel". The source with id 2 keeps its place although no text in "def" refers to
    // it.
    EXPECT_EQ(slugs, (QStringList{"lisan", "tavrel", "synonyms", "comprehensive-meaning"}));
    EXPECT_EQ(service.requests().first().query().queryItemValue("q", QUrl::FullyDecoded), "علم");
    const auto empty = runTask(search->getRootDefinitions("فارغ"));
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().isUnknown());
}

TEST_F(SearchServiceTest, AdvancedSearchGroupsBySurahInFirstAppearance) {
    service.on("POST", "/v1/roots/advanced-search", [](const FakeRequest&) {
        // Surah 3 appears twice with surah 2 in between, so grouping only neighbouring entries
        // would give three groups and not two.
        return FakeResponse::json(val(R"([{"surah_id":3,"ayah_id":7,"roots":[]},{"surah_id":2,"ayah_id":5,"roots":[]},
            {"surah_id":3,"ayah_id":9,"roots":["x"]}])"));
    });
    const auto groups = runTask(search->advancedSearch("علم", std::nullopt, std::nullopt));
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 2u);
    // Surah 2 is expected ahead of surah 3 although the reply opens with surah 3.
    EXPECT_EQ((*groups)[0].first, "البقرة");
    EXPECT_EQ((*groups)[0].second.size(), 1);
    EXPECT_EQ((*groups)[1].first, "آل عمران");
    EXPECT_EQ((*groups)[1].second.size(), 2);
    // Absent lists are sent as empty arrays; the keys are not left out.
    EXPECT_EQ(service.requests().first().jsonObject(),
              (QJsonObject{{"root", "علم"}, {"with", QJsonArray{}}, {"without", QJsonArray{}}}));
}

TEST_F(SearchServiceTest, RootCardsKeepOneWordPerKindAndBase) {
    // Places each word in verse 2:255, so the words differ only in base, kind and position.
    auto word = [](const QString& base, WordType type, int pos) {
        QuranWord w;
        w.surah = 2;
        w.ayah = 255;
        w.word = pos;
        w.base = base;
        w.type = type;
        return w;
    };
    const auto cards = runTask(search->buildRootCards(
        {word("علم", WordType::root, 1), word(" علم", WordType::root, 2), word("علم", WordType::name, 3),
         word("علم", WordType::root, 4), word("x", WordType::end, 5)}));
    // The word at position 4 repeats the kind and base of the one at position 1 and gets no card
    // of its own, while the same base as a name does.
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[2].category, WordCategory::name);
    EXPECT_TRUE(cards[2].forms.isEmpty());
    EXPECT_FALSE(cards[0].forms.isEmpty());
    EXPECT_LE(cards[0].forms.size(), 4);
    ASSERT_TRUE(cards[0].ayah);
    // The first of the repeated words stands for the card, so its position 1 is the one
    // highlighted and not 4.
    EXPECT_EQ(cards[0].ayah->highlightedWords, QList<int>{1});
    EXPECT_EQ(cards[0].ayah->surahName, "البقرة");
    // Twenty different bases, so nothing is dropped as a repeat and only the limit of 12 can
    // shorten the list.
    QList<QuranWord> many;
    for (int i = 0; i < 20; ++i) many << word(QString("r%1").arg(i), WordType::root, i + 1);
    EXPECT_EQ(runTask(search->buildRootCards(many, 12)).size(), 12);
}

// A lookup left running (its screen closed) keeps the offline database it reads though the
// database is unregistered meanwhile, and still comes to its answer; the database goes with it.
TEST_F(SearchServiceTest, ALookupInFlightKeepsTheOfflineDatabaseItReads) {
    // The lookup is kept as a function of the service, so it starts only when the loop calls it,
    // after the database to be watched has been registered.
    struct Case {
        const char* what;
        std::function<QCoro::Task<Result<RootSearchResult>>(SearchService&)> lookup;
        QString expected;
    };
    const Case cases[] = {
        {"root", [](SearchService& s) { return s.search(QStringLiteral("كتب")); }, QStringLiteral("كتب")},
        {"name", [](SearchService& s) { return s.lookupAsmaHorof(QStringLiteral("الله")); }, QStringLiteral("الله")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir support;
        app::setAppSupportDirectoryOverride(support.path());
        // A database of its own is needed because the fixture holds a reference to the shared one,
        // which would keep it alive whatever the lookup did.
        auto own = std::make_shared<OfflineDatabase>();
        runTask(own->init());
        // The temporary directory is wanted only for `init()`; the fixture's directory is set
        // again before anything else runs.
        app::setAppSupportDirectoryOverride(data->dir.filePath("support"));
        auto& registry = platform::Registry::instance();
        registry.remove<OfflineDatabase>({}, true);
        registry.put<OfflineDatabase>(own);
        // A weak reference watches without keeping alive. After the reset below, the registry is
        // left as the holder of the database.
        const std::weak_ptr<OfflineDatabase> watched = own;
        own.reset();

        // A QCoro task starts running when it is called and goes on to its first suspension, so
        // the lookup has already taken its reference before the registry lets go.
        QCoro::Task<Result<RootSearchResult>> looking = c.lookup(*search);
        registry.remove<OfflineDatabase>({}, true);
        EXPECT_FALSE(watched.expired());
        const auto found = runTask(std::move(looking));
        ASSERT_TRUE(found) << found.error().toString().toStdString();
        EXPECT_EQ(found->root, c.expected);
        // Finishing the task must also drop its reference; if this fails, something still holds
        // the closed lookup's database.
        EXPECT_TRUE(watched.expired());
        registry.put<OfflineDatabase>(data->offline);
    }
}

// Turns results of different types into one yes or no, so that all lookups fit in one table. The
// task is taken by value because the coroutine must own it while suspended.
template <typename T>
QCoro::Task<bool> answered(QCoro::Task<Result<T>> lookup) {
    co_return bool(co_await std::move(lookup));
}

// A lookup whose service is destroyed while it waits touches nothing of it again: it gives the
// answer it holds, or fails without asking anything more.
TEST_F(SearchServiceTest, ALookupWhoseServiceIsDestroyedTouchesItNoMore) {
    service.on("GET", "/v2/root/*", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"id", 9}, {"root", "ثثث"}, {"occurrences_count", 4}});
    });
    struct Case {
        const char* what;
        std::function<QCoro::Task<bool>(SearchService&)> lookup;  // whether it gave an answer
        bool answers;
    };
    // The expected value depends on what is left to do when the offline read returns. A root, a
    // name or lemmas are complete by then; a root that must be asked of the service, a verse list
    // or a card needs a further step and gives up.
    const Case cases[] = {
        {"a root found offline", [](SearchService& s) { return answered(s.search(QStringLiteral("كتب"))); }, true},
        {"a root the offline data lacks", [](SearchService& s) { return answered(s.search(QStringLiteral("ثثث"))); }, false},
        {"a name", [](SearchService& s) { return answered(s.lookupAsmaHorof(QStringLiteral("الله"))); }, true},
        {"lemmas", [](SearchService& s) { return answered(s.getLemmasForRoot(QStringLiteral("كتب"))); }, true},
        {"the verses of a root", [](SearchService& s) { return answered(s.getAyahsForRoot(QStringLiteral("كتب"), FeatureContainsModel{})); }, false},
        {"the verses of a name", [](SearchService& s) { return answered(s.getAyahsForAsmaHorof(QStringLiteral("الله"), nullptr)); }, false},
        {"root cards",
         [](SearchService& s) -> QCoro::Task<bool> {
             QuranWord w;
             w.surah = 2;
             w.ayah = 255;
             w.word = 1;
             w.base = QStringLiteral("علم");
             w.type = WordType::root;
             // `s` is used only here, before the first suspension. Afterwards the service it
             // refers to has been destroyed.
             auto cards = s.buildRootCards({w});
             // Cards come as a plain list without a Result, so a destroyed owner shows itself as
             // an OwnerClosed exception, which counts here as no answer.
             try {
                 co_return !(co_await std::move(cards)).isEmpty();
             } catch (const OwnerClosed&) {
                 co_return false;
             }
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.clearRequests();
        // Both databases answer only once the service is gone.
        testing_support::HeldWorker offline(data->offline->database());
        testing_support::HeldWorker text([this](auto job) { return data->quranDb->runOnDatabase(std::move(job)); });
        // The replacement is built where the destroyed service stood, so a late write through an
        // old pointer would land in it and show up in the checks on `second`.
        testing_support::ReusedPlace<SearchService> place(roots.get(), quran.get(), &storage);
        QCoro::Task<bool> looking = c.lookup(*place);
        // Were the lookup finished already, destroying the service would prove nothing.
        ASSERT_FALSE(looking.isReady());
        // Has to come before both releases, so that the lookup resumes only once its own service
        // is gone.
        SearchService& second = place.replace(roots.get(), quran.get(), &storage);
        offline.release();
        text.release();
        EXPECT_EQ(runTask(std::move(looking)), c.answers);
        EXPECT_FALSE(second.currentResult.peek().has_value());
        EXPECT_FALSE(second.currentRootText.peek().has_value());
        EXPECT_TRUE(service.requests().isEmpty());
    }
}

TEST_F(SearchServiceTest, RecentSearches) {
    // Newest comes first and a text is kept once: saving "علم" again as a name moves it to the
    // front with the new category. The blank text is not stored.
    search->saveRecentSearch("علم", WordCategory::root);
    search->saveRecentSearch("رحم", WordCategory::root);
    search->saveRecentSearch("علم", WordCategory::name);
    search->saveRecentSearch("  ", WordCategory::root);
    EXPECT_EQ(search->getRecentSearches(),
              (QList<RecentSearch>{{"علم", WordCategory::name}, {"رحم", WordCategory::root}}));
    // Two entries plus 21 new ones exceed the limit of 20. What remains is q20 down to q1; q0 and
    // both older entries have fallen off the end.
    for (int i = 0; i < 21; ++i) search->saveRecentSearch(QString("q%1").arg(i), WordCategory::root);
    const auto full = search->getRecentSearches();
    ASSERT_EQ(full.size(), 20);
    EXPECT_EQ(full.first().query, "q20");
    EXPECT_EQ(full.last().query, "q1");

    struct Stored {
        const char* json;
        int count;
    };
    // Plain texts are accepted, an object needs its category, and text that is broken or not an
    // array reads as an empty list and not as an error.
    for (const Stored& s : {Stored{R"(["علم","رحم"])", 2}, Stored{R"([{"query":"علم"}])", 0}, Stored{"{", 0},
                            Stored{R"({"query":"علم"})", 0}, Stored{R"([{"query":"علم","category":"harf"}])", 1}}) {
        storage.setString("recent_searches", QString::fromUtf8(s.json));
        EXPECT_EQ(search->getRecentSearches().size(), s.count) << s.json;
    }
    storage.setString("recent_searches", R"(["علم"])");
    // Removing the last entry deletes the key and does not store an empty array.
    search->removeRecentSearch("علم");
    EXPECT_FALSE(storage.contains("recent_searches"));
    search->saveRecentSearch("علم", WordCategory::root);
    search->clearRecentSearches();
    EXPECT_FALSE(storage.contains("recent_searches"));
}

TEST_F(SearchServiceTest, LemmasOfflineAndOnline) {
    const auto offline = runTask(search->getLemmasForRoot("كتب"));
    ASSERT_TRUE(offline);
    EXPECT_FALSE(offline->nounLemmas.isEmpty());
    EXPECT_EQ(search->currentRootText.peek(), std::optional<QString>("كتب"));
    withoutOfflineDatabase();
    service.on("GET", "/v1/roots/*", [](const FakeRequest&) {
        return FakeResponse::json(jsonObject(R"({"root":"ك/ت","noun_lemmas":[],"verb_lemmas":[],
            "noun_lemmas_conjugations_count":0,"verb_lemmas_conjugations_count":0})"));
    });
    // Escaped like the root search: the slash is sent as %2F, so "lemmas" stays the segment right
    // after the root.
    ASSERT_TRUE(runTask(search->getLemmasForRoot("ك/ت")));
    EXPECT_EQ(service.requests().first().rawPath, QByteArray("/v1/roots/%D9%83%2F%D8%AA/lemmas"));
    EXPECT_EQ(search->currentRootText.peek(), std::optional<QString>("ك/ت"));
}

}  // namespace
