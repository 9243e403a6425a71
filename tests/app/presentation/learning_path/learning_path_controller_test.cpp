// The learning path controller: the progress figures of a plan (tables), loading per purpose and
// sign-in state, starting a stage or the remaining roots, joining, switching and removing plans,
// and the route's binding.
#include "tests/app/presentation/learning_path/path_fixture.h"

#include "app/presentation/learning_journey/widgets/learning_journey_scope.sheet.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.binding.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "app/presentation/shared/journey/daily_goal.sheet.h"

using namespace path_testing;

namespace {

// The effective count is set independently of any loaded roots, so a test can let the two
// disagree. A stage without an id gets 0 in its title.
PlanBlock stage(std::optional<qint64> id, qint64 effective, int position = 0) {
    PlanBlock b;
    b.id = id;
    b.effectiveRootsCount = effective;
    b.position = position;
    b.title = QStringLiteral("مرحلة ") + QString::number(id.value_or(0));
    return b;
}

// Makes n distinct roots, the prefix followed by 0 to n - 1, so that expected batches can be
// written as slices of the list.
QStringList rootsNamed(const QString& prefix, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << prefix + QString::number(i);
    return out;
}

class PathControllerTest : public PathTest {
protected:
    // Builds the controller without calling onInit(). Tests of the figures work on state they set
    // by hand, and tests of loading call onInit() or load() themselves.
    std::shared_ptr<LearningPathController> make(LearningPathPurpose purpose = LearningPathPurpose::learn) {
        return std::make_shared<LearningPathController>(paths, learning, std::static_pointer_cast<AuthService>(auth), purpose);
    }
    // Replaces the whole progress list, so roots from an earlier call are gone. The default level
    // of 2 counts as learned.
    void learned(const QStringList& roots, double level = 2) {
        QList<ProgressLevel> list;
        for (const QString& r : roots) {
            ProgressLevel p;
            p.root = r;
            p.level = level;
            list << p;
        }
        learning->progress = list;
    }
    // Puts a structure straight into the state of the learn purpose, without a request. Leaving
    // out the remaining count means that the plan has no remaining stage at all, which differs
    // from one with 0 roots.
    void hold(const QList<PlanBlock>& blocks, std::optional<qint64> remaining = std::nullopt, qint64 covered = 0,
              qint64 total = 0) {
        PlanResolvedStructure s;
        s.blocks = blocks;
        s.coveredRootsCount = covered;
        s.totalAvailableRoots = total;
        if (remaining) s.remaining = PlanRemainingBlock{*remaining};
        paths->state(LearningPathPurpose::learn).activeStructure = s;
    }
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's next
    // checks still run after a timeout.
    void waitLoaded(LearningPathController& c) {
        ASSERT_TRUE(FakeService::waitUntil([&] { return !c.isLoading(); }));
        settle();
    }
    void serve(QJsonArray mine, QJsonArray defaults = {}) {
        // Answers like the service, by purpose: a request without the parameter gets the LEARN
        // plans, and one with any value gets the REVIEW plans. The handlers copy their data, since
        // they are called after this function has returned.
        service.on("GET", "/v2/me/learning-paths", [mine](const FakeRequest& r) {
            QJsonArray kept;
            const QString purpose = r.query().queryItemValue("purpose").isEmpty() ? "LEARN" : "REVIEW";
            for (const QJsonValue& p : mine)
                if (p.toObject().value("purpose").toString() == purpose) kept.append(p);
            return FakeResponse::json(QJsonObject{{"data", kept}});
        });
        service.on("GET", "/v2/learning-paths/defaults", [defaults](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", defaults}});
        });
        service.on("GET", "/v2/learning-paths/defaults/*", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"totalAvailableRoots", 1642}});
        });
    }
    void serveStructure(qint64 planId, QJsonArray blocks, QHash<qint64, QJsonArray> roots) {
        service.on("GET", QString("/v2/me/learning-paths/%1/blocks").arg(planId), [blocks](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"totalAvailableRoots", 1642}, {"blocks", blocks}});
        });
        service.on("GET", QString("/v2/me/learning-paths/%1/blocks/*").arg(planId), [roots](const FakeRequest& r) {
            // Splitting "/v2/me/learning-paths/5/blocks/40" at the slashes gives an empty part
            // first, so the stage id 40 is at index 6. An id that is not in the table gets an
            // empty array.
            const qint64 id = r.rawPath.split('/').at(6).toLongLong();
            return FakeResponse::json(roots.value(id));
        });
    }
};

