// The learning-path service against the fake service: the daily goal and its revision, plans per
// purpose with the active-plan rule, default plans and their totals, stage roots loaded in
// parallel, one structure load at a time, newest answers winning, and sign-out.
#include "tests/app/data/learning_path/learning_path_fixture.h"

#include "platform/storage/key_value_container.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace app;
using namespace learning_path_testing;

namespace {

// Plan lists arrive wrapped in a "data" member, so handlers use this instead of a bare list.
FakeResponse listOf(QJsonArray items) { return FakeResponse::json(QJsonObject{{"data", items}}); }

TEST(LearningPathService, DailyGoalIsTenUntilSetAndSurvivesARestart) {
    auto s = std::make_unique<PathSession>();
    // The stored goal stays unset and just the effective one falls back to 10, which lets a caller
    // tell "never chosen" from "chose 10".
    EXPECT_FALSE(s->paths->dailyGoal());
    EXPECT_EQ(s->paths->effectiveDailyGoal(), 10);
    int runs = 0;
    int shown = 0;
    QObject context;
    // The effect reads the goal through the service, so shown can move from 10 to 25 only if a
    // change of the goal runs the effect again.
    platform::Effect effect(&context, [&] {
        ++runs;
        shown = s->paths->effectiveDailyGoal();
    });
    s->paths->setDailyGoal(25);
    EXPECT_EQ(s->paths->goalRevision.peek(), 1);
    EXPECT_EQ(s->paths->effectiveDailyGoal(), 25);
    // The second run may come later than the setter, so the test waits for it. The result of the
    // wait is not checked, and a missed run shows up as a wrong value in shown.
    FakeService::waitUntil([&] { return runs == 2; }, 500);
    EXPECT_EQ(shown, 25);
    // Not clamped: what was stored is what counts.
    s->paths->setDailyGoal(7);
    EXPECT_EQ(s->paths->goalRevision.peek(), 2);
    EXPECT_EQ(s->paths->effectiveDailyGoal(), 7);

    // A restart: the container is written to disk, closed and opened again.
    const QString folder = s->dir.path();
    platform::storage::KeyValueContainer::flushAll();
    platform::storage::KeyValueContainer::closeAllForTests();
    auto reopened = StorageProviderImpl::open(kMainStorageName, folder);
    // This service shares the repository but has never been given a goal, so the 7 it reports has
    // to come from the reopened storage.
    LearningPathService again(s->repository, reopened);
    EXPECT_EQ(again.dailyGoal(), 7);
    EXPECT_EQ(again.effectiveDailyGoal(), 7);
}

TEST(LearningPathService, MyPlansKeepTheirPurposeAndTheActivePlanIsThePrimaryOne) {
    PathSession s;
    s.signIn(7);
    // Without a purpose in the query the answer mixes both purposes. Plan 9 is first and primary
    // but is dropped because it is for review, which leaves 1 and 2. Plan 2 comes in the enrolment
    // form with isPrimary false inside and true outside, so choosing it shows that the outer flag
    // counts.
    s.service.on("GET", "/v2/me/learning-paths", [](const FakeRequest& r) {
        if (r.query().queryItemValue("purpose") == "REVIEW") return listOf({plan(9, "REVIEW")});
        return listOf({plan(9, "REVIEW", true), plan(1), QJsonObject{{"enrollmentId", 3}, {"isPrimary", true}, {"plan", plan(2)}}});
    });
    const auto active = runTask(s.paths->loadMyPlans(LearningPathPurpose::learn));
    ASSERT_TRUE(active);
    // There are two layers here: the result says whether the load worked, and the optional inside
    // it says whether there is an active plan.
    ASSERT_TRUE(*active);
    EXPECT_EQ((*active)->id, 2);
    // This reference is kept over the later loads, so the checks below rely on state() handing out
    // the same object for a purpose.
    const LearningPathState& learn = s.paths->state(LearningPathPurpose::learn);
    ASSERT_TRUE(learn.myPlans.peek());
    EXPECT_EQ(learn.myPlans.peek()->size(), 2);
    EXPECT_EQ(learn.activePlan.peek()->id, 2);
    // Loading one purpose leaves the other unset, which is different from holding an empty list.
    EXPECT_FALSE(s.paths->state(LearningPathPurpose::review).myPlans.peek());

    const auto review = runTask(s.paths->loadMyPlans(LearningPathPurpose::review));
    ASSERT_TRUE(review && *review);
    EXPECT_EQ((*review)->id, 9);  // not primary, but the first of its purpose
    EXPECT_EQ(learn.activePlan.peek()->id, 2);

    // Registering the route again replaces the earlier answer. An empty list is still a success:
    // the plans become held and empty, and the plan that was active before is let go.
    s.service.on("GET", "/v2/me/learning-paths", [](const FakeRequest&) { return listOf({}); });
    const auto none = runTask(s.paths->loadMyPlans(LearningPathPurpose::learn));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    ASSERT_TRUE(learn.myPlans.peek());
    EXPECT_TRUE(learn.myPlans.peek()->isEmpty());
    EXPECT_FALSE(learn.activePlan.peek());

    // A failure changes nothing held.
    s.service.on("GET", "/v2/me/learning-paths", [](const FakeRequest&) { return listOf({plan(1)}); });
    // Called without a purpose, the load works on learn, as the learn state checked below shows.
    runTask(s.paths->loadMyPlans());
    s.service.on("GET", "/v2/me/learning-paths", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "x"}}, 500);
    });
    EXPECT_FALSE(runTask(s.paths->loadMyPlans()));
    EXPECT_EQ(learn.activePlan.peek()->id, 1);
}

