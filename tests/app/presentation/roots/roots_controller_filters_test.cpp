// The roots controller's verse-list narrowing: the failed load as an error state with its retry,
// the lemmas sheet through a stand-in opener, conjugations and form chips.
#include "tests/app/presentation/roots/roots_controller_fixture.h"

#include "app/data/services/extract.service.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace app;
using roots_testing::RootsControllerTest;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// A root the seed does not hold, so that its verses come from the service.
FakeResponse onlineRoot(const FakeRequest&) {
    return FakeResponse::json(QJsonObject{{"id", 9}, {"root", "ثثث"}, {"occurrences_count", 1}});
}

TEST_F(RootsControllerTest, AFailedVerseLoadIsAnErrorWithARetry) {
    service.on("GET", "/v2/root/*", &onlineRoot);
    bool failing = true;
    service.on("GET", "/v1/*", [&failing](const FakeRequest&) {
        if (failing) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
        return FakeResponse::json(QJsonArray{QJsonObject{{"surah_id", 2}, {"ayah_number", 255}, {"word_index", 1}}});
    });
    runTask(controller->search("ثثث", WordCategory::root));
    ASSERT_TRUE(controller->root.peek());
    EXPECT_FALSE(controller->ayahsBySurah.peek());  // not an empty list
    EXPECT_FALSE(controller->ayahsError.peek().isEmpty());

    failing = false;
    runTask(controller->retryAyahsLoad());
    EXPECT_TRUE(controller->ayahsError.peek().isEmpty());
    const AyahsBySurah groups = controller->ayahsBySurah.peek();
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ(groups->front().first, "البقرة");

    // The error belongs to its view: back to it shows it again, and clearing drops it.
    failing = true;
    runTask(controller->retryAyahsLoad());
    const QString error = controller->ayahsError.peek();
    ASSERT_FALSE(error.isEmpty());
    runTask(controller->search("كتب", WordCategory::root));
    EXPECT_TRUE(controller->ayahsError.peek().isEmpty());
    ASSERT_TRUE(controller->goBackInRoots());
    EXPECT_EQ(controller->ayahsError.peek(), error);
    controller->clearSearch();
    EXPECT_TRUE(controller->ayahsError.peek().isEmpty());
}

TEST_F(RootsControllerTest, TheLemmasSheetIsAskedWithTheLemmasAndTheChosenConjugationsApply) {
    // Nothing shown: the sheet is not asked.
    int asked = 0;
    std::optional<QStringList> answer;
    Lemmas seen;
    QStringList seenSelection;
    controller->setLemmasSheetOpener([&](Lemmas l, QStringList selected) -> QCoro::Task<std::optional<QStringList>> {
        ++asked;
        seen = std::move(l);
        seenSelection = std::move(selected);
        co_return answer;
    });
    EXPECT_FALSE(runTask(controller->selectLemmas()));
    EXPECT_EQ(asked, 0);

    runTask(controller->search("كتب", WordCategory::root));
    const RootSearchResult kataba = *controller->root.peek();
    ASSERT_FALSE(kataba.nounLemmas.isEmpty());
    controller->lemmas = std::nullopt;  // derived again from the record
    controller->filters.peek()->conjugations = {"كتاب"};

    // Dismissed: nothing changes and nothing reloads.
    const AyahsBySurah before = controller->ayahsBySurah.peek();
    const FilterParamsPtr filters = controller->filters.peek();
    runTask(controller->showAllLemmas());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen, kataba.lemmas());
    EXPECT_EQ(controller->lemmas.peek(), kataba.lemmas());
    EXPECT_EQ(seenSelection, QStringList{"كتاب"});
    EXPECT_EQ(controller->ayahsBySurah.peek(), before);
    EXPECT_EQ(controller->filters.peek(), filters);

    // Given conjugations win over the filters' own.
    runTask(controller->selectLemmas(QStringList{"كتب"}));
    EXPECT_EQ(seenSelection, QStringList{"كتب"});

    // A choice is written into the filters and the verses reload with it.
    controller->filters.peek()->nounForms = {kataba.nounLemmas.first()};
    answer = QStringList{"الكتاب"};
    runTask(controller->showAllLemmas());
    EXPECT_EQ(controller->filters.peek()->conjugations, QStringList{"الكتاب"});
    EXPECT_TRUE(controller->filters.peek()->nounForms.isEmpty());
    EXPECT_EQ(controller->filters.peek()->partOfSpeech, "all");
    ASSERT_TRUE(controller->ayahsBySurah.peek());
    EXPECT_NE(controller->ayahsBySurah.peek(), before);
    int verses = 0;
    for (const auto& [name, list] : *controller->ayahsBySurah.peek()) verses += list.size();
    int all = 0;
    for (const auto& [name, list] : *before) all += list.size();
    EXPECT_LT(verses, all);

    // Without a reload only the filters change.
    const AyahsBySurah shown = controller->ayahsBySurah.peek();
    answer = QStringList{"كتاب"};
    runTask(controller->showAllLemmas(false));
    EXPECT_EQ(controller->filters.peek()->conjugations, QStringList{"كتاب"});
    EXPECT_EQ(controller->ayahsBySurah.peek(), shown);

    // Without an opener there is no sheet to ask.
    controller->setLemmasSheetOpener({});
    EXPECT_FALSE(runTask(controller->selectLemmas()));
}