TEST_F(PathControllerTest, StageProgressIsCappedAndAZeroRootStageIsNeverDone) {
    auto c = make();
    learned(rootsNamed("أ", 10));
    const PlanBlock eight = stage(1, 8);
    const PlanBlock empty = stage(2, 0);
    const PlanBlock unloaded = stage(3, 5);
    const PlanBlock noId = stage(std::nullopt, 4);
    // Stage 1 has ten learned roots loaded but an effective count of 8, so its figure is capped at
    // 8. Stage 2 has an empty list, stage 3 has no entry at all, and the fourth stage has no id to
    // look one up by.
    paths->state(LearningPathPurpose::learn).blockRoots.insert(1, rootsNamed("أ", 10));
    paths->state(LearningPathPurpose::learn).blockRoots.insert(2, {});
    const struct {
        PlanBlock block;
        int learnedIn;
        bool done;
    } cases[] = {{eight, 8, true}, {empty, 0, false}, {unloaded, 0, false}, {noId, 0, false}};
    for (const auto& k : cases) {
        EXPECT_EQ(c->learnedInBlock(k.block), k.learnedIn) << k.block.title.toStdString();
        EXPECT_EQ(c->isBlockDone(k.block), k.done) << k.block.title.toStdString();
    }
    // The zero-root stage stays current; the service's first open stage passes over it.
    hold({eight, empty, unloaded});
    // The ASSERT stops the test before an empty optional would be dereferenced.
    ASSERT_TRUE(c->currentBlock());
    EXPECT_EQ(c->currentBlock()->id, 2);
    ASSERT_TRUE(paths->firstOpenBlock(c->learnedSet()));
    // The two lookups differ on purpose: the controller stops at stage 2, which can't be done,
    // while the service skips it and gives stage 3, whose roots are not loaded.
    EXPECT_EQ(paths->firstOpenBlock(c->learnedSet())->id, 3);
    EXPECT_FALSE(c->isPlanComplete());
    // The capped 8 of stage 1 plus 0 for each of the others, although ten roots are learned.
    EXPECT_EQ(c->planLearnedCount(), 8);
}