TEST(LearningPathService, DefaultPlansAreSortedAndEachTotalIsFetchedOnceOneAfterAnother) {
    PathSession s;
    // The orders are 2, 0 and 1 for plans 3, 1 and 2, so sorting gives 1, 2, 3. Plan 8 is left out
    // for its purpose.
    s.service.on("GET", "/v2/learning-paths/defaults", [](const FakeRequest&) {
        return listOf({plan(3, "LEARN", false, 2), plan(1, "LEARN", false, 0), plan(8, "REVIEW"), plan(2, "LEARN", false, 1)});
    });
    // open counts the requests not answered yet and mostOpen keeps its peak, so a peak of 1 proves
    // that no two overlapped.
    int open = 0, mostOpen = 0;
    s.service.onDeferred("GET", "/v2/learning-paths/defaults/*", [&](FakeExchange* e) {
        ++open;
        mostOpen = std::max(mostOpen, open);
        // Splitting "/v2/learning-paths/defaults/1/blocks" at the slashes gives an empty first
        // part, so the id is at index 4.
        const qint64 id = e->request().rawPath.split('/').at(4).toLongLong();
        // The short delay gives a second request time to arrive while this one is open; with an
        // immediate answer an overlap could go unnoticed. Using the exchange as the timer's
        // context drops the call if the exchange is gone.
        QTimer::singleShot(5, e, [&, e, id] {
            // The count goes down before the answer is sent, since the answer may set off the next
            // request and that would look like an overlap.
            --open;
            if (id == 2) e->respond(FakeResponse::json(QJsonObject{{"message", "x"}}, 500));
            else e->respond(FakeResponse::json(structure({}, std::nullopt, int(1000 + id))));
        });
    });
    const auto plans = runTask(s.paths->loadDefaultPlans(LearningPathPurpose::learn));
    ASSERT_TRUE(plans);
    QList<qint64> ids;
    for (const LearningPlan& p : *plans) ids << p.id;
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(s.paths->state(LearningPathPurpose::learn).defaultPlans.peek().size(), 3);
    EXPECT_EQ(mostOpen, 1);
    // The fake total is 1000 plus the id, so a total filed under the wrong plan would show. The
    // totals are read straight after the load returns, so the load has to wait for them.
    EXPECT_EQ(s.paths->planTotals.peek().value(1), 1001);
    EXPECT_EQ(s.paths->planTotals.peek().value(3), 1003);
    EXPECT_FALSE(s.paths->planTotals.peek().contains(2));  // its failure is skipped

    // The second load asks again for a total just where none is held: plans 1 and 3 are skipped
    // and plan 2, which failed, gets another try.
    s.service.clearRequests();
    runTask(s.paths->loadDefaultPlans(LearningPathPurpose::learn));
    EXPECT_EQ(s.service.count("GET", "/v2/learning-paths/defaults/1/blocks"), 0);
    EXPECT_EQ(s.service.count("GET", "/v2/learning-paths/defaults/3/blocks"), 0);
    EXPECT_EQ(s.service.count("GET", "/v2/learning-paths/defaults/2/blocks"), 1);  // not known yet: asked again
}

