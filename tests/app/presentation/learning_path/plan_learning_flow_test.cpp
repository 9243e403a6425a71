// Today's task from the learner's plan on a real navigator against the fake service: the request
// size, the journey's five arguments, the goal sheet when no goal is stored, an empty or failed
// batch, the one-time familiar-vocabulary step, guests, and the builder route.
#include "tests/app/presentation/learning_path/path_fixture.h"

#include "app/data/services/coach.service.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/presentation/shared/journey/daily_goal.sheet.h"

#include "tests/support/shifted_clock.h"

#include <QDateTime>

using namespace path_testing;

namespace {

// Reads the platform clock, not the system's, so while a fixture lives the text carries the
// shifted day.
QString today() { return platform::Clock::current().now().toUTC().toString(Qt::ISODate); }

class PlanFlowTest : public PathTest {
protected:
    // Learned "today" and counted against today on one day: a run across midnight would change
    // the day between the two.
    testing_support::ShiftedClock clock{testing_support::middayOf(QDate(2026, 6, 17))};
    // Declared after clock because members are built in declaration order and this one takes
    // clock. Destruction runs the other way, so the scope ends before the clock it refers to.
    platform::ScopedClock scopedClock{clock};

    void SetUp() override {
        PathTest::SetUp();
        // Ignores take and answers nextRoots whole, so the tests judge the size from the request,
        // not from how many roots come back. The member is read at each request, so a test can
        // change it after SetUp.
        service.on("GET", "/v2/me/learning-paths/next-roots", [this](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"roots", nextRoots}});
        });
        // myPlans starts empty: a signed-in learner has no plan unless the test adds one.
        service.on("GET", "/v2/me/learning-paths", [this](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", myPlans}});
        });
    }
    // Replaces the rows instead of adding to them, then fetches, so the service holds the new set
    // before a session starts; learnedToday(0) clears what an earlier round left. The index keeps
    // the root names distinct. A failing ASSERT leaves only this helper, not the calling test.
    void learnedToday(int n) {
        progressRows = {};
        for (int i = 0; i < n; ++i) progressRows.append(progressRow(QStringLiteral("ج") + QString::number(i), 2, today()));
        ASSERT_TRUE(runTask(learning->fetchProgress()));
    }
    // One entry for each request, so comparing with a one-element list also checks that the roots
    // were asked for exactly once.
    QStringList takes() const {
        QStringList out;
        for (const FakeRequest& r : service.requests("GET", "/v2/me/learning-paths/next-roots")) out << r.query().queryItemValue("take");
        return out;
    }
    DailyGoalSheetContent* goalSheet() const { return find<DailyGoalSheetContent>(); }

    QJsonArray nextRoots{"كتب", "علم", "قول"};
    QJsonArray myPlans;
};

TEST(PlanSessionTake, TheGoalLessTodaysLearnedOnlyBetweenNothingAndTheGoal) {
    // Goal 10 with 4 learned leaves 6, and with 9 learned leaves 1. Once the goal is reached (10)
    // or passed (12), the difference is no longer positive and the whole goal is taken again, so
    // the size is neither zero nor negative.
    const struct {
        int goal, learned, take;
    } cases[] = {{10, 4, 6}, {10, 0, 10}, {10, 12, 10}, {10, 10, 10}, {10, 9, 1}, {5, 1, 4}};
    for (const auto& c : cases) EXPECT_EQ(planSessionTake(c.goal, c.learned), c.take) << c.goal << " " << c.learned;
}

TEST_F(PlanFlowTest, TheRequestSizeFollowsTodaysLearnedRoots) {
    paths->setDailyGoal(10);
    for (const auto& [learned, take] : {std::pair{4, "6"}, std::pair{0, "10"}, std::pair{12, "10"}}) {
        learnedToday(learned);
        // Must follow learnedToday: its own progress fetch would otherwise count towards the
        // single one expected after the journey closes. It also drops the previous round's
        // next-roots request.
        service.clearRequests();
        // Held rather than run to its end, because the task stays pending while the journey is
        // open. The test waits for the route, pops it, and only then runs the task out.
        QCoro::Task<> starting = startPlanSession();
        ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
        EXPECT_EQ(takes(), QStringList{take});
        nav().pop();
        runTask(std::move(starting));
        // Back from the journey, the progress is fetched again for the path.
        EXPECT_EQ(service.count("GET", "/v2/progress"), 1);
    }
}