TEST_F(PathControllerTest, PlanFiguresTable) {
    auto c = make();
    // Sets everything the figures depend on, so no case inherits values from the one before. An
    // empty list of remaining roots is stored as no list, as if it had not been loaded.
    const auto set = [&](QList<PlanBlock> blocks, QHash<qint64, QStringList> roots, std::optional<qint64> remaining,
                         QStringList remainingRoots, qint64 covered, qint64 total, QStringList learnedRoots) {
        auto& st = paths->state(LearningPathPurpose::learn);
        // Replaces the whole table of stage roots; inserting instead would leave the entries of
        // earlier cases in it.
        st.blockRoots.assignAll(roots);
        st.remainingRoots = remainingRoots.isEmpty() ? std::nullopt : std::optional<QStringList>(remainingRoots);
        hold(blocks, remaining, covered, total);
        learned(learnedRoots);
    };
    // All stages done, no remaining stage: complete.
    set({stage(1, 2)}, {{1, {"كتب", "علم"}}}, std::nullopt, {}, 2, 1642, {"كتب", "علم"});
    EXPECT_FALSE(c->currentBlock());
    EXPECT_FALSE(c->isRemainingCurrent());
    EXPECT_TRUE(c->isPlanComplete());
    EXPECT_DOUBLE_EQ(c->coverageFraction(), 1.0);

    // A remaining stage with roots left is current; the total counts it.
    set({stage(1, 2)}, {{1, {"كتب", "علم"}}}, 3, {"قول", "سمع", "نظر"}, 2, 1642, {"كتب", "علم", "قول"});
    EXPECT_TRUE(c->isRemainingCurrent());
    EXPECT_FALSE(c->isPlanComplete());
    EXPECT_EQ(c->learnedInRemaining(), 1);
    // 2 roots in the stage plus 3 in the remaining stage.
    EXPECT_EQ(c->planRootsTotal(), 5);
    // Both roots of the stage plus one of the three remaining ones, so the coverage is 3 / 5 =
    // 0.6.
    EXPECT_EQ(c->planLearnedCount(), 3);
    EXPECT_DOUBLE_EQ(c->coverageFraction(), 0.6);

    // Nothing to cover: a coverage of 0, no division.
    set({}, {}, std::nullopt, {}, 0, 0, {"كتب"});
    EXPECT_EQ(c->planRootsTotal(), 0);
    EXPECT_DOUBLE_EQ(c->coverageFraction(), 0.0);

    // More learned than available: never below 0.
    const QStringList many = rootsNamed("ر", 1800);
    set({}, {}, std::nullopt, {}, 0, 1700, many);
    // 1700 available less 1800 learned would be -100, which is held at 0.
    EXPECT_EQ(c->quranRemainingCount(), 0);
    set({}, {}, std::nullopt, {}, 0, 1700, rootsNamed("ر", 100));
    // 1700 - 100. The plan has no stages here, so the figure counts learned roots whether or not a
    // stage contains them.
    EXPECT_EQ(c->quranRemainingCount(), 1600);

    // Familiar (0.5) counts as learned; level 1 and empty root texts do not.
    learned({"كتب"}, 0.5);
    EXPECT_TRUE(c->learnedSet().contains("كتب"));
    learned({"كتب", ""}, 1);
    EXPECT_TRUE(c->learnedSet().isEmpty());

    // Without a structure every figure is empty.
    paths->state(LearningPathPurpose::learn).activeStructure = std::nullopt;
    // These reads must cope with an absent structure. The plan does not count as complete,
    // although it has no open stage either.
    EXPECT_EQ(c->planRootsTotal(), 0);
    EXPECT_EQ(c->planLearnedCount(), 0);
    EXPECT_FALSE(c->isPlanComplete());
    EXPECT_FALSE(c->currentBlock());
}

TEST_F(PathControllerTest, LearnedCountsFollowTheProgressListEditedInPlace) {
    // Guards against counts that are remembered for too long: a result kept by the identity of the
    // list, or by its length, would be stale in at least one of the steps below.
    auto c = make();
    const PlanBlock block = stage(1, 3);
    paths->state(LearningPathPurpose::learn).blockRoots.insert(1, {"كتب", "علم", "قول"});
    learned({"كتب", "علم"});
    EXPECT_EQ(c->learnedInBlock(block), 2);
    // The same list object, edited where it is: a level dropped, then a root added, then the same
    // count again with another root.
    const struct {
        // Each edit works on the result of the one before. After the first only علم counts; the
        // second adds قول, which is in the stage; the third turns علم into سمع, which is outside
        // it. That leaves 1 root learned in the stage and 2 overall.
        std::function<void(QList<ProgressLevel>&)> edit;
        int learnedIn, learned;
    } steps[] = {
        {[](QList<ProgressLevel>& l) { l[0].level = 1; }, 1, 1},
        {[](QList<ProgressLevel>& l) {
             ProgressLevel p;
             p.root = QStringLiteral("قول");
             p.level = 2;
             l << p;
         },
         2, 2},
        {[](QList<ProgressLevel>& l) { l[1].root = QStringLiteral("سمع"); }, 1, 2},
    };
    for (const auto& step : steps) {
        // update() hands over the stored list itself, so the edit happens in place. Dereferencing
        // the optional is fine because learned() has filled it.
        learning->progress.update([&](std::optional<QList<ProgressLevel>>& list) { step.edit(*list); });
        EXPECT_EQ(c->learnedInBlock(block), step.learnedIn);
        EXPECT_EQ(c->learnedSet().size(), step.learned);
    }
}