TEST(LearningPathService, StageRootsLoadInParallelAndRemainingFollowsTheStructure) {
    PathSession s;
    s.signIn(7);
    // Stage 41 is listed first but has position 2, so stage 40 must lead after sorting. The third
    // stage has no id, and its roots can't be asked for.
    s.service.on("GET", "/v2/me/learning-paths/5/blocks", [](const FakeRequest&) {
        return FakeResponse::json(structure({block(41, 2, 3), block(40, 1, 2), QJsonObject{{"position", 3}}}, 4));
    });
    QList<FakeExchange*> held;
    // The answers are held back here, while the structure itself is still answered by the exact
    // route above. That leaves three requests to collect: the roots of 40, the roots of 41 and the
    // remaining roots.
    s.service.onDeferred("GET", "/v2/me/learning-paths/5/*", [&](FakeExchange* e) { held.append(e); });
    // The task is kept without waiting for it, so the test can look at the state while the load is
    // halfway.
    QCoro::Task<Result<PlanResolvedStructure>> loading = s.paths->loadPlanStructure(5);
    // Both stages with ids and the remaining roots are asked for before any answer comes.
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 3; }));
    const LearningPathState& learn = s.paths->state(LearningPathPurpose::learn);
    // The structure and its total are already published while the roots are still on their way, so
    // a reader must expect stages whose roots are not there yet.
    ASSERT_TRUE(learn.activeStructure.peek());
    EXPECT_EQ(learn.activeStructure.peek()->blocks.first().id, 40);
    EXPECT_EQ(s.paths->rememberedTotal.peek(), 1642);
    // The three answers use three different shapes, and they are matched by path because parallel
    // requests may arrive in any order.
    for (FakeExchange* e : held) {
        const QByteArray p = e->request().rawPath;
        if (p.endsWith("/40/roots")) e->respond(FakeResponse::json(QJsonArray{"كتب", " علم "}));
        else if (p.endsWith("/41/roots"))
            e->respond(FakeResponse::json(QJsonObject{{"data", QJsonValue::Null}, {"roots", QJsonArray{QJsonObject{{"root", "قول"}}}}}));
        else e->respond(FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"root", QJsonObject{{"root", "سمع"}}}}}}}));
    }
    const auto loaded = runTask(std::move(loading));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(s.paths->rootsOfBlock(40), (QStringList{"كتب", "علم"}));
    EXPECT_EQ(s.paths->rootsOfBlock(41), QStringList{"قول"});
    EXPECT_EQ(learn.remainingRoots.peek(), QStringList{"سمع"});

    // The progress helpers of the learn plan.
    const QSet<QString> learned{"كتب", "علم", "قول"};
    // Both roots of stage 40 are in the learned set, which gives 2.
    EXPECT_EQ(s.paths->learnedInBlock(learn.activeStructure.peek()->blocks[0], learned), 2);
    EXPECT_EQ(s.paths->learnedInBlock(learn.activeStructure.peek()->blocks[2], learned), 0);  // no id
    // Openness is measured against the stage's effective count, not against the roots that were
    // loaded. Stage 41 has one loaded root and it is learned, yet it is still open because its
    // count is 3. Stage 40 has 2 of 2 and is passed over.
    const auto open = s.paths->firstOpenBlock(learned);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->id, 41);  // 1 of 3 learned
    // With one learned root stage 40 has 1 of 2, so the earlier stage is the open one again.
    EXPECT_EQ(s.paths->firstOpenBlock({"كتب"})->id, 40);

    // A plan without the remaining stage forgets the remaining roots; a failed stage fails the load
    // while what arrived stays.
    s.service.clearHandlers();
    s.service.on("GET", "/v2/me/learning-paths/5/blocks", [](const FakeRequest&) {
        return FakeResponse::json(structure({block(40, 1, 2), block(42, 2, 1)}));
    });
    s.service.on("GET", "/v2/me/learning-paths/5/blocks/40/roots", [](const FakeRequest&) { return FakeResponse::json(QJsonArray{"نظر"}); });
    s.service.on("GET", "/v2/me/learning-paths/5/blocks/42/roots", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "x"}}, 500);
    });
    // Stage 42 fails, so the whole load reports failure. The new structure and the fresh roots of
    // 40 are kept all the same, so a failed result doesn't mean that the state is unchanged.
    EXPECT_FALSE(runTask(s.paths->loadPlanStructure(5)));
    EXPECT_FALSE(learn.remainingRoots.peek());
    EXPECT_EQ(learn.activeStructure.peek()->blocks.size(), 2);
    EXPECT_EQ(s.paths->rootsOfBlock(40), QStringList{"نظر"});
    EXPECT_EQ(s.paths->rootsOfBlock(41), QStringList{"قول"});  // entries of stages that left stay
}

