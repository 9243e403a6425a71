// RootsController against the shipped offline seed, the shipped Quran text and the fake service:
// lookups, verse lists grouped by surah, late answers, the back history and the list context.
#include "tests/app/presentation/roots/roots_controller_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using namespace app;
using roots_testing::RootsControllerTest;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

TEST_F(RootsControllerTest, KatabaIsFoundOfflineWithItsVersesGroupedBySurah) {
    runTask(controller->search("كتب", WordCategory::root));
    ASSERT_TRUE(controller->root.peek());
    EXPECT_EQ(controller->root.peek()->root, "كتب");
    // The search field gets the root with one space in front, while the shown root and the recent
    // search have none.
    EXPECT_EQ(controller->searchText.peek(), " كتب");
    EXPECT_EQ(controller->lemmas.peek(), controller->root.peek()->lemmas());
    EXPECT_EQ(searchService->getRecentSearches().value(0).query, "كتب");
    EXPECT_EQ(controller->viewHistory().size(), 1);  // the home board

    const AyahsBySurah groups = controller->ayahsBySurah.peek();
    ASSERT_TRUE(groups);
    ASSERT_GT(groups->size(), 10u);
    EXPECT_EQ(groups->front().first, "البقرة");

    // Groups in order of their first verse, each name once, the verses in the service's order.
    const auto direct = runTask(searchService->getAyahsForRoot("كتب", FeatureContainsModel{}));
    // The same question put straight to the service, with an empty filter, gives the reference
    // list for the grouping.
    ASSERT_TRUE(direct);
    QList<QuranAyah> flattened;
    QSet<QString> names;
    for (const auto& [name, verses] : *groups) {
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        for (const QuranAyah& a : verses) {
            EXPECT_EQ(a.surahName, name);
            // Comparing the number as well as the name makes sure that a group doesn't mix two
            // surahs.
            EXPECT_EQ(a.surah, verses.first().surah);
        }
        // Joining the groups in order must give back the service's list, so grouping may neither
        // drop, repeat nor move a verse.
        flattened += verses;
    }
    // Has to be an ASSERT: the loop below indexes the reference list by the position in the joined
    // one.
    ASSERT_EQ(flattened.size(), direct->size());
    for (int i = 0; i < flattened.size(); ++i) {
        EXPECT_EQ(flattened[i].verseKey, direct->at(i).verseKey);
        EXPECT_EQ(flattened[i].highlightedWords, direct->at(i).highlightedWords);
    }
    EXPECT_EQ(rootSearchedSettled(1), QStringList{"كتب"});
    // Lookup and verses both came from the device.
    EXPECT_EQ(service.count("GET", "*"), 0);
}

TEST_F(RootsControllerTest, TwoSearchesAnsweredInReverseOrderShowOnlyTheSecond) {
    QList<FakeExchange*> asked;
    // Root lookups are held until the test answers them, so it can choose the order. Other
    // requests, such as those for verses, get an empty list at once.
    service.onDeferred("GET", "/v2/root/*", [&asked](FakeExchange* e) { asked << e; });
    service.setFallback([](const FakeRequest&) { return FakeResponse::json(QJsonArray{}); });

    QCoro::Task<> first = controller->search("ثثث", WordCategory::root);
    QCoro::Task<> second = controller->search("ججج", WordCategory::root);
    ASSERT_TRUE(FakeService::waitUntil([&] { return asked.size() == 2; }));
    // The order in which the two requests arrive is not assumed. The percent-encoded root in the
    // raw path tells which search an exchange belongs to.
    FakeExchange* forFirst = asked[0]->request().rawPath.contains(QUrl::toPercentEncoding("ثثث")) ? asked[0] : asked[1];
    FakeExchange* forSecond = forFirst == asked[0] ? asked[1] : asked[0];

    forSecond->respond(rootAnswer(forSecond->request()));
    runTask(std::move(second));
    ASSERT_TRUE(controller->root.peek());
    EXPECT_EQ(controller->root.peek()->root, "ججج");
    // The verses came back as an empty list, yet the map is set: an empty map means loaded, a null
    // one means not loaded.
    ASSERT_TRUE(controller->ayahsBySurah.peek());
    // Remembered so that the late answer can be shown to open no new view.
    const int view = controller->viewSerial();

    // The overtaken lookup still gets a valid answer, so it is the controller that must discard
    // it, not an error that stops it.
    forFirst->respond(rootAnswer(forFirst->request()));
    runTask(std::move(first));
    EXPECT_EQ(controller->root.peek()->root, "ججج");
    EXPECT_EQ(controller->viewSerial(), view);
    EXPECT_TRUE(controller->ayahsBySurah.peek());
    // The overtaken search sends no event; just the one that was shown counts.
    EXPECT_EQ(rootSearchedSettled(1), QStringList{"ججج"});
}

