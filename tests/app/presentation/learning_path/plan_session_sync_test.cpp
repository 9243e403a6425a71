// A running plan session over the shipped data: a goal change refills it and names the count,
// the completion's next round restarts the same journey, and an ended session stays as it is.
#include "tests/app/presentation/learning_journey/journey_fixture.h"

#include "app/data/repositories/learning_path.repository.h"
#include "app/data/services/learning_path.service.h"
#include "app/presentation/learning_path/learning_path.open.h"

using namespace journey_testing;

namespace {

const QStringList kTen{"كتب", "علم", "قول", "سمع", "نظر", "خلق", "عمل", "أمن", "كفر", "رحم"};

class PlanSessionSyncTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        if (IsSkipped()) return;
        paths = std::make_shared<LearningPathService>(std::make_shared<LearningPathRepository>(learningHttp),
                                                      std::static_pointer_cast<StorageProvider>(kv));
        platform::Registry::instance().put<LearningPathService>(paths);
        service.on("GET", "/v2/me/learning-paths/next-roots", [this](const FakeRequest& r) {
            const int take = r.query().queryItemValue("take").toInt();
            QJsonArray roots;
            for (int i = 0; i < std::min<int>(take, int(pool.size())); ++i) roots.append(pool[i]);
            return FakeResponse::json(QJsonObject{{"roots", roots}});
        });
    }
    void TearDown() override {
        platform::Registry::instance().remove<LearningPathService>({}, true);
        JourneyTest::TearDown();
    }
    // The running session, registered as the route's binding registers it: the registry runs its
    // onInit, once. (Started by hand and then registered, it would load a second time behind the
    // test's back, and the cards would drop to the first one while the test reads them.)
    std::shared_ptr<LearningJourneyController> planSession(const QStringList& roots) {
        auto c = std::make_shared<LearningJourneyController>(searchService, learning, planJourneyArguments(roots));
        made << c;
        platform::Registry::instance().put<LearningJourneyController>(c, {}, false);
        waitLoaded(*c);
        // The first chunk ends the start; the plan's other roots may come a few turns later.
        // As long as the first chunk may take on a busy machine: each root reads the shipped data again.
        EXPECT_TRUE(FakeService::waitUntil([&] { return c->loadedChunks.peek().size() == roots.size() && !c->isLoading.peek(); }, 20000))
            << "the plan's roots never all loaded: " << loadedRoots(*c).join(u' ').toStdString()
            << (c->isLoading.peek() ? " (still loading)" : "") << " " << c->errorMessage.peek().value_or(QString()).toStdString();
        EXPECT_EQ(c->loadGeneration.peek(), 1) << "the session's cards were loaded more than once";
        return c;
    }
    QStringList loadedRoots(const LearningJourneyController& c) const {
        QStringList out;
        for (const auto& card : c.loadedChunks.peek()) out << *card.first().root;
        return out;
    }
    int nextRootRequests() const { return service.count("GET", "/v2/me/learning-paths/next-roots"); }

    std::shared_ptr<LearningPathService> paths;
    QStringList pool = QStringList{"رحم", "ملك", "نصر"} + kTen;
};

TEST_F(PlanSessionSyncTest, AGoalChangeRefillsTheRunningSessionAndNamesTheCount) {
    auto c = planSession(kTen.mid(0, 10));
    ASSERT_TRUE(c->planSession.peek());
    ASSERT_EQ(c->loadedChunks.peek().size(), 10);
    paths->setDailyGoal(12);
    runTask(syncActiveSessionWithGoal());
    // Read at once: the bar lasts two seconds of real time, the refill may take longer on a busy machine.
    EXPECT_EQ(snackMessages(), QStringList{"حُدِّثت مهمة اليوم وفق هدفك الجديد: 12 جذرًا"});
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->loadedChunks.peek().size() == 12 && !c->isLoading.peek(); }));
    EXPECT_EQ(loadedRoots(*c).first(), "رحم");
    EXPECT_EQ(service.requests("GET", "/v2/me/learning-paths/next-roots").last().query().queryItemValue("take"), "12");

    // The same goal as the cards held: nothing is asked.
    runTask(syncActiveSessionWithGoal());
    EXPECT_EQ(nextRootRequests(), 1);
    // The service sends fewer than asked: the snack bar names what came.
    pool = QStringList{"ملك", "نصر", "رحم"};
    paths->setDailyGoal(15);
    runTask(syncActiveSessionWithGoal());
    EXPECT_EQ(snackMessages(), QStringList{"حُدِّثت مهمة اليوم وفق هدفك الجديد: 3 جذور"});
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->loadedChunks.peek().size() == 3 && !c->isLoading.peek(); }));
}

