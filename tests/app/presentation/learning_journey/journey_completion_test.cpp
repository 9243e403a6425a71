// The journey's endings over a real controller and the fake service: which ending a session gets,
// columns by width, the revision ending's nothing-due line and its early round (asked "ahead"),
// one request for two quick presses, and the plan ending's next batch of the stored goal (10 when
// none is stored).
#include "tests/app/presentation/learning_journey/journey_fixture.h"
#include "tests/app/presentation/shared/load_error_rows.h"
#include "app/infrastructure/widgets/busy_button.widget.h"
#include "tests/support/user_input.h"

#include "app/data/repositories/learning_path.repository.h"
#include "app/data/services/learning_path.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/learning_journey/widgets/learning_journey_completion.view.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/infrastructure/widgets/ink_text.widget.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>

using namespace journey_testing;

// Each pair sits either side of a threshold: the second column starts at 720 and the third at
// 1100.
TEST(JourneyCompletionTable, ColumnsByWidth) {
    EXPECT_EQ(completionColumns(719), 1);
    EXPECT_EQ(completionColumns(720), 2);
    EXPECT_EQ(completionColumns(1099), 2);
    EXPECT_EQ(completionColumns(1100), 3);
}

namespace {

// Adds the learning-path service and canned replies for both kinds of next round to the journey
// fixture. By default nothing is due and the nearest date is one day off, while the plan route
// offers two roots.
class JourneyCompletionTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        // A skip inside the base setup returns only from the base, so without this check the code
        // below would go on with members that may not be set.
        if (IsSkipped()) return;
        // The service gets the same key-value store the tests write to, which is how a goal set in
        // a test reaches the ending.
        paths = std::make_shared<LearningPathService>(std::make_shared<LearningPathRepository>(learningHttp),
                                                      std::static_pointer_cast<StorageProvider>(kv));
        platform::Registry::instance().put<LearningPathService>(paths);
        // The due days are read through the fixture on each request, so a test can change them
        // after setup.
        service.on("GET", "/v2/me/revision/next-roots", [this](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"rootsCount", 0}, {"nextDueInDays", dueIn}, {"roots", QJsonArray{}}});
        });
        service.on("GET", "/v2/me/learning-paths/next-roots", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"roots", QJsonArray{"قول", "علم"}}});
        });
    }
    void TearDown() override {
        // Taken out before the base teardown, the reverse of setup, so the registry does not keep
        // the service past the objects it was built on.
        platform::Registry::instance().remove<LearningPathService>({}, true);
        JourneyTest::TearDown();
    }
    // Runs a journey to its end and only then builds the view, so the ending is chosen from a
    // finished session. The default width of 480 is below 720 and gives one column.
    std::unique_ptr<LearningJourneyCompletionView> ended(QVariantMap args, int width = 480) {
        auto c = start(args);
        runTask(c->markEnded());
        auto view = std::make_unique<LearningJourneyCompletionView>(c);
        view->resize(width, 800);
        view->show();
        navtest::settle();
        return view;
    }
    // The list is rebuilt from the fake service on every call, in the order of its request log, so
    // index 0 is the first request since the log was last cleared.
    QList<QUrlQuery> queries(const char* path) const {
        QList<QUrlQuery> out;
        for (const FakeRequest& r : service.requests("GET", path)) out << r.query();
        return out;
    }
    std::shared_ptr<LearningPathService> paths;
    int dueIn = 1;
};

}  // namespace

TEST_F(JourneyCompletionTest, TheRevisionFlagWinsOverThePlanFlag) {
    // With both flags set revision is chosen, the plan flag counts only without it, and a session
    // with neither gets the ordinary ending.
    auto both = ended({{"type", "single"}, {"chunks", chunksOf({"كتب"})}, {"revisionSession", true}, {"planSession", true}});
    EXPECT_EQ(both->ending(), LearningJourneyCompletionView::Ending::revision);
    auto plan = ended({{"type", "single"}, {"chunks", chunksOf({"كتب"})}, {"planSession", true}});
    EXPECT_EQ(plan->ending(), LearningJourneyCompletionView::Ending::plan);
    auto plain = ended({{"type", "single"}, {"chunks", chunksOf({"كتب"})}});
    EXPECT_EQ(plain->ending(), LearningJourneyCompletionView::Ending::ordinary);
}