TEST_F(RootsControllerTest, BackStepDuringAVerseLoadDropsTheLateAnswer) {
    runTask(controller->search("كتب", WordCategory::root));
    // Kept for comparison after the back step, which should restore these verses without loading
    // them.
    const AyahsBySurah kataba = controller->ayahsBySurah.peek();
    ASSERT_TRUE(kataba);

    QList<FakeExchange*> verseLoads;
    // Installed after the first search. From here on a root lookup is answered at once while its
    // verses are held back, which stops the second search halfway.
    service.on("GET", "/v2/root/*", &RootsControllerTest::rootAnswer);
    service.onDeferred("GET", "/v1/*", [&verseLoads](FakeExchange* e) { verseLoads << e; });
    QCoro::Task<> running = controller->search("ثثث", WordCategory::root);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !verseLoads.isEmpty(); }));
    EXPECT_EQ(controller->root.peek()->root, "ثثث");
    EXPECT_FALSE(controller->ayahsBySurah.peek());  // loading
    // The home board and the view of the first root.
    ASSERT_EQ(controller->viewHistory().size(), 2);

    ASSERT_TRUE(controller->goBackInRoots());
    EXPECT_EQ(controller->root.peek()->root, "كتب");
    EXPECT_EQ(controller->ayahsBySurah.peek(), kataba);  // the very map the view showed
    EXPECT_EQ(controller->searchText.peek(), " كتب");

    // A non-empty answer, so the map would visibly change if it were accepted after the back step.
    const QJsonArray late{QJsonObject{{"surah_id", 1}, {"ayah_number", 2}, {"word_index", 1}}};
    for (FakeExchange* e : verseLoads) e->respond(FakeResponse::json(late));
    runTask(std::move(running));
    EXPECT_EQ(controller->root.peek()->root, "كتب");
    EXPECT_EQ(controller->ayahsBySurah.peek(), kataba);
    // The home board alone is left: the back step used up one entry and the late answer added
    // none.
    EXPECT_EQ(controller->viewHistory().size(), 1);
}

TEST_F(RootsControllerTest, HistoryHoldsThirtyAndBackRules) {
    // One view more than the history holds. The number in the search field marks each snapshot, so
    // "1" at the front proves that "0" was dropped.
    for (int i = 0; i < 31; ++i) {
        controller->searchText = QString::number(i);
        controller->pushCurrentViewToHistory();
    }
    ASSERT_EQ(controller->viewHistory().size(), RootsController::kMaxHistory);
    EXPECT_EQ(controller->viewHistory().front()->query, "1");  // the oldest went

    // A registered back handler of the root page wins and leaves the history alone.
    controller->root = RootSearchResult{};
    int handled = 0;
    controller->backHandler = std::function<void()>([&handled] { ++handled; });
    EXPECT_TRUE(controller->goBackInRoots());
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(controller->viewHistory().size(), 30);
    // An empty function takes the handler away again, so the back steps below reach the history.
    controller->backHandler = std::function<void()>();

    const RootsViewSnapshotPtr oldest = controller->viewHistory().front();
    // Going back to an entry removes it together with everything newer. The oldest sits at the
    // front, so all 30 go.
    EXPECT_TRUE(controller->returnToView(oldest));
    EXPECT_TRUE(controller->viewHistory().isEmpty());
    EXPECT_EQ(controller->searchText.peek(), "1");
    // The snapshot pointer is still valid, but it is no longer in the history, so it can't be
    // returned to a second time.
    EXPECT_FALSE(controller->returnToView(oldest));
    EXPECT_FALSE(controller->goBackInRoots());

    controller->expandAllAyahsTiles();
    controller->expandAllAyahsTiles();
    EXPECT_TRUE(controller->allAyahsExpanded.peek());
    // The flag is already true at the second call; the counter still moves, which makes a repeated
    // request noticeable.
    EXPECT_EQ(controller->ayahsExpandToken.peek(), 2);
}

