/*
 * Checks the learning launcher from the user's side: what its cards count, how they show loading
 * and failure, and where a tap leads. Tests find cards by position: 0 is the single root, 1 the
 * pairs, 2 the familiar words, 3 the photos and 4 to 8 the difference families. A tap is a
 * coroutine that stays suspended while its sheet or journey page is open. Such tests therefore
 * keep the task, act on the sheet, pop the page and only then run the task to its end. Results are
 * read from card data, snack messages, the route stack and the request counts of the fake service.
 */
#include "app/presentation/tools/screens/learning.screen.h"
#include "app/presentation/tools/controllers/tools.controller.h"

#include "app/presentation/tools/widgets/featured_learning_carousel.h"
#include "app/presentation/tools/widgets/root_card.widget.h"
#include "app/presentation/groups/groups.tab.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "tests/support/user_input.h"

#include <QPushButton>
#include "tests/app/presentation/tools/learning_fixture.h"
#include "tests/support/shots.h"

namespace tools_testing {
namespace {

class LearningScreenTest : public LearningTest {
protected:
    // The groups' pages are process-wide hooks: a test that registered them before must not
    // decide what this screen's cards open.
    void SetUp() override {
        LearningTest::SetUp();
        rootGroupsPages() = {};
    }
    // Clearing the hooks here as well keeps a page set by a test that stopped early from reaching
    // the tests that follow.
    void TearDown() override {
        rootGroupsPages() = {};
        LearningTest::TearDown();
    }
};

TEST_F(LearningScreenTest, TheNineCardsCountFromTheServiceAndATotalAboveTheHeldList) {
    pairRows = {pair(1, "علم", "جهل", true), pair(2, "نور", "ظلم")};
    // The total is larger than the two pairs held, which shows which number the card uses. It must
    // count 10, and the one learned pair must give 1/10 rather than 1/2.
    pairTotal = 10;
    photoRows = {photo("شمس", "ش م س"), photo("قمر", "ق م ر")};
    differenceRows.insert("TAKLEB", QJsonArray{differenceGroup("a", {"ع ل م"}, true), differenceGroup("b", {"ل م ع"})});
    // One root at level 3 counts as one learned root, so the single-root card must show 1/1642.
    progressRows = {QJsonObject{{"root", "علم"}, {"level", 3}}};
    LearningScreen& s = open();
    ASSERT_EQ(s.cards().size(), 9);
    QStringList titles;
    for (RootCard* c : s.cards()) titles << c->data().title;
    // This order fixes the positions by which the other tests pick their cards, so moving a card
    // means updating the indexes throughout the file.
    EXPECT_EQ(titles, (QStringList{"الجذر الواحد", "الجذور الثنائية", "المفردات المألوفة", "كلمة و صورة", "الفرق الدلالي", "تقاليب الجذور",
                                   "تبديل الفاء", "تبديل العين", "تبديل اللام"}));
    const RootCardData single = s.cards()[0]->data();
    EXPECT_EQ(single.countText, QString::number(LearningScreen::rootsTotal()));
    EXPECT_EQ(LearningScreen::rootsTotal(), 1642);
    EXPECT_DOUBLE_EQ(single.progress, 1.0 / 1642);
    const RootCardData binary = s.cards()[1]->data();
    EXPECT_EQ(binary.countText, "10");
    EXPECT_DOUBLE_EQ(binary.progress, 0.1);
    // The familiar words card has no list to count, so its text is empty rather than "0" and its
    // progress is hidden.
    EXPECT_EQ(s.cards()[2]->data().countText, "");
    EXPECT_FALSE(s.cards()[2]->data().showProgress);
    EXPECT_EQ(s.cards()[3]->data().countText, "2");
    // Photo rows carry no learned flag, so two photos still give a progress of 0.
    EXPECT_DOUBLE_EQ(s.cards()[3]->data().progress, 0);
    EXPECT_EQ(s.cards()[5]->data().countText, "2");
    // One of the two TAKLEB groups is learned: 1/2.
    EXPECT_DOUBLE_EQ(s.cards()[5]->data().progress, 0.5);
    EXPECT_EQ(s.cards()[4]->data().countText, "0");  // an empty answer counts 0
    for (RootCard* c : s.cards()) EXPECT_FALSE(c->data().loading) << c->data().title.toStdString();
    EXPECT_EQ(s.cards()[6]->data().letter, QStringLiteral("ف"));
}

// The request is kept unanswered so that the state between asking and receiving can be seen. The
// screen is built by hand because open() waits for idle(), which cannot become true while the
// pairs are held back.
TEST_F(LearningScreenTest, ACardIsLoadingOnlyWhileItsFetchRunsWithNothingHeld) {
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/v2/duo", [&](FakeExchange* e) { held << e; });
    screen = new LearningScreen(56);
    screen->resize(480, 900);
    screen->show();
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    navtest::settle();
    EXPECT_TRUE(screen->cards()[1]->data().loading);
    EXPECT_FALSE(screen->cards()[2]->data().loading);
    // An empty list still ends the loading state, and the card then shows "0". This separates a
    // finished fetch without rows from one that is still running.
    held[0]->respond(FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !learning->isLoadingDuos.peek(); }));
    navtest::settle();
    EXPECT_FALSE(screen->cards()[1]->data().loading);
    EXPECT_EQ(screen->cards()[1]->data().countText, "0");
}