TEST_F(PathControllerTest, RemainingRulesOfThePurposes) {
    auto learn = make();
    auto review = make(LearningPathPurpose::review);
    // A learn plan can include or exclude the remaining roots even without a structure. A review
    // plan can't include them, and can exclude them only once its structure has at least one
    // stage.
    EXPECT_TRUE(learn->canIncludeRemaining());
    EXPECT_FALSE(review->canIncludeRemaining());
    EXPECT_TRUE(learn->canExcludeRemaining());
    EXPECT_FALSE(review->canExcludeRemaining());
    PlanResolvedStructure s;
    // A structure without stages is not enough: excluding the remaining roots would leave the
    // review plan empty.
    paths->state(LearningPathPurpose::review).activeStructure = s;
    EXPECT_FALSE(review->canExcludeRemaining());
    s.blocks = {stage(1, 3)};
    paths->state(LearningPathPurpose::review).activeStructure = s;
    EXPECT_TRUE(review->canExcludeRemaining());
}

TEST_F(PathControllerTest, TheJourneyBatchIsTheFirstFifteenUnlearnedElseTheFirstFifteen) {
    auto c = make();
    const QStringList forty = rootsNamed("ج", 40);
    learned(forty.mid(0, 3));
    // The first three are learned, so the batch holds the roots at indexes 3 to 17.
    EXPECT_EQ(c->journeyBatch(forty), forty.mid(3, 15));
    learned(forty);
    // With nothing left to learn the batch starts again from the front instead of being empty.
    EXPECT_EQ(c->journeyBatch(forty), forty.mid(0, 15));
    // A list shorter than 15 is returned whole.
    EXPECT_EQ(c->journeyBatch(forty.mid(0, 4)), forty.mid(0, 4));
}

TEST_F(PathControllerTest, LoadingFollowsTheSignInAndThePlan) {
    // A guest: default plans, no plans of the user's.
    serve({planJson(5, "LEARN", true)}, {planJson(1), planJson(2)});
    auto guest = make();
    guest->onInit();
    waitLoaded(*guest);
    // The service does have a plan to offer, so a count of 0 shows that the guest's controller did
    // not ask for it.
    EXPECT_EQ(service.count("GET", "/v2/me/learning-paths"), 0);
    EXPECT_EQ(guest->defaultPlans().peek().size(), 2);
    EXPECT_EQ(service.count("GET", "/v2/progress"), 1);
    guest.reset();  // its screen is gone: it would load again on the sign-in below

    // Signed in with a plan: its structure and stage roots.
    auth->signIn();
    // Plan 5 gets a single stage, 40, with two roots. Loading takes a request for the stages and
    // then one for the roots of the stage.
    serveStructure(5, {QJsonObject{{"id", 40}, {"position", 1}, {"effectiveRootsCount", 2}}}, {{40, {"كتب", "علم"}}});
    auto c = make();
    c->onInit();
    waitLoaded(*c);
    ASSERT_TRUE(c->plan());
    EXPECT_EQ(c->plan()->id, 5);
    ASSERT_TRUE(c->structure());
    EXPECT_EQ(paths->rootsOfBlock(40), (QStringList{"كتب", "علم"}));
    EXPECT_FALSE(c->errorMessage.peek());
    // Both default plans can be joined, since the learner's plan 5 is neither of them.
    EXPECT_EQ(c->joinableDefaults().size(), 2);

    // Signed in without a plan of this purpose: the default plans for the picker.
    auto review = make(LearningPathPurpose::review);
    // Drops the requests made by the earlier controllers, so the count below belongs to the review
    // controller.
    service.clearRequests();
    review->onInit();
    waitLoaded(*review);
    EXPECT_FALSE(review->plan());
    EXPECT_EQ(service.count("GET", "/v2/learning-paths/defaults"), 1);
    EXPECT_EQ(service.requests("GET", "/v2/learning-paths/defaults").first().query().queryItemValue("purpose"), "REVIEW");

    // A failure is the screen's message, and the busy flag ends.
    service.on("GET", "/v2/me/learning-paths", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "x"}}, 500);
    });
    // Runs a second load on the same controller, now that its list request answers with 500.
    runTask(c->load());
    EXPECT_TRUE(c->errorMessage.peek());
    EXPECT_FALSE(c->isLoading());
}