TEST_F(RootsControllerTest, FormChipsToggleThePartOfSpeechAndReload) {
    RootSearchResult shown;
    shown.root = "كتب";
    shown.nounLemmas = {"كِتَاب", "كَاتِب"};
    shown.verbLemmas = {"كَتَبَ"};
    controller->root = shown;
    struct Step {
        QString form;
        QStringList nouns, verbs;
        QString partOfSpeech;
    };
    const QList<Step> steps{
        {"كِتَاب", {"كِتَاب"}, {}, "noun"},             // a noun with no verb forms
        {"كَتَبَ", {"كِتَاب"}, {"كَتَبَ"}, "noun"},      // a verb beside a noun keeps "noun"
        {"غيره", {"كِتَاب"}, {"كَتَبَ", "غيره"}, "noun"},  // not a noun lemma: a verb form
        {"كِتَاب", {}, {"كَتَبَ", "غيره"}, ""},           // the last noun off empties it
        {"كَاتِب", {"كَاتِب"}, {"كَتَبَ", "غيره"}, ""},    // verb forms present: kept as it is
    };
    for (const Step& s : steps) {
        int notified = 0;
        QObject context;
        platform::ever(controller->filters, &context, [&notified] { ++notified; });
        // The reload empties the list first. Watched, not read after the call: the database's
        // worker may answer before the reload awaits it, and the list come back within the call.
        const bool shown = bool(controller->ayahsBySurah.peek());
        bool emptied = false;
        platform::ever(controller->ayahsBySurah, &context, [&] { emptied = emptied || !controller->ayahsBySurah.peek(); });
        controller->toggleMorphologicalForm(s.form);
        EXPECT_EQ(notified, 1) << s.form.toStdString();
        const FilterParams& f = *controller->filters.peek();
        EXPECT_EQ(f.nounForms, s.nouns) << s.form.toStdString();
        EXPECT_EQ(f.verbForms, s.verbs) << s.form.toStdString();
        EXPECT_EQ(f.partOfSpeech, s.partOfSpeech) << s.form.toStdString();
        if (shown) {
            EXPECT_TRUE(emptied) << s.form.toStdString();  // reloading
        }
        ASSERT_TRUE(FakeService::waitUntil([&] { return bool(controller->ayahsBySurah.peek()); }));
    }
}

