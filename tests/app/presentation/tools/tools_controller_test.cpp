#include "app/presentation/tools/controllers/tools.controller.h"

#include "app/presentation/tools/screens/tools_section.screen.h"
#include "app/infrastructure/errors/message.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/tools/tools_fixture.h"

namespace tools_testing {
namespace {

class ToolsControllerTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        service.on("GET", "/v2/groups/with-stats", [this](const FakeRequest&) {
            if (groupsStatus != 200) return FakeResponse::json(QJsonObject{{"message", "down"}}, groupsStatus);
            return FakeResponse::json(groupRows);
        });
    }
    void TearDown() override {
        if (controller) controller->closeNow();
        controller.reset();
        while (ToolsController::mountedBoards() > 0) ToolsController::boardUnmounted();
        ToolsTest::TearDown();
    }
    ToolsController& make() {
        controller = std::make_shared<ToolsController>(groups, std::static_pointer_cast<AuthService>(auth));
        controller->onInit();
        navtest::settle();
        return *controller;
    }
    void waitIdle() {
        EXPECT_TRUE(FakeService::waitUntil([&] { return !controller->isLoadingGroups.peek(); }));
        navtest::settle();
    }
    int groupFetches() const { return service.count("GET", "/v2/groups/with-stats"); }

    QJsonArray groupRows{group(1, 77, true), group(2, std::nullopt), group(3, 77, false), group(4, 12, true)};
    int groupsStatus = 200;
    std::shared_ptr<ToolsController> controller;
};

TEST_F(ToolsControllerTest, SignedInFetchesGroupsAndDerivesTheUsersOnes) {
    auth->signIn(77);
    ToolsController& c = make();
    waitIdle();
    ASSERT_EQ(c.groups.peek().size(), 4);
    QList<qint64> ids;
    for (const GroupModel& g : c.userGroups()) ids << *g.id;
    EXPECT_EQ(ids, (QList<qint64>{1, 3}));
    EXPECT_EQ(c.userTargetGroupsCount(), 1);
    EXPECT_TRUE(c.lastGroupsFetchAt().has_value());
}

TEST_F(ToolsControllerTest, SignedOutFetchesNothingAndUserGroupsAreTheOnesWithoutAUser) {
    ToolsController& c = make();
    navtest::settle();
    EXPECT_EQ(groupFetches(), 0);
    EXPECT_FALSE(c.isLoadingGroups.peek());
    c.groups.assignAll({GroupModel::fromJson(group(1, 77)), GroupModel::fromJson(group(2, std::nullopt))});
    ASSERT_EQ(c.userGroups().size(), 1);
    EXPECT_EQ(*c.userGroups().first().id, 2);
}

TEST_F(ToolsControllerTest, SigningInFetchesAndSigningOutClearsWhatWasFetched) {
    withCompetitions();
    service.on("GET", "/v2/competitions", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"name", " مسابقة "}, {"topics", QJsonArray{QJsonObject{{"id", 1}}}}}}});
    });
    ToolsController& c = make();
    auth->signIn(77);
    waitIdle();
    EXPECT_TRUE(FakeService::waitUntil([&] { return c.competition.peek().has_value(); }));
    ASSERT_EQ(c.groups.peek().size(), 4);
    EXPECT_EQ(c.competition.peek()->name, QStringLiteral("مسابقة"));
    auth->signOut();
    navtest::settle();
    EXPECT_TRUE(c.groups.peek().isEmpty());
    EXPECT_FALSE(c.lastGroupsFetchAt().has_value());
    EXPECT_FALSE(c.competition.peek().has_value());
    EXPECT_FALSE(c.isLoadingGroups.peek());
}

TEST_F(ToolsControllerTest, AnAnswerForTheUserWhoLeftIsDropped) {
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/v2/groups/with-stats", [&](FakeExchange* e) { held << e; });
    auth->signIn(77);
    ToolsController& c = make();
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    auth->signOut();
    navtest::settle();
    held[0]->respond(FakeResponse::json(groupRows));
    FakeService::waitUntil([&] { return !c.groups.peek().isEmpty(); }, 300);
    EXPECT_TRUE(c.groups.peek().isEmpty());
    EXPECT_FALSE(c.isLoadingGroups.peek());
}