// Runs the same checks for a server that answers 503 and for a connection that is cut without an
// answer, since each cause has its own title. After that the backend recovers and the cards are
// retried one at a time.
TEST_F(LearningScreenTest, ACountWhoseFetchFailedSaysWhyWithARetryInsteadOfZeroAndATrueZeroStaysZero) {
    const struct {
        const char* name;
        bool unreachable;
        FailureCause cause;
    } modes[] = {{"503", false, FailureCause::service}, {"unreachable", true, FailureCause::unreachable}};
    // The cards that count a list of the service: pairs, photos and the five difference families.
    const QList<int> counted{1, 3, 4, 5, 6, 7, 8};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        auto& r = platform::Registry::instance();
        // A new service for each mode starts without the lists the previous mode's retries loaded.
        // It has to be registered before open() creates the screen that uses it.
        r.remove<LearningService>({}, true);
        learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(sharedHttp));
        r.put<LearningService>(learning);
        for (const char* path : {"/v2/duo", "/v2/root-photo", "/v2/difference"}) {
            // Aborting the exchange gives the client no HTTP status at all, unlike the 503 branch,
            // where the server is reached and refuses.
            if (mode.unreachable) service.onDeferred("GET", path, [](FakeExchange* x) { x->abort(); });
            else service.on("GET", path, [](const FakeRequest&) {
                return FakeResponse::json(QJsonObject{{"message", "Service Unavailable"}}, 503);
            });
        }
        LearningScreen& s = open({1400, 1000});  // every card in view, for the user's clicks
        // The count of asks holds the earlier mode's: wait for this screen's answers.
        ASSERT_TRUE(FakeService::waitUntil([&] {
            // Settling inside the condition lets the cards take over the service's new state
            // before their failure is read. Being idle alone would not show that the cards have
            // been updated.
            navtest::settle();
            return idle() && std::all_of(counted.begin(), counted.end(), [&](int i) { return s.cards()[i]->data().failure.has_value(); });
        }));
        for (int i : counted) {
            RootCard* card = s.cards()[i];
            SCOPED_TRACE(card->data().title.toStdString());
            ASSERT_TRUE(card->data().failure);
            EXPECT_TRUE(card->data().countText.isEmpty());  // no "0" that the service never said
            EXPECT_EQ(card->failureTitle(), LoadErrorState::titleFor(mode.cause));
            EXPECT_FALSE(card->failureText().isEmpty());
            EXPECT_TRUE(card->accessibleDescription().contains(card->failureText()));
            ASSERT_TRUE(card->retryButton());
            EXPECT_TRUE(card->retryButton()->isVisibleTo(&s));
        }
        // These two cards do not depend on the three failing endpoints, so they show no failure.
        // Their retry button exists all the same and is merely hidden, which is why visibility is
        // checked and not a null pointer.
        for (int i : {0, 2}) {
            EXPECT_FALSE(s.cards()[i]->data().failure);
            EXPECT_FALSE(s.cards()[i]->retryButton()->isVisibleTo(&s));
        }
        testing_support::saveShot(s.grab(), QStringLiteral("launcher_failed_%1.png").arg(QString::fromLatin1(mode.name)));

        // Back up: each card's retry fetches its own list again; an empty answer is a true zero.
        pairRows = {pair(1, "علم", "جهل"), pair(2, "نور", "ظلم")};
        photoRows = {photo("شمس", "ش م س")};
        differenceRows = QJsonObject{{"TAKLEB", QJsonArray{differenceGroup("a", {"ع ل م"})}}};
        SetUpHandlers();
        // The counts follow from the rows above: two pairs, one photo and one TAKLEB group. Card 4
        // reads a family with no rows, so its retry must replace the failure with a real "0".
        const struct {
            int card;
            QString count;
        } retried[] = {{1, "2"}, {3, "1"}, {5, "1"}, {4, "0"}};
        for (const auto& c : retried) {
            RootCard* card = s.cards()[c.card];
            SCOPED_TRACE(card->data().title.toStdString());
            testing_support::userClick(card->retryButton());
            // The wait asks for no failure and no loading as well as idle(), so it cannot end on
            // the state the card had before the click.
            EXPECT_TRUE(FakeService::waitUntil([&] {
                navtest::settle();
                return idle() && !card->data().failure && !card->data().loading;
            })) << card->failureTitle().toStdString();
            EXPECT_EQ(card->data().countText, c.count);
            EXPECT_FALSE(card->retryButton()->isVisibleTo(&s));
        }
        // The others still say why they have no count.
        EXPECT_TRUE(s.cards()[6]->data().failure);
        // The screen has to go before the next pass replaces the service it was built on. The rows
        // stay filled, which does no harm because the next pass installs failing handlers again.
        closeScreen();
    }
}