TEST_F(RootsControllerTest, FilterEditsAreCommittedOnlyWhenTheyChanged) {
    runTask(controller->search("كتب", WordCategory::root));
    const FilterParamsPtr applied = controller->filters.peek();
    const AyahsBySurah shown = controller->ayahsBySurah.peek();
    ASSERT_TRUE(shown);

    // The sheet closes without a change: the same filters, no reload.
    int opened = 0;
    QStringList chosen;
    controller->setFiltersSheetOpener([&](RootSearchResult record, RootsController::FilterEdit edit) -> QCoro::Task<> {
        ++opened;
        EXPECT_EQ(record.root, "كتب");
        EXPECT_NE(edit->peek(), controller->filters.peek());  // a copy, not the applied object
        if (!chosen.isEmpty()) RootsController::writeConjugations(*edit, chosen);
        co_return;
    });
    runTask(controller->showFilters());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(controller->filters.peek(), applied);
    EXPECT_EQ(controller->ayahsBySurah.peek(), shown);

    // A change replaces the filters with a copy of their own and reloads the verses.
    const RootSearchResult kataba = *controller->root.peek();
    chosen = QStringList{"الكتاب"};
    runTask(controller->showFilters());
    EXPECT_NE(controller->filters.peek(), applied);
    EXPECT_EQ(controller->filters.peek()->conjugations, chosen);
    ASSERT_TRUE(controller->ayahsBySurah.peek());
    EXPECT_NE(controller->ayahsBySurah.peek(), shown);

    const RootsController::FilterEdit edit = controller->beginFilterEdit();
    EXPECT_FALSE(controller->filterEditHasChanges(edit));
    edit->peek()->conjugations.append("كتب");
    EXPECT_TRUE(controller->filterEditHasChanges(edit));
    runTask(controller->commitFilterEdit(edit));
    edit->peek()->conjugations.clear();  // the sheet's copy shares nothing with the applied one
    EXPECT_EQ(controller->filters.peek()->conjugations, (QStringList{"الكتاب", "كتب"}));

    // Nothing shown: no sheet.
    controller->clearSearch();
    runTask(controller->showFilters());
    EXPECT_EQ(opened, 2);
}

class RootsExportTest : public RootsControllerTest {
protected:
    void SetUp() override {
        RootsControllerTest::SetUp();
        if (IsSkipped()) return;
        controller->closeNow();
        auto extract = std::make_shared<ExtractService>([this](const QString& m, qint64) { notices << m; },
                                                        [this] { return std::optional<QString>(folder.path()); });
        controller = std::make_shared<RootsController>(searchService, quranService, extract, nullptr, nullptr);
        controller->onInit();
        nav = roots_testing::offscreenNav();
    }
    QTemporaryDir folder;
    QStringList notices;
    std::unique_ptr<platform::NavRoot> nav;
};

TEST_F(RootsExportTest, ARootWithKnownLemmasIsWrittenWithoutAskingForThem) {
    runTask(controller->search("كتب", WordCategory::root));
    ASSERT_TRUE(controller->lemmas.peek());
    const std::optional<QString> path = runTask(controller->extractRoot());
    ASSERT_TRUE(path);
    EXPECT_TRUE(QFileInfo(*path).isFile());
    EXPECT_EQ(QFileInfo(*path).dir().absolutePath(), QDir(folder.path()).absolutePath());
    EXPECT_EQ(service.count("GET", "*"), 0);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(RootsExportTest, LemmasComeFirstAndFailingLemmasWriteNoFile) {
    service.on("GET", "/v2/root/*", [](const FakeRequest& r) {
        if (r.rawPath.endsWith("/lemmas")) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
        return FakeResponse::json(QJsonObject{{"id", 9}, {"root", "ثثث"}, {"occurrences_count", 1}});
    });
    service.setFallback([](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "down"}}, 500); });
    const QList<std::pair<QString, WordCategory>> entries{{"ثثث", WordCategory::root}, {"الله", WordCategory::name}};
    for (const auto& [text, category] : entries) {
        SCOPED_TRACE(text.toStdString());
        runTask(controller->search(text, category));
        ASSERT_TRUE(controller->root.peek());
        controller->lemmas = std::nullopt;
        service.clearRequests();
        EXPECT_FALSE(runTask(controller->extractRoot()));
        EXPECT_EQ(service.count("GET", "*"), 1);  // the lemmas were asked for
        EXPECT_EQ(roots_testing::snackMessages(*nav), QStringList{"حدث خطأ أثناء تحميل البيانات"});
        EXPECT_TRUE(QDir(folder.path()).isEmpty());
        EXPECT_TRUE(notices.isEmpty());
    }
}

}  // namespace