TEST_F(RootsControllerTest, EmptySearchClearsAndShortTextsSuggestNothing) {
    runTask(controller->search("كتب", WordCategory::root));
    // An empty text is not a search without a result: it clears the view and the history too,
    // where an ordinary search would add an entry.
    runTask(controller->search("", WordCategory::root));
    EXPECT_FALSE(controller->root.peek());
    EXPECT_FALSE(controller->ayahsBySurah.peek());
    EXPECT_TRUE(controller->viewHistory().isEmpty());
    EXPECT_EQ(controller->searchText.peek(), "");

    // Suggestions start at two letters, and they come from the device, as the request count below
    // confirms.
    EXPECT_TRUE(runTask(controller->autoComplete("ك")).isEmpty());
    EXPECT_FALSE(runTask(controller->autoComplete("كت")).isEmpty());
    EXPECT_EQ(service.count("GET", "*"), 0);
}

TEST(RootsControllerPartOfSpeech, FollowsTheFormsThenThePartOfSpeech) {
    struct Case {
        QStringList nouns, verbs;
        QString pos, expected;
    };
    // Forms of one kind decide by themselves, even against the part of speech: verb forms with
    // "noun" give "V". With both kinds filled the part of speech decides, and with neither, "all"
    // and an empty text give no code.
    const QList<Case> cases{{{"n"}, {}, "", "N"},         {{}, {"v"}, "noun", "V"}, {{"n"}, {"v"}, "verb", "V"},
                            {{}, {}, "all", ""},          {{}, {}, "", ""},         {{"n"}, {"v"}, "noun", "N"}};
    for (const Case& c : cases) {
        FilterParams f;
        f.nounForms = c.nouns;
        f.verbForms = c.verbs;
        f.partOfSpeech = c.pos;
        EXPECT_EQ(RootsController::partOfSpeechFor(f), c.expected) << c.pos.toStdString();
    }
}

TEST(RootListContextTest, KeysPositionsAndRows) {
    // The second row has spaces around its text, to see how rows are matched and how blank input
    // differs from it.
    const QList<RootModel> rows{RootModel{QString("قول"), std::nullopt, 1}, RootModel{QString(" كتب "), std::nullopt, 2}};
    const TopicGroupList topic(RootTopicRoot{7, "t"}, rows);
    const IndexGroupList index("g1", "title", rows, WordCategory::name);
    // The key combines the kind of list with its own id, so a topic and an index group can't be
    // confused even if their ids are alike.
    EXPECT_EQ(topic.key(), "topic:7");
    EXPECT_EQ(index.key(), "index:g1");
    EXPECT_EQ(index.category(), WordCategory::name);
    EXPECT_NE(NoRootList.key(), topic.key());
    EXPECT_FALSE(NoRootList.isNotEmpty());
    // Says whether there is a list at all, not whether it has rows: a topic without rows still
    // counts, NoRootList doesn't.
    EXPECT_TRUE(TopicGroupList(RootTopicRoot{}, {}).isNotEmpty());

    EXPECT_EQ(topic.indexOf(QString(" كتب ")), 1);
    // Blank, absent and unknown texts all give -1, so the result has to be checked before it is
    // used as a row.
    EXPECT_EQ(topic.indexOf(QString("  ")), -1);
    EXPECT_EQ(topic.indexOf(std::nullopt), -1);
    EXPECT_EQ(topic.indexOf(QString("ملك")), -1);
    // Positions outside the list give an empty result. With two rows, 0 and 1 are valid, and -1
    // and 2 lie just beyond either end.
    EXPECT_FALSE(topic.rowAt(-1));
    EXPECT_FALSE(topic.rowAt(2));
    EXPECT_EQ(topic.rowAt(0)->root, "قول");
    EXPECT_FALSE(NoRootList.rowAt(0));
}

}  // namespace

namespace {

// Other shipped entries, a root and a name: found offline, their verses grouped by surah.
TEST_F(RootsControllerTest, ShippedEntriesAreFoundOfflineGroupedBySurah) {
    const QList<std::pair<QString, WordCategory>> entries{{"قول", WordCategory::root}, {"الله", WordCategory::name}};
    for (const auto& [text, category] : entries) {
        runTask(controller->search(text, category));
        ASSERT_TRUE(controller->root.peek()) << text.toStdString();
        EXPECT_EQ(controller->root.peek()->root, text);
        const AyahsBySurah groups = controller->ayahsBySurah.peek();
        ASSERT_TRUE(groups) << text.toStdString();
        EXPECT_GT(groups->size(), 10u) << text.toStdString();
        QSet<QString> names;
        // Surah numbers start at 1, so 0 lets the first group pass; after that each group must
        // have a higher number than the one before.
        int previousSurah = 0;
        for (const auto& [name, verses] : *groups) {
            EXPECT_FALSE(names.contains(name));
            names.insert(name);
            EXPECT_GT(verses.first().surah, previousSurah);  // service order is the Quran's order
            previousSurah = verses.first().surah;
        }
    }
    EXPECT_EQ(service.count("GET", "*"), 0);
}

}  // namespace