// The limit is inclusive: 1072 is already wide and 1071 is the last stacked width.
TEST_F(LearningScreenTest, TheTierTurnsWideAt1072) {
    EXPECT_EQ(LearningScreen::tierFor(1072), LearningLauncherTier::wide);
    EXPECT_EQ(LearningScreen::tierFor(1071), LearningLauncherTier::stacked);
}

TEST_F(LearningScreenTest, FormulaAndSubtitleHighlightOnlyTheLetter) {
    const QList<HighlightRun> formula = formulaRuns(QStringLiteral("ع"));
    QStringList lit;
    for (const HighlightRun& r : formula)
        if (r.highlighted) lit << r.text;
    EXPECT_EQ(lit, QStringList{"ع"});
    // The letter occurs four times in this text, once in each of the three words and once inside
    // the brackets. Only the last may be lit, so a plain search for the letter would give 4 hits
    // instead of 1.
    const QList<HighlightRun> sub = subtitleRuns(QStringLiteral("وتنوع بعين الفعل(ف ع ل)"), QStringLiteral("ع"));
    QString whole;
    int hits = 0;
    for (const HighlightRun& r : sub) {
        // Joining the runs again shows that splitting the text neither drops nor repeats a
        // character.
        whole += r.text;
        hits += r.highlighted;
    }
    EXPECT_EQ(whole, "وتنوع بعين الفعل(ف ع ل)");
    EXPECT_EQ(hits, 1);  // the "ع" inside the brackets, not the ones before
    // Without a bracket there is no place to highlight, and the text comes back as one plain run.
    EXPECT_EQ(subtitleRuns("بلا قوس", QStringLiteral("ع")), (QList<HighlightRun>{{"بلا قوس", false}}));
}