TEST_F(JourneyCompletionTest, NothingDueShowsTheDaysLineAndTheEarlyRoundAsksAhead) {
    auth->signIn();
    auto view = ended({{"type", "single"}, {"chunks", chunksOf({"كتب"})}, {"revisionSession", true}});
    auto* again = view->findChild<QPushButton*>("journeyAnotherRound");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), QStringLiteral("جولة أخرى"));
    EXPECT_TRUE(view->revisionLine().startsWith(QStringLiteral("راجعت ")));
    // Two quick presses: one request.
    again->click();
    // The second press comes before the event loop has run again, so the view must already count
    // itself busy when the first one returns.
    again->click();
    // Both conditions matter: the nothing-due state sets the line and the label, and the busy flag
    // has to clear before the button can be pressed again.
    ASSERT_TRUE(FakeService::waitUntil([&] { return view->nothingDue() && !view->busy(); }));
    ASSERT_EQ(queries("/v2/me/revision/next-roots").size(), 1);
    // A missing item reads as an empty string, so this accepts a request that leaves "ahead" out
    // as well as one that sends another value.
    EXPECT_NE(queries("/v2/me/revision/next-roots")[0].queryItemValue("ahead"), QStringLiteral("true"));
    EXPECT_EQ(queries("/v2/me/revision/next-roots")[0].queryItemValue("take"), QStringLiteral("10"));
    EXPECT_EQ(view->revisionLine(), QStringLiteral("لا شيء مستحقٌّ الآن · أقرب موعد غدًا"));
    // The same button changes its role: once nothing is due, its next press asks for roots ahead
    // of their date, and so it has to stay enabled.
    EXPECT_EQ(again->text(), QStringLiteral("راجع مبكرًا"));
    EXPECT_TRUE(again->isEnabled());
    again->click();
    ASSERT_TRUE(FakeService::waitUntil([&] { return queries("/v2/me/revision/next-roots").size() == 2 && !view->busy(); }));
    EXPECT_EQ(queries("/v2/me/revision/next-roots")[1].queryItemValue("ahead"), QStringLiteral("true"));
}

// While the next round is asked for, the button shows the small spinner, never "…", and two
// quick presses by the mouse send one request.
TEST_F(JourneyCompletionTest, AnotherRoundSpinsWhileBusyAndTwoPressesAskOnce) {
    auth->signIn();
    auto view = ended({{"type", "single"}, {"chunks", chunksOf({"كتب"})}, {"revisionSession", true}});
    auto* again = view->findChild<BusyButton*>("journeyAnotherRound");
    ASSERT_TRUE(again);
    // The answer is held until both presses are in.
    QList<QPointer<FakeExchange>> held;
    // This takes over the route from the immediate reply of the fixture. The guarded pointer turns
    // null if the exchange is destroyed before it is answered.
    service.onDeferred("GET", "/v2/me/revision/next-roots", [&](FakeExchange* e) { held << e; });
    testing_support::userClick(again);
    // The second press must land while the first request is open, so the test waits until that
    // request has arrived.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    EXPECT_TRUE(again->isBusy());
    // The visible text is emptied for the spinner while the label keeps the wording, so the words
    // can return afterwards.
    EXPECT_TRUE(again->text().isEmpty());  // the spinner, not "…"
    EXPECT_EQ(again->label(), QStringLiteral("جولة أخرى"));
    testing_support::userClick(again);
    // Gives a wrongly sent second request time to arrive. Without it the count of one could pass
    // too early.
    navtest::settle();
    ASSERT_EQ(held.size(), 1);
    held.first()->respond(FakeResponse::json(QJsonObject{{"rootsCount", 0}, {"nextDueInDays", 1}, {"roots", QJsonArray{}}}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return view->nothingDue() && !view->busy(); }));
    EXPECT_EQ(queries("/v2/me/revision/next-roots").size(), 1);
    EXPECT_FALSE(again->isBusy());
    EXPECT_EQ(again->text(), QStringLiteral("راجع مبكرًا"));
}