TEST_F(PlanFlowTest, TheJourneyGetsExactlyItsFiveArguments) {
    paths->setDailyGoal(3);
    QCoro::Task<> starting = startPlanSession();
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    const QVariantMap args = top().argument.toMap();
    // QVariantMap keeps its keys sorted, so the expected names stand in alphabetical order.
    // Comparing the whole list also catches an extra argument.
    EXPECT_EQ(args.keys(), (QStringList{"chunks", "planSession", "rootsScope", "title", "type"}));
    EXPECT_EQ(args.value("title").toString(), "مهمة اليوم");
    EXPECT_EQ(args.value("type").toString(), "single");
    EXPECT_EQ(args.value("rootsScope").toString(), "all");
    EXPECT_EQ(args.value("planSession"), QVariant(true));
    const QVariantList chunks = args.value("chunks").toList();
    ASSERT_EQ(chunks.size(), 3);
    // Each root travels as a chunk of its own, a list of one, in the order the service sent them.
    EXPECT_EQ(chunks[0].toList(), QVariantList{"كتب"});
    EXPECT_EQ(chunks[2].toList(), QVariantList{"قول"});
    // Ties the helper to the real flow: the same roots must give the same map, so tests that build
    // a session from planJourneyArguments start from what the route receives.
    EXPECT_EQ(planJourneyArguments({"كتب", "علم", "قول"}), args);
    nav().pop();
    runTask(std::move(starting));
}

TEST_F(PlanFlowTest, WithoutAStoredGoalTheSheetAsksAndADismissalStartsNothing) {
    // With false the sheet opens only because no goal is stored; 10 is merely its preselection, as
    // the dismissal below leaves dailyGoal empty.
    QCoro::Task<> starting = startPlanSession(false);
    settle();
    ASSERT_TRUE(goalSheet());
    EXPECT_EQ(goalSheet()->selected(), 10);
    nav().pop();
    runTask(std::move(starting));
    EXPECT_TRUE(takes().isEmpty());
    EXPECT_FALSE(paths->dailyGoal());
    EXPECT_EQ(routeNames(), QStringList{"/main"});

    // Chosen: stored, and the whole choice is asked for.
    QCoro::Task<> again = startPlanSession(false);
    settle();
    ASSERT_TRUE(goalSheet());
    tap(goalSheet()->option(15));
    tap(goalSheet()->confirmButton());
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    EXPECT_EQ(paths->dailyGoal(), 15);
    // A revision of 1 shows that the confirmation counted once and the earlier dismissal not at
    // all.
    EXPECT_EQ(paths->goalRevision.peek(), 1);
    EXPECT_EQ(takes(), QStringList{"15"});
    nav().pop();
    runTask(std::move(again));

    // askGoal asks even with a goal stored, and opens at it.
    QCoro::Task<> asked = startPlanSession(true);
    settle();
    ASSERT_TRUE(goalSheet());
    EXPECT_EQ(goalSheet()->selected(), 15);
    nav().pop();
    runTask(std::move(asked));
}

TEST_F(PlanFlowTest, AnEmptyBatchCongratulatesAndOpensThePathAFailureOpensNothing) {
    paths->setDailyGoal(10);
    nextRoots = {};
    // Can be run straight to its end: no journey opens, so nothing waits for a pop.
    runTask(startPlanSession());
    EXPECT_EQ(snackMessages(), QStringList{"أتممت كل جذور رحلتك — ما شاء الله"});
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/learning-path"}));

    // Takes the path off again, so the route list after the failure shows whether that second
    // start opened anything.
    nav().pop();
    settle();
    // Registered for the same method and path, this answer takes over from the one in SetUp.
    service.on("GET", "/v2/me/learning-paths/next-roots", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "x"}}, 500);
    });
    runTask(startPlanSession());
    const QStringList messages = snackMessages();
    ASSERT_EQ(messages.size(), 1);
    // The wording of the failure is left open; what matters is that an error is not taken for a
    // finished journey.
    EXPECT_NE(messages.first(), "أتممت كل جذور رحلتك — ما شاء الله");
    EXPECT_EQ(routeNames(), QStringList{"/main"});
}