TEST_F(PathControllerTest, StartingAStageOpensAJourneyOverItsBatchAndRefreshesAfter) {
    auth->signIn();
    const QStringList forty = rootsNamed("ج", 40);
    paths->state(LearningPathPurpose::learn).blockRoots.insert(7, forty);
    learned({});
    auto c = make();
    // The task finishes only after the journey is closed. The test therefore keeps it, acts as the
    // learner while it is suspended, and runs it to its end after the pop.
    QCoro::Task<> starting = c->startBlock(stage(7, 40));
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    EXPECT_EQ(top().argument.toMap().value("title").toString(), "مرحلة 7");
    const QVariantList chunks = top().argument.toMap().value("chunks").toList();
    // One chunk per root, and 15 of the 40 roots.
    ASSERT_EQ(chunks.size(), 15);
    EXPECT_EQ(chunks.first().toList(), QVariantList{"ج0"});
    // Cleared while the journey is still open, so the one progress request counted below is the
    // refresh that follows its closing.
    service.clearRequests();
    nav().pop();
    runTask(std::move(starting));
    EXPECT_EQ(service.count("GET", "/v2/progress"), 1);

    // Every root learned: the first 15, through the scope question.
    progressRows = {};
    for (const QString& r : forty) progressRows.append(progressRow(r, 3));
    // The level 3 rows have to be loaded before the stage is started again, because the controller
    // decides on the learned set it finds at that moment.
    ASSERT_TRUE(runTask(learning->fetchProgress()));
    QCoro::Task<> again = c->startBlock(stage(7, 40));
    // With every root learned a sheet asks for the scope first, and the journey opens after a
    // choice has been made.
    ASSERT_TRUE(FakeService::waitUntil([&] { return find<LearningJourneyScopeSheetContent>() != nullptr; }));
    settle();
    tap(find<QWidget>("scopeReviewAllTile"));
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    const QVariantList all = top().argument.toMap().value("chunks").toList();
    ASSERT_EQ(all.size(), 15);
    EXPECT_EQ(all.first().toList(), QVariantList{"ج0"});
    nav().pop();
    runTask(std::move(again));

    // Nothing loaded, or no id: a message, or nothing at all.
    runTask(c->startBlock(stage(8, 3)));
    // Stage 8 has an id but no roots loaded, which the learner is told. A stage without an id is
    // ignored silently. The checks that follow rely on snackMessages() dropping the messages it
    // has returned.
    EXPECT_EQ(snackMessages(), QStringList{"لا توجد جذور في هذه المرحلة"});
    runTask(c->startBlock(stage(std::nullopt, 3)));
    EXPECT_TRUE(snackMessages().isEmpty());
    runTask(c->startRemaining());
    EXPECT_EQ(snackMessages(), QStringList{"لا توجد جذور متبقية"});

    // Now there are remaining roots and none of them is learned, so the journey opens without the
    // scope question.
    paths->state(LearningPathPurpose::learn).remainingRoots = QStringList{"ملك", "نصر"};
    learned({});
    QCoro::Task<> rest = c->startRemaining();
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    EXPECT_EQ(top().argument.toMap().value("title").toString(), "الجذور المتبقية");
    nav().pop();
    runTask(std::move(rest));
}

TEST_F(PathControllerTest, AReviewStageStartsARevisionSession) {
    auto c = make(LearningPathPurpose::review);
    paths->state(LearningPathPurpose::review).blockRoots.insert(7, {"كتب"});
    // The revision round asks its goal first (none is stored): proof that it started.
    QCoro::Task<> starting = c->startBlock(stage(7, 1));
    settle();
    EXPECT_TRUE(find<DailyGoalSheetContent>());
    // Closes the goal sheet without an answer, which lets the suspended task end.
    nav().pop();
    runTask(std::move(starting));
    // No remaining roots are loaded for this purpose, yet the session starts. For a learn plan the
    // same call ends with a message.
    QCoro::Task<> rest = c->startRemaining();
    settle();
    EXPECT_TRUE(find<DailyGoalSheetContent>());
    nav().pop();
    runTask(std::move(rest));
    EXPECT_NE(top().name, "/learning-journey");
}