namespace {

TEST_F(RootsControllerTest, StepsInsideATopicListAddNoHistoryAndNoRecentSearch) {
    // The second row is padded with spaces, so opening it also shows that the root is looked up
    // and matched without them.
    const TopicGroupList topic(RootTopicRoot{5, "t"},
                               {RootModel{QString("كتب"), std::nullopt, 1}, RootModel{QString(" قول "), std::nullopt, 1}});
    runTask(controller->search("كتب", WordCategory::root, topic));
    EXPECT_EQ(controller->viewHistory().size(), 1);
    // Passing the list to the search ties the view to it, and the position is found from the shown
    // root.
    EXPECT_EQ(controller->listPosition(), 0);

    EXPECT_TRUE(runTask(controller->openListRow(1)));
    EXPECT_EQ(controller->root.peek()->root, "قول");
    EXPECT_EQ(controller->listPosition(), 1);
    // Moving along the list replaces the view in place, so one back step leaves the list as a
    // whole.
    EXPECT_EQ(controller->viewHistory().size(), 1);
    EXPECT_EQ(searchService->getRecentSearches().size(), 1);
    EXPECT_FALSE(controller->isSearching.peek());
    ASSERT_TRUE(controller->ayahsBySurah.peek());

    // A row that is already shown and one that doesn't exist are both refused, and neither touches
    // the history.
    EXPECT_FALSE(runTask(controller->openListRow(1)));  // the shown root
    EXPECT_FALSE(runTask(controller->openListRow(2)));  // past the end
    EXPECT_EQ(controller->viewHistory().size(), 1);

    // The same root from the search field is a new view with its recent search.
    runTask(controller->search("قول", WordCategory::root, topic));
    EXPECT_EQ(controller->viewHistory().size(), 2);
    EXPECT_EQ(searchService->getRecentSearches().value(0).query, "قول");
    // The event is sent for steps as well, so three are expected: the first search, the step and
    // the repeated search.
    EXPECT_EQ(rootSearchedSettled(3), (QStringList{"كتب", "قول", "قول"}));
}

TEST_F(RootsControllerTest, ARootByIdKeepsTheSearchFieldAndLoadsItsVerses) {
    // The id is read from the seed instead of being written down here, so the test doesn't depend
    // on a particular number.
    const auto kataba = runTask(searchService->search("كتب"));
    ASSERT_TRUE(kataba && kataba->id);
    // A marker that an ordinary search would overwrite.
    controller->searchText = "typed";
    runTask(controller->searchRootById(*kataba->id));
    ASSERT_TRUE(controller->root.peek());
    EXPECT_EQ(controller->root.peek()->root, "كتب");
    EXPECT_TRUE(controller->ayahsBySurah.peek());
    EXPECT_EQ(controller->searchText.peek(), "typed");
    // The home board is still remembered, so the back step works although no recent search is
    // recorded.
    EXPECT_EQ(controller->viewHistory().size(), 1);
    EXPECT_TRUE(searchService->getRecentSearches().isEmpty());
}

TEST(RootsControllerConjugations, WriteClearsFormsAndCodes) {
    platform::Rx<FilterParamsPtr> filters{std::make_shared<FilterParams>()};
    // Fills each field that the write is expected to reset, so that none of the checks passes on a
    // default value.
    filters.peek()->nounForms = {"n"};
    filters.peek()->verbForms = {"v"};
    filters.peek()->featureCodes = {"PERF"};
    int notified = 0;
    QObject context;
    platform::ever(filters, &context, [&notified] { ++notified; });
    // An empty list of conjugations still resets the forms and codes and puts the part of speech
    // back to "all".
    RootsController::writeConjugations(filters, {});
    // One write, one notification, however many fields it changes.
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(filters.peek()->nounForms.isEmpty());
    EXPECT_TRUE(filters.peek()->verbForms.isEmpty());
    EXPECT_TRUE(filters.peek()->featureCodes.isEmpty());
    EXPECT_EQ(filters.peek()->partOfSpeech, "all");
    RootsController::writeConjugations(filters, {"كتاب"});
    // peek() is called afresh for each check, so it doesn't matter whether the write edits the
    // filter object or puts a new one in its place.
    EXPECT_EQ(filters.peek()->conjugations, QStringList{"كتاب"});
}

}  // namespace