TEST_F(ToolsControllerTest, OverlappingFetchesKeepTheNewestListAndStayLoadingUntilItEnds) {
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/v2/groups/with-stats", [&](FakeExchange* e) { held << e; });
    auth->signIn(77);
    ToolsController& c = make();  // the first fetch
    c.fetchGroups();               // the second
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
    held[1]->respond(FakeResponse::json(QJsonArray{group(9, 77)}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return c.groups.peek().size() == 1; }));
    EXPECT_FALSE(c.isLoadingGroups.peek());
    // The older one ends last: its list is not taken.
    held[0]->respond(FakeResponse::json(groupRows));
    FakeService::waitUntil([&] { return c.groups.peek().size() != 1; }, 300);
    ASSERT_EQ(c.groups.peek().size(), 1);
    EXPECT_EQ(*c.groups.peek().first().id, 9);

    // The newer one still running keeps the flag up after the older one ends.
    held.clear();
    c.fetchGroups();
    c.fetchGroups();
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
    held[0]->respond(FakeResponse::json(groupRows));
    FakeService::waitUntil([&] { return c.groups.peek().size() != 1; }, 300);
    EXPECT_TRUE(c.isLoadingGroups.peek());
    held[1]->respond(FakeResponse::json(QJsonArray{}));
    waitIdle();
    EXPECT_TRUE(c.groups.peek().isEmpty());
}

TEST_F(ToolsControllerTest, AFailedFetchShowsItsMessageEmptiesTheGroupsAndForgetsTheTime) {
    auth->signIn(77);
    ToolsController& c = make();
    waitIdle();
    ASSERT_FALSE(c.groups.peek().isEmpty());
    snackMessages();
    groupsStatus = 500;
    runTask(c.fetchGroups());
    EXPECT_TRUE(c.groups.peek().isEmpty());
    EXPECT_FALSE(c.lastGroupsFetchAt().has_value());
    const Result<QList<GroupModel>> failed = runTask(groups->fetchGroups());
    ASSERT_FALSE(failed);
    EXPECT_EQ(snackMessages(), QStringList{FailureMessage::userMessage(failed.error())});
}