TEST_F(PathControllerTest, AGuestWhoJoinsIsSentToSignIn) {
    auto c = make();
    // Nobody has signed in, so joining fails before the plan is looked at; an empty one will do.
    EXPECT_FALSE(runTask(c->enroll(LearningPlan{})));
    EXPECT_EQ(snackMessages(), QStringList{"سجّل الدخول أولاً لتنضمّ إلى رحلة"});
    EXPECT_EQ(top().name, "/auth");
    // The guest is sent away before anything is posted.
    EXPECT_EQ(service.count("POST", "/v2/me/learning-paths/select"), 0);
}

TEST_F(PathControllerTest, SigningInFromTheJoinButtonBringsTheLearnersPlansAndSigningOutTheDefaults) {
    serve({planJson(5, "LEARN", true)}, {planJson(1), planJson(2)});
    serveStructure(5, {QJsonObject{{"id", 40}, {"position", 1}, {"effectiveRootsCount", 2}}}, {{40, {"كتب", "علم"}}});
    auto c = make();
    c->onInit();
    waitLoaded(*c);
    EXPECT_FALSE(c->plan());
    // Returns false at once and does not wait for the sign-in, so the join is not carried out
    // later either.
    EXPECT_FALSE(runTask(c->enroll(LearningPlan{})));
    EXPECT_EQ(top().name, "/auth");

    // Back from the sign-in screen: the same controller shows the learner's own plan.
    auth->signIn();
    // No load() is called here: the controller reacts to the sign-in itself. The plan and its
    // structure come from separate requests, so the wait covers both.
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->plan().has_value() && c->structure().has_value(); }));
    waitLoaded(*c);
    EXPECT_EQ(c->plan()->id, 5);
    EXPECT_EQ(c->myPlans().size(), 1);

    auth->signOut();
    // Signing out makes the controller load again as a guest, which drops the learner's plans and
    // keeps the defaults.
    waitLoaded(*c);
    EXPECT_FALSE(c->plan());
    EXPECT_TRUE(c->myPlans().isEmpty());
    EXPECT_EQ(c->defaultPlans().peek().size(), 2);
}

TEST_F(PathControllerTest, JoiningSwitchingAndRemovingPlans) {
    auth->signIn();
    // The handlers hold this list by reference, so changing it changes what the service answers
    // next. It plays the part of the server's stored plans.
    QJsonArray mine;
    service.on("GET", "/v2/me/learning-paths", [&](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", mine}}); });
    service.on("GET", "/v2/learning-paths/defaults", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{planJson(1), planJson(2)}}});
    });
    service.on("GET", "/v2/learning-paths/defaults/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}); });
    for (int id : {1, 2}) serveStructure(id, {}, {});
    // Stores the chosen plan as the primary one, so the controller sees the join when it asks for
    // the list again. JSON numbers arrive as double, hence the cast.
    service.on("POST", "/v2/me/learning-paths/select", [&](const FakeRequest& r) {
        const qint64 id = qint64(r.jsonObject().value("learningPathId").toDouble());
        mine.append(planJson(id, "LEARN", true));
        return FakeResponse::empty();
    });
    auto c = make();
    runTask(c->preparePlansSheet());
    EXPECT_EQ(c->defaultPlans().peek().size(), 2);
    service.clearRequests();
    // A second call finds the default plans already loaded and sends no request for them.
    runTask(c->preparePlansSheet());
    EXPECT_EQ(service.count("GET", "/v2/learning-paths/defaults"), 0);

    LearningPlan one;
    one.id = 1;
    EXPECT_TRUE(runTask(c->enroll(one)));
    // enroll() may return before the stages have arrived, so the structure is waited for.
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->structure().has_value(); }));
    EXPECT_EQ(c->plan()->id, 1);
    // Plan 1 is joined now and drops out of the two defaults, which leaves plan 2.
    EXPECT_EQ(c->joinableDefaults().size(), 1);

    // Switching makes the other plan primary and loads its stages.
    mine = {planJson(1), planJson(2, "LEARN", true)};
    service.on("PATCH", "/v2/me/learning-paths/2", [](const FakeRequest&) { return FakeResponse::empty(); });
    LearningPlan two;
    two.id = 2;
    service.clearRequests();
    runTask(c->switchToPlan(two));
    EXPECT_EQ(c->plan()->id, 2);
    // Counts exactly one request for the stages, so a switch that loads them twice fails too.
    EXPECT_EQ(service.count("GET", "/v2/me/learning-paths/2/blocks"), 1);
    EXPECT_FALSE(c->isLoading());
    service.clearRequests();
    runTask(c->switchToPlan(two));  // already the active one
    // Choosing the active plan again must not cause a request of any kind.
    EXPECT_TRUE(service.requests().isEmpty());

    // Removing the active plan loads the one that remains.
    service.on("DELETE", "/v2/me/learning-paths/2", [&](const FakeRequest&) {
        // The server removes plan 2 and makes plan 1 the primary one, which the controller can
        // learn only by reading the list again.
        mine = {planJson(1, "LEARN", true)};
        return FakeResponse::empty();
    });
    runTask(c->removePlan(two));
    EXPECT_EQ(c->plan()->id, 1);
    EXPECT_EQ(service.count("GET", "/v2/me/learning-paths/1/blocks"), 1);

    // Removing the last one clears the stages and falls back to the default plans.
    service.on("DELETE", "/v2/me/learning-paths/1", [&](const FakeRequest&) {
        mine = {};
        return FakeResponse::empty();
    });
    service.clearRequests();
    // The order of the steps matters to the learner: with no plan left, the old stages must go
    // too, or the screen would show stages of a removed plan beside the defaults.
    runTask(c->removePlan(one));
    EXPECT_FALSE(c->plan());
    EXPECT_FALSE(c->structure());
    EXPECT_EQ(service.count("GET", "/v2/learning-paths/defaults"), 1);

    // A failed removal keeps everything and says why.
    mine = {planJson(1, "LEARN", true)};
    // Brings plan 1 back into the client's state, so there is something to keep when the removal
    // fails.
    runTask(paths->loadMyPlans());
    service.on("DELETE", "/v2/me/learning-paths/1", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "x"}}, 500);
    });
    runTask(c->removePlan(one));
    EXPECT_EQ(snackMessages().size(), 1);
    EXPECT_EQ(c->plan()->id, 1);
}