// The ending's next round is the one the learning path gives it at start-up.
TEST_F(JourneyCompletionTest, ThePlanEndingAsksForTheStoredGoal) {
    registerLearningPathPorts();
    auth->signIn();
    // With no stored goal the request takes 10 while the label speaks of two more roots, the
    // session's card count. A stored 7 drives both. The unset case must come first, because the
    // value written for the second stays in the store.
    const struct {
        std::optional<int> stored;
        const char* take;
        const char* label;
    } cases[] = {{std::nullopt, "10", "جولة جديدة — جذران آخران"}, {7, "7", "جولة جديدة — 7 جذور أخرى"}};
    for (const auto& k : cases) {
        if (k.stored) kv->setInt(LearningPathSettings::dailyGoal.storageKey(), *k.stored);
        // Clears the earlier round's requests, so the wait and index 0 below refer to this round
        // alone.
        service.clearRequests();
        // Without a stored goal the line counts the session's cards.
        auto view = ended({{"type", "single"}, {"chunks", chunksOf({"كتب", "علم"})}, {"planSession", true}});
        auto* next = view->findChild<QPushButton*>("journeyPlanNext");
        ASSERT_TRUE(next);
        EXPECT_EQ(next->text(), QString::fromUtf8(k.label));
        next->click();
        ASSERT_TRUE(FakeService::waitUntil([&] { return !queries("/v2/me/learning-paths/next-roots").isEmpty(); }));
        EXPECT_EQ(queries("/v2/me/learning-paths/next-roots")[0].queryItemValue("take"), QString::fromUtf8(k.take));
        // Lets the answer be handled while this round's view still exists, as the view is
        // destroyed at the end of the loop body.
        navtest::settle();
    }
}

TEST_F(JourneyCompletionTest, SignedInWithoutSuggestionsReadsTheLineAndColumnsFollowTheWidth) {
    auth->signIn();
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto view = ended({{"type", "single"}, {"chunks", chunksOf({"كتب"})}}, 900);
    EXPECT_EQ(view->columns(), 2);
    // 200 steps of 16 ms move the virtual clock on by 3.2 seconds. Anything timed on it would
    // otherwise stand still, however long the wait below lasted.
    for (int i = 0; i < 200; ++i) {
        clock.advance(16);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(FakeService::waitUntil([&] { return view->findChild<QWidget*>("journeyNoSuggestions") != nullptr; }));
    EXPECT_TRUE(view->findChild<QWidget*>("journeyCompletionGrid"));
    EXPECT_FALSE(view->findChild<QWidget*>("journeyGuestPrompt"));
    // 600 is under the 720 threshold, so the layout falls to one column and the grid widget is
    // removed, not merely narrowed.
    view->resize(600, 800);
    navtest::settle();
    EXPECT_EQ(view->columns(), 1);
    EXPECT_FALSE(view->findChild<QWidget*>("journeyCompletionGrid"));
}

TEST_F(JourneyCompletionTest, SuggestionsThatCannotBeFetchedShowTheErrorStateWithARetry) {
    auth->signIn();
    // The view lives outside the row because the opener hands back only a bare pointer. The last
    // callback resets it between rounds.
    std::unique_ptr<LearningJourneyCompletionView> view;
    const auto rows = [&] {
        return std::vector<load_error_testing::ScreenRow>{load_error_testing::ScreenRow{
            "an ending's suggested groups",
            {{"GET", "/v2/suggestion"}},
            [&]() -> QWidget* {
                // The new view is built before the assignment destroys any earlier one.
                view = ended({{"type", "single"}, {"chunks", chunksOf({"كتب"})}}, 900);
                return view.get();
            },
            [&] {
                // Installs a working reply with one group of two unlearned roots, which is what
                // the check for a suggestion widget then looks for.
                service.on("GET", "/v2/suggestion", [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{
                        {"data", QJsonArray{QJsonObject{{"name", "مجموعة"}, {"unlearned_roots", QJsonArray{"علم", "قول"}}}}}});
                });
            },
            [](QWidget* w) { return w->findChild<QWidget*>("journeySuggestion") != nullptr; },
            {"لا توجد مجموعات مقترحة حالياً"}}};
    };
    // Each round starts without the suggestions an earlier answer left with the service.
    load_error_testing::runLoadErrorRows(service, rows, [&] { learning->suggestions.clear(); }, [&] { view.reset(); });
}