TEST_F(ToolsControllerTest, RefreshIfStaleWaitsAMinuteAfterASuccessAndNoneAfterAFailure) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auth->signIn(77);
    ToolsController& c = make();
    waitIdle();
    ASSERT_EQ(groupFetches(), 1);
    struct Step {
        qint64 advanceMs;
        int fetches;
    };
    for (const Step& s : {Step{59'000, 1}, Step{999, 1}, Step{1, 2}}) {
        clock.advance(s.advanceMs);
        runTask(c.refreshGroupsIfStale());
        EXPECT_EQ(groupFetches(), s.fetches) << "after " << s.advanceMs;
    }
    groupsStatus = 500;
    clock.advance(60'000);
    runTask(c.refreshGroupsIfStale());
    ASSERT_EQ(groupFetches(), 3);
    snackMessages();
    runTask(c.refreshGroupsIfStale());
    EXPECT_EQ(groupFetches(), 4);  // at once after a failure
    snackMessages();
}

TEST_F(ToolsControllerTest, RefreshIfStaleDoesNothingWhileAFetchRuns) {
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/v2/groups/with-stats", [&](FakeExchange* e) { held << e; });
    auth->signIn(77);
    ToolsController& c = make();
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    ASSERT_TRUE(c.isLoadingGroups.peek());
    c.refreshGroupsIfStale();
    FakeService::waitUntil([&] { return held.size() > 1; }, 300);
    EXPECT_EQ(held.size(), 1);
    held[0]->respond(FakeResponse::json(groupRows));
    waitIdle();
}

TEST_F(ToolsControllerTest, ACompetitionWithoutTopicsOrAFailedOneLeavesNone) {
    withCompetitions();
    struct Case {
        const char* name;
        FakeResponse reply;
        bool loaded;
    };
    const QJsonObject withTopic{{"name", "c"}, {"topics", QJsonArray{QString("x"), QJsonObject{{"id", 3}, {"roots", QJsonArray{" ع ل م ", "", QJsonValue()}}}}}};
    const QList<Case> cases{
        {"with a topic", FakeResponse::json(QJsonObject{{"data", withTopic}}), true},
        {"no topics", FakeResponse::json(QJsonObject{{"data", QJsonObject{{"name", "c"}, {"topics", "none"}}}}), false},
        {"server error", FakeResponse::json(QJsonObject{{"message", "down"}}, 500), false},
        {"an id of the wrong type", FakeResponse::json(QJsonObject{{"id", "7"}, {"topics", QJsonArray{QJsonObject{{"id", 1}}}}}), false},
        {"not an object", FakeResponse::json(QJsonArray{}), false},
    };
    ToolsController& c = make();
    for (const Case& k : cases) {
        c.competition = CompetitionModel{QStringLiteral("old"), {CompetitionTopic{}}};
        service.on("GET", "/v2/competitions", [reply = k.reply](const FakeRequest&) { return reply; });
        runTask(c.loadCompetition());
        EXPECT_EQ(c.competition.peek().has_value(), k.loaded) << k.name;
    }
    runTask(c.loadCompetition());
    service.on("GET", "/v2/competitions", [&](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", withTopic}}); });
    runTask(c.loadCompetition());
    ASSERT_TRUE(c.competition.peek().has_value());
    ASSERT_EQ(c.competition.peek()->topics.size(), 1);
    EXPECT_EQ(c.competition.peek()->topics[0].roots, QStringList{QStringLiteral("ع ل م")});
    EXPECT_NO_THROW(snackMessages());
}

TEST_F(ToolsControllerTest, OpenSectionPushesItsPageUnlessABoardIsOnScreenUnderMain) {
    auth->signIn(77);
    ToolsController& c = make();
    waitIdle();
    c.openSection(ToolsSection::learning);
    navtest::settle();
    EXPECT_EQ(c.currentSection.peek(), ToolsSection::learning);
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/tools/learning"}));
    ASSERT_TRUE(root->findChild<QWidget*>(toolsSectionPageName(ToolsSection::learning)));
    root->nav().pop();
    navtest::settle();

    ToolsController::boardMounted();
    c.openSection(ToolsSection::challenges);
    navtest::settle();
    EXPECT_EQ(c.currentSection.peek(), ToolsSection::challenges);
    EXPECT_EQ(pageNames(), QStringList{"/main"});  // the board switches

    // A page above "/main" hides the board: the section comes as a page, every time.
    navtest::resultOf(root->nav().push("/other"));
    navtest::settle();
    c.openSection(ToolsSection::progress);
    c.openSection(ToolsSection::progress);
    navtest::settle();
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/other", "/tools/progress", "/tools/progress"}));
}

TEST_F(ToolsControllerTest, ChallengesReportTheGamesHubOnlyWhenSignedIn) {
    ToolsController& c = make();
    c.openSection(ToolsSection::challenges);
    navtest::settle();
    FakeService::waitUntil([&] { return !eventsNamed("screen_view").isEmpty(); }, 300);
    EXPECT_TRUE(eventsNamed("screen_view").isEmpty());
    EXPECT_EQ(c.currentSection.peek(), ToolsSection::challenges);

    auth->signIn(77);
    waitIdle();
    c.openSection(ToolsSection::learning);
    c.openSection(ToolsSection::challenges);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("screen_view").isEmpty(); }));
    FakeService::waitUntil([&] { return eventsNamed("screen_view").size() > 1; }, 300);
    ASSERT_EQ(eventsNamed("screen_view").size(), 1);
    EXPECT_EQ(eventsNamed("screen_view")[0].value("screen_name").toString(), QStringLiteral("games_hub"));
}

TEST_F(ToolsControllerTest, CompetitionPageOpensOnlyForALoadedCompetition) {
    ToolsController& c = make();
    int built = 0;
    ToolsController::setCompetitionPageBuilder([&](const CompetitionModel& m) {
        ++built;
        return navtest::label(m.name);
    });
    c.openCompetitionTopicsSheet();
    navtest::settle();
    EXPECT_EQ(pageNames(), QStringList{"/main"});
    c.competition = CompetitionModel{QStringLiteral("مسابقة"), {CompetitionTopic{}}};
    c.openCompetitionTopicsSheet();
    navtest::settle();
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/competition"}));
    EXPECT_EQ(built, 1);
    ToolsController::setCompetitionPageBuilder({});
}

}  // namespace
}  // namespace tools_testing