TEST_F(PathControllerTest, TheRouteReadsItsPurposeInAnyCase) {
    // The value is compared without regard to case, and an unknown or absent one falls back to
    // learn. The last row shows that a bare string is not read as a purpose: it has to be in the
    // map under its key.
    const struct {
        QVariant argument;
        LearningPathPurpose purpose;
    } cases[] = {
        {QVariantMap{{"purpose", "review"}}, LearningPathPurpose::review},
        {QVariantMap{{"purpose", "REVIEW"}}, LearningPathPurpose::review},
        {QVariantMap{{"purpose", "learn"}}, LearningPathPurpose::learn},
        {QVariantMap{{"purpose", "other"}}, LearningPathPurpose::learn},
        {QVariantMap{}, LearningPathPurpose::learn},
        {QVariant(), LearningPathPurpose::learn},
        {QVariant("REVIEW"), LearningPathPurpose::learn},
    };
    for (const auto& k : cases) EXPECT_EQ(learningPathPurposeOf(k.argument), k.purpose);

    // Through the real route: the page makes the controller of that purpose and shows the path.
    serve({});
    QList<platform::Page> pages{navtest::page("/main"), learningPathPage()};
    // The routes are replaced by a start page and the real page, so the push below runs the page's
    // own binding.
    nav().setRoutes(pages);
    nav().push("/learning-path", QVariantMap{{"purpose", "Review"}});
    settle();
    // Nothing in the test creates this controller; finding it in the registry shows that opening
    // the route did.
    auto* controller = platform::Registry::instance().tryFind<LearningPathController>();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->purpose, LearningPathPurpose::review);
    auto* screen = find<LearningPathScreen>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->controller(), controller);
    EXPECT_EQ(screen->title(), QStringLiteral("خطة مراجعتي"));
    nav().pop();
    settle();
    // Closing the route takes the controller out of the registry, so the pointers taken above must
    // not be used from here on.
    EXPECT_FALSE(platform::Registry::instance().isRegistered<LearningPathController>());
}

}  // namespace