namespace {

TEST(RootsControllerHome, StopsWaitingForMemberDataAfterTheFallback) {
    platform::VirtualClock clock;
    // Must be current before onInit(), so that the fallback runs on virtual time and the test
    // needs no real wait.
    platform::Clock::setCurrent(&clock);
    auto controller = std::make_shared<RootsController>(nullptr, nullptr, nullptr, nullptr, nullptr);
    controller->onInit();
    // One tick short of the limit, then the last one: the flag has to turn exactly at
    // kHomeReadyFallbackMs.
    clock.advance(RootsController::kHomeReadyFallbackMs - 1);
    EXPECT_FALSE(controller->homeReadyFallback.peek());
    clock.advance(1);
    EXPECT_TRUE(controller->homeReadyFallback.peek());
    // The controller is closed while its clock is still current. The clock is a local object, so
    // it has to be unset before the function returns, or later code would be left with a dangling
    // pointer.
    controller->closeNow();
    platform::Clock::setCurrent(nullptr);
}

}  // namespace

namespace {

TEST_F(RootsControllerTest, AnOpenIndexTakesTheBackStepWhileItHasOneOfItsOwn) {
    runTask(controller->search("كتب", WordCategory::root));
    controller->openIndex();
    // Taken after openIndex(), so it includes the entry that opening the index added.
    const qsizetype history = controller->viewHistory().size();
    int selections = 1;  // a drill group is selected
    // Plays the part of the index page: true means it used the back step for itself, false that it
    // had nothing left to undo.
    controller->indexBackStep = std::function<bool()>([&selections] {
        if (selections == 0) return false;
        --selections;
        return true;
    });
    EXPECT_TRUE(controller->goBackInRoots());  // clears the selection
    EXPECT_TRUE(controller->isIndexOpen.peek());
    EXPECT_EQ(controller->viewHistory().size(), history);
    // The handler now returns false, so the controller takes its own step: it closes the index,
    // shows the root again and uses up one history entry.
    EXPECT_TRUE(controller->goBackInRoots());  // leaves the index
    EXPECT_FALSE(controller->isIndexOpen.peek());
    EXPECT_EQ(controller->root.peek()->root, "كتب");
    EXPECT_EQ(controller->viewHistory().size(), history - 1);
}

}  // namespace

namespace {

TEST_F(RootsControllerTest, BackToAViewLeftWhileItsVersesLoadedLoadsThemAgain) {
    // Verse requests in the order of their arrival, held until the test answers them.
    QList<FakeExchange*> held;
    service.on("GET", "/v2/root/*", &RootsControllerTest::rootAnswer);
    service.onDeferred("GET", "/v1/*", [&held](FakeExchange* e) { held << e; });
    QCoro::Task<> first = controller->search("ثثث", WordCategory::root);
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    // This root and its verses come from the device, so the held list doesn't grow and the next
    // request in it must be the repeated load.
    runTask(controller->search("كتب", WordCategory::root));  // left before its verses came
    ASSERT_TRUE(controller->ayahsBySurah.peek());

    ASSERT_TRUE(controller->goBackInRoots());
    EXPECT_EQ(controller->root.peek()->root, "ثثث");
    // The snapshot was taken without verses, so there is nothing to restore and the load has to
    // start again.
    EXPECT_FALSE(controller->ayahsBySurah.peek());
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
    // One verse in surah 2. The first load's empty answer would leave no group, so a single group
    // proves which answer was taken.
    const QJsonArray verses{QJsonObject{{"surah_id", 2}, {"ayah_number", 255}, {"word_index", 1}}};
    held[0]->respond(FakeResponse::json(QJsonArray{}));  // the first load's late answer is dropped
    held[1]->respond(FakeResponse::json(verses));
    ASSERT_TRUE(FakeService::waitUntil([&] { return bool(controller->ayahsBySurah.peek()); }));
    ASSERT_EQ(controller->ayahsBySurah.peek()->size(), 1u);
    EXPECT_EQ(controller->ayahsBySurah.peek()->front().first, "البقرة");
    // The abandoned search is run to its end, so that no task outlives the test.
    runTask(std::move(first));
}

}  // namespace