TEST_F(PlanFlowTest, AJourneyControllerLeftOffItsRouteIsRemovedBeforeTheSession) {
    paths->setDailyGoal(3);
    int made = 0;
    // lazyPut stores only the factory. The counter would show a build, so made staying 0 means the
    // leftover entry was dropped without constructing a controller first.
    platform::Registry::instance().lazyPut<LearningJourneyController>([&]() -> std::shared_ptr<LearningJourneyController> {
        ++made;
        return nullptr;
    });
    QCoro::Task<> starting = startPlanSession();
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    EXPECT_FALSE(platform::Registry::instance().isRegistered<LearningJourneyController>());
    EXPECT_EQ(made, 0);
    nav().pop();
    runTask(std::move(starting));
}

TEST_F(PlanFlowTest, AGuestLandsOnThePathWithoutLoadingPlans) {
    // No signIn here, unlike the tests below: the guest goes straight to the path and the plans
    // request is skipped.
    runTask(openPlanLearning());
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/learning-path"}));
    EXPECT_EQ(service.count("GET", "/v2/me/learning-paths"), 0);
}

TEST_F(PlanFlowTest, TheFamiliarVocabularyStepOpensOnceAcrossRestarts) {
    auth->signIn();
    // Stored before the screen opens.
    bool storedWhenOpened = false;
    QCoro::Task<> first = openPlanLearning();
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/quick-learning"; }));
    storedWhenOpened = kv->getBool(CoachSettings::familiarVocabularySeen.storageKey()).value_or(false);
    EXPECT_TRUE(storedWhenOpened);
    // This one load, answered with the empty myPlans, comes before the step: only a learner known
    // to have no plan is sent to it.
    EXPECT_EQ(service.count("GET", "/v2/me/learning-paths"), 1);
    nav().pop();
    runTask(std::move(first));
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/learning-path"}));

    // A restart: a fresh service over the same store knows no plans yet.
    nav().pop();
    settle();
    // Only the service and its repository are new. The store is the same, so the seen flag
    // survives, while the plans held in memory are gone and must be asked for again.
    platform::Registry::instance().put<LearningPathService>(std::make_shared<LearningPathService>(
        std::make_shared<LearningPathRepository>(std::static_pointer_cast<HttpHelper>(http)),
        std::static_pointer_cast<StorageProvider>(kv)));
    runTask(openPlanLearning());
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/learning-path"}));
    // The requests were not cleared, so this is a running total: one load before the restart and
    // one after it.
    EXPECT_EQ(service.count("GET", "/v2/me/learning-paths"), 2);
}

TEST_F(PlanFlowTest, ALearnerWithAPlanStartsTodaysTask) {
    auth->signIn();
    myPlans = {planJson(4, "LEARN", true)};
    paths->setDailyGoal(5);
    QCoro::Task<> opening = openPlanLearning();
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    EXPECT_EQ(takes(), QStringList{"5"});
    // The skipped step leaves its flag unset, so having a plan does not use up the one showing.
    EXPECT_FALSE(kv->contains(CoachSettings::familiarVocabularySeen.storageKey()));
    nav().pop();
    runTask(std::move(opening));
    // Plans already known: not asked again.
    service.clearRequests();
    QCoro::Task<> again = openPlanLearning();
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    EXPECT_EQ(service.count("GET", "/v2/me/learning-paths"), 0);
    nav().pop();
    runTask(std::move(again));
}

TEST_F(PlanFlowTest, TheBuilderOpensWithThePurposesWireString) {
    for (const auto& [purpose, wire] : {std::pair{LearningPathPurpose::learn, "LEARN"}, std::pair{LearningPathPurpose::review, "REVIEW"}}) {
        QCoro::Task<> opening = openPlanBuilder(purpose);
        settle();
        // Asserted, because the pop below would otherwise take some other route off the stack and
        // mislead the second round.
        ASSERT_EQ(top().name, "/learning-path/builder");
        EXPECT_EQ(top().argument.toMap(), (QVariantMap{{"purpose", wire}}));
        nav().pop();
        runTask(std::move(opening));
    }
}

}  // namespace