TEST_F(LearningScreenTest, EachCardOpensItsPlace) {
    pairRows = {pair(1, "علم", "جهل")};
    LearningScreen& s = open();
    struct Case {
        int card;
        QString page;
    };
    // These two cards open their page directly, with no scope sheet between. Each page is popped
    // again so that the next tap starts from the launcher.
    for (const Case& c : {Case{2, "/quick-learning"}, Case{3, "/word-image"}}) {
        QTest::mouseClick(s.cards()[c.card], Qt::LeftButton);
        navtest::settle();
        EXPECT_EQ(top().name, c.page) << c.card;
        root->nav().pop();
        navtest::settle();
    }
    // The groups hub is not part of the app yet: the card says so and opens nothing.
    QTest::mouseClick(s.cards()[0], Qt::LeftButton);
    EXPECT_EQ(snackMessages(), QStringList{"مجموعات التعلّم لم تُضَف إلى التطبيق بعد."});
    EXPECT_EQ(top().name, "/main");
    // The hook is set while the screen is already open, so the card must look it up at the moment
    // of the tap and not when it is built.
    rootGroupsPages().learningHub = [] { return navtest::label("hub"); };
    QTest::mouseClick(s.cards()[0], Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(top().name, "/groups-learning-hub");
    rootGroupsPages().learningHub = {};
}

// No rows are set, so the service answers with empty lists. The tap must then finish by itself:
// runTask is called directly, with nobody there to choose a scope.
TEST_F(LearningScreenTest, NothingToLearnSaysSoWithoutASheet) {
    LearningScreen& s = open();
    runTask(s.onCardTap(s.cards()[1]->data()));
    EXPECT_EQ(snackMessages(), QStringList{"لا توجد ثنائيات للتعلم"});
    runTask(s.onCardTap(s.cards()[4]->data()));
    // The read holds only the second message, so the one about pairs must no longer be in the
    // list.
    EXPECT_EQ(snackMessages(), QStringList{"لا توجد مجموعات دلالية للتعلم"});
    EXPECT_FALSE(sheet());
}

TEST_F(LearningScreenTest, PairsOpenTheJourneyWithTheArgumentsInOrder) {
    // The rows cover three cases: a root padded with spaces is trimmed, a pair blank on both sides
    // is dropped, and a pair with one side filled is kept with its empty second root.
    pairRows = {pair(1, " علم ", "جهل"), pair(2, " ", ""), pair(3, "نور", "", true)};
    progressRows = {QJsonObject{{"root", "نور"}, {"level", 3}}};
    LearningScreen& s = open();
    // The task is held in a variable because the tap cannot finish yet: it waits first for the
    // sheet and then for the journey page to close.
    QCoro::Task<> tapping = s.onCardTap(s.cards()[1]->data());
    ASSERT_TRUE(FakeService::waitUntil([&] { return sheet() != nullptr; }));
    tapNamed("scopeAllTile");
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    const QVariantMap args = top().argument.toMap();
    EXPECT_EQ(args.value("title").toString(), "الجذور الثنائية");
    EXPECT_EQ(args.value("type").toString(), "binary");
    const QVariantList chunks = args.value("chunks").toList();
    ASSERT_EQ(chunks.size(), 2);  // the blank pair is left out
    EXPECT_EQ(chunks[0].toStringList(), (QStringList{"علم", "جهل"}));
    EXPECT_EQ(chunks[1].toStringList(), (QStringList{"نور", ""}));
    // The ids skip 2 just as the chunks do, so chunk 0 still belongs to id 1 and chunk 1 to id 3.
    // Filtering only one of the lists would attach the second chunk to the wrong pair.
    EXPECT_EQ(args.value("duoIds").toList(), (QVariantList{qint64(1), qint64(3)}));
    EXPECT_FALSE(args.value("reviewMode").toBool());  // a mix of learned and not
    EXPECT_EQ(args.value("rootsScope").toString(), "all");
    // The status filters are passed only with a custom scope, so for "all" the key is absent
    // rather than empty.
    EXPECT_FALSE(args.contains("rootsStatusFilters"));
    // Counted while the journey is still open, so the one extra request can only come from the tap
    // resuming after the pop.
    const int fetchesBefore = service.count("GET", "/v2/duo");
    root->nav().pop();
    runTask(std::move(tapping));
    EXPECT_EQ(service.count("GET", "/v2/duo"), fetchesBefore + 1);  // the card follows what was learned

    // The key order of the map the journey is given.
    const JourneyArguments pairs = LearningScreen::pairJourneyArguments("t", {{"a", "b"}}, {7}, false,
                                                                        LearningJourneyScopeSelection::custom({LearningJourneyRootStatus::read}));
    // The order is checked on the list the builder returns, because a QVariantMap sorts its keys
    // and would hide a change. The custom scope used here also brings in the filters key.
    QStringList keys;
    for (const auto& [k, v] : pairs) keys << k;
    EXPECT_EQ(keys, (QStringList{"title", "chunks", "duoIds", "type", "reviewMode", "rootsScope", "rootsStatusFilters"}));
    const JourneyArguments diff =
        LearningScreen::differenceJourneyArguments("t", {{"a"}}, DifferenceType::tanawuAin, {}, true, LearningJourneyScopeSelection::all());
    keys.clear();
    for (const auto& [k, v] : diff) keys << k;
    // Compared with pairs, duoIds is gone, and the family and its groups follow the type. The
    // groups key is present even though the list passed is empty, while the "all" scope leaves out
    // the filters.
    EXPECT_EQ(keys, (QStringList{"title", "chunks", "type", "differenceType", "differenceGroups", "reviewMode", "rootsScope"}));
    // Index 3 is differenceType in the order checked above.
    EXPECT_EQ(diff[3].second.toString(), "tanawuAin");
}

// Both lists hold a single row that is already learned, so the sheet does open, and only the
// new-only choice leaves nothing to study. That differs from an empty list, where no sheet appears
// at all.
TEST_F(LearningScreenTest, NewOnlyWithEverythingLearnedSaysSo) {
    pairRows = {pair(1, "علم", "جهل", true)};
    differenceRows.insert("DIFF", QJsonArray{differenceGroup("a", {"علم"}, true)});
    LearningScreen& s = open();
    QStringList messages;
    for (int card : {1, 4}) {
        QCoro::Task<> tapping = s.onCardTap(s.cards()[card]->data());
        ASSERT_TRUE(FakeService::waitUntil([&] { return sheet() != nullptr; }));
        navtest::settle();
        tapNamed("scopeNewOnlyTile");
        runTask(std::move(tapping));
        // Messages are collected after each tap, so the final comparison also shows that neither
        // card added a second one.
        messages << snackMessages();
    }
    EXPECT_EQ(messages, (QStringList{"لقد أنجزت جميع الثنائيات", "لقد أنجزت جميع مجموعات التباين الدلالي"}));
    EXPECT_EQ(top().name, "/main");
}

// Group "a" has only blank roots and must vanish from the chunks and from the group data alike,
// since the two lists are read side by side. Group "b" stays, with " قطع " trimmed.
TEST_F(LearningScreenTest, DifferenceGroupsWithBlankRootsAreLeftOutOfBothLists) {
    differenceRows.insert("FASEL", QJsonArray{differenceGroup("a", {" ", ""}), differenceGroup("b", {" قطع ", "قطف"})});
    LearningScreen& s = open();
    QCoro::Task<> tapping = s.onCardTap(s.cards()[8]->data());
    ASSERT_TRUE(FakeService::waitUntil([&] { return sheet() != nullptr; }));
    tapNamed("scopeAllTile");
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    const QVariantMap args = top().argument.toMap();
    EXPECT_EQ(args.value("type").toString(), "difference");
    // The journey receives the family's own name in lower case, not the "FASEL" key used on the
    // wire.
    EXPECT_EQ(args.value("differenceType").toString(), "fasel");
    ASSERT_EQ(args.value("chunks").toList().size(), 1);
    EXPECT_EQ(args.value("chunks").toList()[0].toStringList(), (QStringList{"قطع", "قطف"}));
    ASSERT_EQ(args.value("differenceGroups").toList().size(), 1);
    EXPECT_EQ(args.value("differenceGroups").toList()[0].toMap().value("Common_semantic_domain").toString(), "b");
    root->nav().pop();
    runTask(std::move(tapping));
}

TEST_F(LearningScreenTest, ADismissedSheetOpensAndFetchesNothing) {
    pairRows = {pair(1, "علم", "جهل")};
    LearningScreen& s = open();
    // Taken after open(), so the screen's own first fetch is already included and any later
    // request would show as a difference.
    const int fetches = service.count("GET", "/v2/duo");
    QCoro::Task<> tapping = s.onCardTap(s.cards()[1]->data());
    ASSERT_TRUE(FakeService::waitUntil([&] { return sheet() != nullptr; }));
    navtest::settle();
    // The sheet sits on the navigation stack, so popping it dismisses it without a choice. The
    // suspended tap then has to end with no journey and without the refetch that follows a
    // finished one.
    root->nav().pop();
    runTask(std::move(tapping));
    EXPECT_EQ(top().name, "/main");
    EXPECT_EQ(service.count("GET", "/v2/duo"), fetches);
}

TEST_F(LearningScreenTest, TheCarouselShowsTheCompetitionOnlyWhenOneIsLoaded) {
    followSession();
    auto tools = std::make_shared<ToolsController>(competitions, std::static_pointer_cast<AuthService>(auth));
    // The controller is registered before open(), so it is already there when the screen and its
    // carousel are built.
    platform::Registry::instance().put<ToolsController>(tools);
    LearningScreen& s = open();
    EXPECT_FALSE(s.carousel()->hasCompetition());
    EXPECT_TRUE(s.carousel()->practiceCard());
    // The competition arrives while the carousel is on screen, so the carousel must pick up the
    // change without being reopened. Slide 0 has to remain the current one.
    competitions->competition = CompetitionModel{QStringLiteral("مسابقة الربيع"), {CompetitionTopic{}}};
    navtest::settle();
    EXPECT_TRUE(s.carousel()->hasCompetition());
    EXPECT_EQ(s.carousel()->currentSlide(), 0);
    s.carousel()->showSlide(1);
    // Both conditions are needed, as the current slide and the end of the scrolling are separate
    // states of the carousel and its pager.
    ASSERT_TRUE(FakeService::waitUntil([&] { return s.carousel()->currentSlide() == 1 && !s.carousel()->pager()->scrolling(); }, 3000));
    // Taken out again because the controller was built on this test's own competitions and session
    // and must not serve a later test.
    platform::Registry::instance().remove<ToolsController>({}, true);
}

}  // namespace
}  // namespace tools_testing