TEST(LearningPathService, TwoEnsuresAtOnceSendOneRequest) {
    PathSession s;
    s.signIn(7);
    s.service.on("GET", "/v2/me/learning-paths", [](const FakeRequest&) { return listOf({plan(5, "LEARN", true)}); });
    // The active plan has to be known first, because ensureActiveStructure takes its id from
    // there.
    runTask(s.paths->loadMyPlans());
    QList<FakeExchange*> held;
    s.service.onDeferred("GET", "/v2/me/learning-paths/5/blocks", [&](FakeExchange* e) { held.append(e); });
    // Both calls start before any answer exists, so the second one meets the first still under way
    // and has to join it or leave the work to it.
    QCoro::Task<> first = s.paths->ensureActiveStructure();
    QCoro::Task<> second = s.paths->ensureActiveStructure();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    EXPECT_TRUE(s.paths->isEnsuringStructure);
    // One exchange is answered. If the second call had sent its own request, that one would stay
    // unanswered and the count below would be two.
    held[0]->respond(FakeResponse::json(structure({})));
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(s.service.count("GET", "/v2/me/learning-paths/5/blocks"), 1);
    EXPECT_FALSE(s.paths->isEnsuringStructure);
    // Held now: nothing more is asked.
    runTask(s.paths->ensureActiveStructure());
    EXPECT_EQ(s.service.count("GET", "/v2/me/learning-paths/5/blocks"), 1);
}

TEST(LearningPathService, AnOlderOverlappingAnswerNeverOverwritesANewerOne) {
    PathSession s;
    s.signIn(7);
    QList<FakeExchange*> plans, blocks;
    s.service.onDeferred("GET", "/v2/me/learning-paths", [&](FakeExchange* e) { plans.append(e); });
    // This wildcard catches structure and stage-root requests alike, so the indexes in blocks
    // below follow the order of arrival.
    s.service.onDeferred("GET", "/v2/me/learning-paths/*", [&](FakeExchange* e) { blocks.append(e); });
    QCoro::Task<Result<std::optional<LearningPlan>>> older = s.paths->loadMyPlans();
    ASSERT_TRUE(FakeService::waitUntil([&] { return plans.size() == 1; }));
    // The wait before this line fixes the order: the first request has reached the service before
    // the second load starts, so plans[0] is surely the older one.
    QCoro::Task<Result<std::optional<LearningPlan>>> newer = s.paths->loadMyPlans();
    ASSERT_TRUE(FakeService::waitUntil([&] { return plans.size() == 2; }));
    // The answers are sent in reverse, newer before older, which is the case where a plain "last
    // answer wins" would end with plan 1.
    plans[1]->respond(listOf({plan(2, "LEARN", true)}));
    runTask(std::move(newer));
    plans[0]->respond(listOf({plan(1, "LEARN", true)}));
    const auto olderResult = runTask(std::move(older));
    // The late load still reports success to its own caller; its plan is just not put into the
    // shared state.
    ASSERT_TRUE(olderResult);
    EXPECT_EQ(s.paths->state(LearningPathPurpose::learn).activePlan.peek()->id, 2);

    // The same for structures, down to the stage roots.
    QCoro::Task<Result<PlanResolvedStructure>> a = s.paths->loadPlanStructure(1);
    ASSERT_TRUE(FakeService::waitUntil([&] { return blocks.size() == 1; }));
    QCoro::Task<Result<PlanResolvedStructure>> b = s.paths->loadPlanStructure(2);
    ASSERT_TRUE(FakeService::waitUntil([&] { return blocks.size() == 2; }));
    blocks[1]->respond(FakeResponse::json(structure({block(20, 1, 1)})));
    ASSERT_TRUE(FakeService::waitUntil([&] { return blocks.size() == 3; }));
    blocks[2]->respond(FakeResponse::json(QJsonArray{"علم"}));
    runTask(std::move(b));
    // The overtaken structure arrives last. Its load has to end without asking for the roots of
    // stage 10, because nothing here would answer such a request.
    blocks[0]->respond(FakeResponse::json(structure({block(10, 1, 1)})));
    runTask(std::move(a));
    const LearningPathState& learn = s.paths->state(LearningPathPurpose::learn);
    EXPECT_EQ(learn.activeStructure.peek()->blocks.first().id, 20);
    EXPECT_FALSE(s.paths->rootsOfBlock(10));
    EXPECT_EQ(blocks.size(), 3);  // the older structure asked for no roots
}