TEST_F(PlanSessionSyncTest, AnEndedOrOtherJourneyOrAFailureChangesNothing) {
    auto c = planSession(kTen.mid(0, 4));
    c->isEnded = true;
    paths->setDailyGoal(10);
    runTask(syncActiveSessionWithGoal());
    EXPECT_EQ(nextRootRequests(), 0);
    EXPECT_EQ(c->loadedChunks.peek().size(), 4);

    c->isEnded = false;
    c->planSession = false;
    runTask(syncActiveSessionWithGoal());
    EXPECT_EQ(nextRootRequests(), 0);

    c->planSession = true;
    service.on("GET", "/v2/me/learning-paths/next-roots", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "x"}}, 500);
    });
    runTask(syncActiveSessionWithGoal());
    EXPECT_EQ(nextRootRequests(), 1);
    EXPECT_EQ(c->loadedChunks.peek().size(), 4);
    EXPECT_TRUE(snackMessages().isEmpty());
}

TEST_F(PlanSessionSyncTest, TheNextRoundRestartsTheSameJourneyWithAWholeGoal) {
    auto c = planSession(kTen.mid(0, 3));
    // No goal stored: ten roots.
    runTask(replacePlanSessionWithNextBatch());
    EXPECT_EQ(service.requests("GET", "/v2/me/learning-paths/next-roots").last().query().queryItemValue("take"), "10");
    EXPECT_EQ(c->loadedChunks.peek().size(), 10);
    EXPECT_EQ(loadedRoots(*c).first(), "رحم");
    EXPECT_EQ(platform::Registry::instance().find<LearningJourneyController>(), c.get());

    // Today's learned roots are not subtracted here.
    auth->signIn();
    setProgress({{"كتب", 3}});
    paths->setDailyGoal(5);
    runTask(replacePlanSessionWithNextBatch());
    EXPECT_EQ(service.requests("GET", "/v2/me/learning-paths/next-roots").last().query().queryItemValue("take"), "5");
}

TEST_F(PlanSessionSyncTest, TheNextRoundOpensNothingOnceItsJourneyClosedMeanwhile) {
    auto c = planSession(kTen.mid(0, 3));
    testing_support::FakeExchange* pending = nullptr;
    service.onDeferred("GET", "/v2/me/learning-paths/next-roots", [&](testing_support::FakeExchange* x) { pending = x; });
    const qsizetype pages = nav->nav().stack().size();
    QCoro::Task<> next = replacePlanSessionWithNextBatch();
    ASSERT_TRUE(FakeService::waitUntil([&] { return pending != nullptr; }, 20000)) << "the next round was never asked";
    // The learner leaves the journey while the next round is on its way.
    platform::Registry::instance().remove<LearningJourneyController>({}, true);
    ASSERT_TRUE(c->isClosed());
    pending->respond(FakeResponse::json(QJsonObject{{"roots", QJsonArray::fromStringList(kTen)}}));
    runTask(std::move(next));
    navtest::settle();
    EXPECT_EQ(c->loadedChunks.peek().size(), 3);
    EXPECT_EQ(nav->nav().stack().size(), pages);
    EXPECT_FALSE(platform::Registry::instance().isMade<LearningJourneyController>());
}

TEST_F(PlanSessionSyncTest, AnOlderGoalSyncNeverRestartsTheSessionOverANewerOne) {
    auto c = planSession(kTen.mid(0, 4));
    QList<testing_support::FakeExchange*> pending;
    service.onDeferred("GET", "/v2/me/learning-paths/next-roots", [&](testing_support::FakeExchange* x) { pending << x; });
    const auto answer = [](int take) {
        return FakeResponse::json(QJsonObject{{"roots", QJsonArray::fromStringList(kTen.mid(0, take))}});
    };
    paths->setDailyGoal(8);
    QCoro::Task<> older = syncActiveSessionWithGoal();
    ASSERT_TRUE(FakeService::waitUntil([&] { return pending.size() == 1; }));
    paths->setDailyGoal(6);
    QCoro::Task<> newer = syncActiveSessionWithGoal();
    ASSERT_TRUE(FakeService::waitUntil([&] { return pending.size() == 2; }));
    // The newer answer comes first, the older one after it.
    pending[1]->respond(answer(6));
    runTask(std::move(newer));
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->loadedChunks.peek().size() == 6 && !c->isLoading.peek(); }));
    pending[0]->respond(answer(8));
    runTask(std::move(older));
    FakeService::waitUntil([&] { return c->loadedChunks.peek().size() != 6; }, 500);
    EXPECT_EQ(c->loadedChunks.peek().size(), 6);
}

}  // namespace