TEST(LearningPathService, SignOutClearsPlansAndKeepsDefaultPlans) {
    PathSession s;
    s.signIn(7);
    s.service.on("GET", "/v2/me/learning-paths", [](const FakeRequest&) { return listOf({plan(5, "LEARN", true)}); });
    s.service.on("GET", "/v2/learning-paths/defaults", [](const FakeRequest&) { return listOf({plan(1)}); });
    s.service.on("GET", "/v2/learning-paths/defaults/1/blocks", [](const FakeRequest&) { return FakeResponse::json(structure({})); });
    s.service.on("GET", "/v2/me/learning-paths/5/blocks", [](const FakeRequest&) {
        return FakeResponse::json(structure({block(40, 1, 2)}, 3));
    });
    // This covers both the roots of stage 40 and the remaining roots, so there is something in
    // each field that sign-out has to clear.
    s.service.on("GET", "/v2/me/learning-paths/5/*", [](const FakeRequest&) { return FakeResponse::json(QJsonArray{"كتب"}); });
    runTask(s.paths->loadMyPlans());
    // The fake answer holds just a learn plan, so the review list becomes held and empty. Sign-out
    // must turn it back to unset, not leave it empty.
    runTask(s.paths->loadMyPlans(LearningPathPurpose::review));
    runTask(s.paths->loadDefaultPlans(LearningPathPurpose::learn));
    ASSERT_TRUE(runTask(s.paths->loadPlanStructure(5)));
    s.paths->setDailyGoal(15);

    // Clearing here makes the last check of the test cover the sign-out alone: it must not send
    // any learning-path reload or other request to the service.
    s.service.clearRequests();
    s.signOut();
    for (LearningPathPurpose purpose : {LearningPathPurpose::learn, LearningPathPurpose::review}) {
        const LearningPathState& st = s.paths->state(purpose);
        EXPECT_FALSE(st.myPlans.peek());
        EXPECT_FALSE(st.activePlan.peek());
        EXPECT_FALSE(st.activeStructure.peek());
        EXPECT_FALSE(st.remainingRoots.peek());
        EXPECT_TRUE(st.blockRoots.peek().isEmpty());
    }
    // Default plans, their totals, the remembered total and the daily goal do not go with the
    // account's plans, so they have to outlive the sign-out.
    EXPECT_EQ(s.paths->state(LearningPathPurpose::learn).defaultPlans.peek().size(), 1);
    EXPECT_TRUE(s.paths->planTotals.peek().contains(1));
    EXPECT_EQ(s.paths->rememberedTotal.peek(), 1642);
    EXPECT_EQ(s.paths->dailyGoal(), 15);
    EXPECT_TRUE(s.service.requests().isEmpty());
}

TEST(LearningPathService, ChangesReloadOnSuccessAndKeepTheStateOnFailure) {
    PathSession s;
    s.signIn(7);
    // This list stands for what the service holds. The handlers below change it, so a later plan
    // load returns the result of the change.
    QJsonArray mine{plan(5, "LEARN", true)};
    s.service.on("GET", "/v2/me/learning-paths", [&](const FakeRequest&) { return listOf(mine); });
    runTask(s.paths->loadMyPlans());
    bool enrollingSeen = false;
    s.service.on("POST", "/v2/me/learning-paths/select", [&](const FakeRequest&) {
        // The flag is true just while the call is running, so it is read inside the handler;
        // before and after, it would be false.
        enrollingSeen = s.paths->isEnrolling.peek();
        // The select call itself answers with nothing, so getting plan 6 back proves that enroll
        // loads the plans again afterwards.
        mine = QJsonArray{plan(5), plan(6, "LEARN", true)};
        return FakeResponse::empty();
    });
    const auto enrolled = runTask(s.paths->enroll(6, LearningPathPurpose::learn));
    ASSERT_TRUE(enrolled && *enrolled);
    EXPECT_EQ((*enrolled)->id, 6);
    EXPECT_TRUE(enrollingSeen);
    EXPECT_FALSE(s.paths->isEnrolling.peek());

    s.service.on("PATCH", "/v2/me/learning-paths/5", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "x"}}, 500);
    });
    // The count is reset so that the zero below shows that a failed change does not load the plans
    // again. Plan 6 stays active.
    s.service.clearRequests();
    EXPECT_FALSE(runTask(s.paths->makePrimary(5, LearningPathPurpose::learn)));
    EXPECT_EQ(s.service.count("GET", "/v2/me/learning-paths"), 0);
    EXPECT_EQ(s.paths->state(LearningPathPurpose::learn).activePlan.peek()->id, 6);

    s.service.on("DELETE", "/v2/me/learning-paths/6", [&](const FakeRequest&) {
        // Plan 5 is left without the primary flag and becomes active anyway, as the first plan of
        // its purpose.
        mine = QJsonArray{plan(5)};
        return FakeResponse::empty();
    });
    const auto after = runTask(s.paths->removePlan(6, LearningPathPurpose::learn));
    ASSERT_TRUE(after && *after);
    EXPECT_EQ((*after)->id, 5);

    // The builder's topics: a cached index answers at once.
    s.service.on("GET", "/v2/learning-path-options/indexes/3/topics", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"id", 3}, {"name", "فهرس"}});
    });
    ASSERT_TRUE(runTask(s.paths->loadBuilderTopics(3)));
    ASSERT_TRUE(runTask(s.paths->loadBuilderTopics(3)));
    EXPECT_EQ(s.service.count("GET", "/v2/learning-path-options/indexes/3/topics"), 1);
}

}  // namespace

namespace {

TEST(LearningPathService, TheQuranWideTotalIsWarmedOnceFromADefaultPlan) {
    PathSession s;
    // Plan 3 is listed first but has order 1, and plan 2 has order 0. "First" means after sorting,
    // so the blocks of plan 2 are the ones asked for.
    s.service.on("GET", "/v2/learning-paths/defaults", [](const FakeRequest&) { return listOf({plan(3, "LEARN", false, 1), plan(2)}); });
    s.service.on("GET", "/v2/learning-paths/defaults/*", [](const FakeRequest&) {
        return FakeResponse::json(structure({}, std::nullopt, 1642));
    });
    // Nothing held: the defaults are asked for, not kept, and the first plan's total is remembered.
    runTask(s.paths->warmTotalAvailableRoots());
    EXPECT_EQ(s.paths->rememberedTotal.peek(), 1642);
    // Warming borrows the default plans and doesn't store them, so a later loadDefaultPlans still
    // has its own work to do.
    EXPECT_TRUE(s.paths->state(LearningPathPurpose::learn).defaultPlans.peek().isEmpty());
    EXPECT_EQ(s.service.count("GET", "/v2/learning-paths/defaults/2/blocks"), 1);
    // Remembered: nothing more is asked.
    s.service.clearRequests();
    runTask(s.paths->warmTotalAvailableRoots());
    EXPECT_TRUE(s.service.requests().isEmpty());
    // A failure changes nothing and throws nothing.
    PathSession other;
    other.service.on("GET", "/v2/learning-paths/defaults", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "x"}}, 500);
    });
    // Reaching the next line is part of the check, since an exception from the failed request
    // would end the test here. The total then stays unset, not zero.
    runTask(other.paths->warmTotalAvailableRoots());
    EXPECT_FALSE(other.paths->rememberedTotal.peek());
}

}  // namespace
