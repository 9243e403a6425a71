// The user's groups and the current competition as their services hold them for the session: a
// sign-in fetches, a sign-out forgets (answers still on their way included), numbered fetches
// keep the newest answer, and a stale list is fetched again after a minute.
#include "app/data/repositories/group.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/competition.service.h"
#include "app/data/services/group.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/learning_session.h"
#include "tests/support/memory_storage.h"
#include "tests/support/snack_bar_text.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// Follows a user session through GroupService and CompetitionService against a fake service.
// Signing in makes both fetch and signing out empties what they hold, so the tests change the
// session through auth and then read the observables. An answer for a user who has left, or one
// overtaken by a newer fetch, is dropped; the tests for this park requests and answer them in a
// chosen order. follow may come before or after signIn, but the fetch has to end before the groups
// are read, which is what waitIdle is for.
QJsonObject group(qint64 id, std::optional<qint64> userId, bool goal = false) {
    QJsonObject g{{"id", id}, {"name", QStringLiteral("مجموعة %1").arg(id)}, {"roots", QJsonArray{}}, {"is_goal", goal}};
    if (userId) g.insert("user_id", *userId);
    return g;
}

// The one topic is needed: a competition without a usable topic list loads as none, as the last
// test shows.
FakeResponse competitionNamed(const QString& name) {
    return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"name", name}, {"topics", QJsonArray{QJsonObject{{"id", 1}}}}}}});
}

class GroupSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        http = std::make_unique<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        repository = std::make_shared<GroupRepository>(http.get());
        // Without a learning repository no progress group is added, so list sizes can be compared
        // directly with the rows served.
        groups = std::make_shared<GroupService>(repository, nullptr);
        topics = std::make_unique<TopicRepository>(http.get());
        rootIndex = std::make_shared<RootIndexService>(nullptr, topics.get());
        competitions = std::make_shared<CompetitionService>(rootIndex);
        auth = std::make_shared<testing_support::TestAuth>();
        // Reads groupsStatus and groupRows when a request arrives, so a test may change either
        // between fetches without registering the route again.
        service.on("GET", "/v2/groups/with-stats", [this](const FakeRequest&) {
            if (groupsStatus != 200) return FakeResponse::json(QJsonObject{{"message", "down"}}, groupsStatus);
            return FakeResponse::json(groupRows);
        });
        // A 404 means that no competition is running. It is not kept as a failure, so
        // competitionFailure stays empty in tests about groups.
        service.on("GET", "/v2/competitions", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 404); });
        // The failure snack bars need a navigator on screen.
        root = std::make_unique<platform::NavRoot>();
        root->resize(480, 800);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
    }
    void TearDown() override {
        navtest::settle();
        groups.reset();
        competitions.reset();
        root.reset();
        navtest::settle();
    }
    void follow() {
        groups->followSession(auth);
        competitions->followSession(auth);
        navtest::settle();
    }
    // Waits for the groups alone. The competition loads separately, so tests that need it wait for
    // its value themselves.
    void waitIdle() {
        EXPECT_TRUE(FakeService::waitUntil([&] { return !groups->isLoadingGroups.peek(); }));
        navtest::settle();
    }
    int groupFetches() const { return service.count("GET", "/v2/groups/with-stats"); }
    QStringList snackMessages() { return testing_support::takeSnackBarTexts(root->nav(), [] { navtest::settle(); }); }

    FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::unique_ptr<HttpHelperImpl> http;
    std::shared_ptr<GroupRepository> repository;
    std::shared_ptr<GroupService> groups;
    std::unique_ptr<TopicRepository> topics;
    std::shared_ptr<RootIndexService> rootIndex;
    std::shared_ptr<CompetitionService> competitions;
    std::shared_ptr<testing_support::TestAuth> auth;
    std::unique_ptr<platform::NavRoot> root;
    // Rows 1 and 3 belong to user 77, and of these row 1 is a goal; row 2 has no user and row 4 is
    // another user's goal. For user 77 that gives userGroups 1 and 3 and a target count of 1, not
    // 2.
    QJsonArray groupRows{group(1, 77, true), group(2, std::nullopt), group(3, 77, false), group(4, 12, true)};
    int groupsStatus = 200;
};

QList<qint64> idsOf(const QList<GroupModel>& list) {
    QList<qint64> ids;
    for (const GroupModel& g : list) ids << *g.id;
    return ids;
}

}  // namespace

TEST_F(GroupSessionTest, SignedInFetchesGroupsAndDerivesTheUsersOnes) {
    auth->signIn(77);
    follow();
    waitIdle();
    ASSERT_EQ(groups->groups.peek().size(), 4);
    EXPECT_EQ(idsOf(groups->userGroups()), (QList<qint64>{1, 3}));
    EXPECT_EQ(groups->userTargetGroupsCount(), 1);
    EXPECT_TRUE(groups->lastGroupsFetchAt().has_value());
}

TEST_F(GroupSessionTest, SignedOutFetchesNothingAndUserGroupsAreTheOnesWithoutAUser) {
    follow();
    EXPECT_EQ(groupFetches(), 0);
    EXPECT_FALSE(groups->isLoadingGroups.peek());
    // Set directly because nothing is fetched while signed out. With no user, userGroups picks the
    // groups without a user_id, so 2 remains and 1 does not.
    groups->groups.assignAll({GroupModel::fromJson(group(1, 77)), GroupModel::fromJson(group(2, std::nullopt))});
    ASSERT_EQ(groups->userGroups().size(), 1);
    EXPECT_EQ(*groups->userGroups().first().id, 2);
}

TEST_F(GroupSessionTest, SigningInFetchesAndSigningOutClearsWhatWasFetched) {
    service.on("GET", "/v2/competitions", [](const FakeRequest&) { return competitionNamed(QStringLiteral(" مسابقة ")); });
    follow();
    auth->signIn(77);
    waitIdle();
    EXPECT_TRUE(FakeService::waitUntil([&] { return competitions->competition.peek().has_value(); }));
    ASSERT_EQ(groups->groups.peek().size(), 4);
    EXPECT_EQ(competitions->competition.peek()->name, QStringLiteral("مسابقة"));
    auth->signOut();
    navtest::settle();
    EXPECT_TRUE(groups->groups.peek().isEmpty());
    // The fetch time has to go along with the list; a leftover one could make an empty list look
    // fresh to refreshGroupsIfStale.
    EXPECT_FALSE(groups->lastGroupsFetchAt().has_value());
    EXPECT_FALSE(competitions->competition.peek().has_value());
    EXPECT_FALSE(groups->isLoadingGroups.peek());
}

TEST_F(GroupSessionTest, TwoUsersInTurnSeeOnlyTheSecondsGroupsAndCompetition) {
    // Each answer is the one of the user signed in when it was asked for.
    qint64 asking = 0;
    service.on("GET", "/v2/groups/with-stats", [&](const FakeRequest&) {
        return FakeResponse::json(asking == 1 ? QJsonArray{group(10, 1), group(11, 1)} : QJsonArray{group(20, 2)});
    });
    service.on("GET", "/v2/competitions", [&](const FakeRequest&) {
        return competitionNamed(asking == 1 ? QStringLiteral("الأولى") : QStringLiteral("الثانية"));
    });
    follow();
    // Set before signIn, since that starts the fetches and the handlers read asking when the
    // requests arrive.
    asking = 1;
    auth->signIn(1);
    waitIdle();
    ASSERT_TRUE(FakeService::waitUntil([&] { return competitions->competition.peek().has_value(); }));
    ASSERT_EQ(idsOf(groups->groups.peek()), (QList<qint64>{10, 11}));
    ASSERT_EQ(competitions->competition.peek()->name, QStringLiteral("الأولى"));

    auth->signOut();
    navtest::settle();
    EXPECT_TRUE(groups->groups.peek().isEmpty());
    EXPECT_FALSE(competitions->competition.peek().has_value());

    asking = 2;
    auth->signIn(2);
    waitIdle();
    ASSERT_TRUE(FakeService::waitUntil([&] { return competitions->competition.peek().has_value(); }));
    EXPECT_EQ(idsOf(groups->groups.peek()), QList<qint64>{20});
    EXPECT_EQ(idsOf(groups->userGroups()), QList<qint64>{20});
    EXPECT_EQ(competitions->competition.peek()->name, QStringLiteral("الثانية"));
}

TEST_F(GroupSessionTest, AnAnswerForTheUserWhoLeftIsDropped) {
    QList<FakeExchange*> heldGroups;
    QList<FakeExchange*> heldCompetitions;
    service.onDeferred("GET", "/v2/groups/with-stats", [&](FakeExchange* e) { heldGroups << e; });
    service.onDeferred("GET", "/v2/competitions", [&](FakeExchange* e) { heldCompetitions << e; });
    auth->signIn(77);
    follow();
    ASSERT_TRUE(FakeService::waitUntil([&] { return heldGroups.size() == 1 && heldCompetitions.size() == 1; }));
    // The user leaves with both requests still open. The answers that follow are good ones, so
    // holding nothing afterwards means they were discarded.
    auth->signOut();
    navtest::settle();
    heldGroups[0]->respond(FakeResponse::json(groupRows));
    heldCompetitions[0]->respond(competitionNamed(QStringLiteral("مسابقة")));
    // Gives a wrongly accepted answer 300 ms to show up. The wait is expected to time out, so its
    // result is ignored and the checks below decide.
    FakeService::waitUntil([&] { return !groups->groups.peek().isEmpty() || competitions->competition.peek(); }, 300);
    EXPECT_TRUE(groups->groups.peek().isEmpty());
    EXPECT_FALSE(groups->isLoadingGroups.peek());
    EXPECT_FALSE(competitions->competition.peek().has_value());
}

TEST_F(GroupSessionTest, OverlappingFetchesKeepTheNewestListAndStayLoadingUntilItEnds) {
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/v2/groups/with-stats", [&](FakeExchange* e) { held << e; });
    auth->signIn(77);
    follow();              // the first fetch
    groups->loadGroups();  // the second
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
    // The newer request is answered first; its list is taken and the flag falls, although the
    // older request is still open.
    held[1]->respond(FakeResponse::json(QJsonArray{group(9, 77)}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return groups->groups.peek().size() == 1; }));
    EXPECT_FALSE(groups->isLoadingGroups.peek());
    // The older one ends last: its list is not taken.
    held[0]->respond(FakeResponse::json(groupRows));
    FakeService::waitUntil([&] { return groups->groups.peek().size() != 1; }, 300);
    ASSERT_EQ(groups->groups.peek().size(), 1);
    EXPECT_EQ(*groups->groups.peek().first().id, 9);

    // The newer one still running keeps the flag up after the older one ends.
    held.clear();
    groups->loadGroups();
    groups->loadGroups();
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
    // Now the older of the new pair ends first, and its four rows must be ignored. The flag
    // follows the newest fetch, so it stays up until held[1] is answered, whose empty list then
    // replaces the one held.
    held[0]->respond(FakeResponse::json(groupRows));
    FakeService::waitUntil([&] { return groups->groups.peek().size() != 1; }, 300);
    EXPECT_TRUE(groups->isLoadingGroups.peek());
    held[1]->respond(FakeResponse::json(QJsonArray{}));
    waitIdle();
    EXPECT_TRUE(groups->groups.peek().isEmpty());
}

TEST_F(GroupSessionTest, AFailedFetchShowsItsMessageEmptiesTheGroupsAndForgetsTheTime) {
    auth->signIn(77);
    follow();
    waitIdle();
    ASSERT_FALSE(groups->groups.peek().isEmpty());
    // Discards the messages shown so far, so the last check sees what the failure adds.
    snackMessages();
    groupsStatus = 500;
    runTask(groups->loadGroups());
    EXPECT_TRUE(groups->groups.peek().isEmpty());
    EXPECT_FALSE(groups->lastGroupsFetchAt().has_value());
    EXPECT_TRUE(groups->groupsFailure.peek().has_value());
    // Asked again to obtain the same failure for its text. One message in total shows that
    // loadGroups puts it up and fetchGroups does not.
    const Result<QList<GroupModel>> failed = runTask(groups->fetchGroups());
    ASSERT_FALSE(failed);
    EXPECT_EQ(snackMessages(), QStringList{FailureMessage::userMessage(failed.error())});
}

TEST_F(GroupSessionTest, RefreshIfStaleWaitsAMinuteAfterASuccessAndNoneAfterAFailure) {
    platform::VirtualClock clock;
    // The virtual clock is in place before follow, so the time stored for the first fetch comes
    // from it too.
    platform::ScopedClock scoped(clock);
    auth->signIn(77);
    follow();
    waitIdle();
    ASSERT_EQ(groupFetches(), 1);
    struct Step {
        qint64 advanceMs;
        int fetches;
    };
    // The advances add up: at 59000 and 59999 ms the list is still fresh, and at exactly 60000 it
    // is fetched again, so the limit itself counts as stale.
    for (const Step& s : {Step{59'000, 1}, Step{999, 1}, Step{1, 2}}) {
        clock.advance(s.advanceMs);
        runTask(groups->refreshGroupsIfStale());
        EXPECT_EQ(groupFetches(), s.fetches) << "after " << s.advanceMs;
    }
    groupsStatus = 500;
    // A full minute after the second fetch triggers the third, which fails and leaves no fetch
    // time. The next refresh therefore goes out with the clock unmoved.
    clock.advance(60'000);
    runTask(groups->refreshGroupsIfStale());
    ASSERT_EQ(groupFetches(), 3);
    snackMessages();
    runTask(groups->refreshGroupsIfStale());
    EXPECT_EQ(groupFetches(), 4);  // at once after a failure
    snackMessages();
}

TEST_F(GroupSessionTest, RefreshIfStaleDoesNothingWhileAFetchRuns) {
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/v2/groups/with-stats", [&](FakeExchange* e) { held << e; });
    auth->signIn(77);
    follow();
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    ASSERT_TRUE(groups->isLoadingGroups.peek());
    // Started and not awaited: had it sent a request, that one would be held and awaiting it would
    // block.
    groups->refreshGroupsIfStale();
    FakeService::waitUntil([&] { return held.size() > 1; }, 300);
    EXPECT_EQ(held.size(), 1);
    held[0]->respond(FakeResponse::json(groupRows));
    waitIdle();
}

TEST_F(GroupSessionTest, ALocalRootChangeReplacesThatGroupOnly) {
    auth->signIn(77);
    follow();
    waitIdle();
    groups->replaceRootsLocally(3, {QStringLiteral("كتب"), QStringLiteral("رحم")});
    groups->replaceRootsLocally(99, {QStringLiteral("علم")});  // not held: nothing
    ASSERT_EQ(groups->groups.peek().size(), 4);
    for (const GroupModel& g : groups->groups.peek()) {
        const QStringList expected = *g.id == 3 ? QStringList{QStringLiteral("كتب"), QStringLiteral("رحم")} : QStringList{};
        EXPECT_EQ(g.roots, expected) << *g.id;
    }
}

TEST_F(GroupSessionTest, ACompetitionWithoutTopicsOrAFailedOneLeavesNone) {
    struct Case {
        const char* name;
        FakeResponse reply;
        bool loaded;
        bool failed;  // kept as a failure, not as "no competition"
    };
    // Holds entries the parser has to skip: a text among the topics, and an empty text and a null
    // among the roots. What is left is one topic with one root, trimmed at its ends while its
    // inner spaces stay.
    const QJsonObject withTopic{{"name", "c"}, {"topics", QJsonArray{QString("x"), QJsonObject{{"id", 3}, {"roots", QJsonArray{" ع ل م ", "", QJsonValue()}}}}}};
    // A 404 or a competition without usable topics counts as no competition, while a 500, an id
    // sent as text or an array in place of the object counts as a failure. Both kinds leave
    // competition empty; competitionFailure tells them apart.
    const QList<Case> cases{
        {"with a topic", FakeResponse::json(QJsonObject{{"data", withTopic}}), true, false},
        {"no topics", FakeResponse::json(QJsonObject{{"data", QJsonObject{{"name", "c"}, {"topics", "none"}}}}), false, false},
        {"none running", FakeResponse::json(QJsonObject{{"message", "not found"}}, 404), false, false},
        {"server error", FakeResponse::json(QJsonObject{{"message", "down"}}, 500), false, true},
        {"an id of the wrong type", FakeResponse::json(QJsonObject{{"id", "7"}, {"topics", QJsonArray{QJsonObject{{"id", 1}}}}}), false, true},
        {"not an object", FakeResponse::json(QJsonArray{}), false, true},
    };
    follow();
    for (const Case& k : cases) {
        // An old value is planted before each load, so a case that loads nothing must also clear
        // it.
        competitions->competition = CompetitionModel{QStringLiteral("old"), {CompetitionTopic{}}};
        service.on("GET", "/v2/competitions", [reply = k.reply](const FakeRequest&) { return reply; });
        runTask(competitions->loadCompetition());
        EXPECT_EQ(competitions->competition.peek().has_value(), k.loaded) << k.name;
        EXPECT_EQ(competitions->competitionFailure.peek().has_value(), k.failed) << k.name;
    }
    // The last case's handler still answers here, so the good load that follows comes right after
    // a failed one.
    runTask(competitions->loadCompetition());
    service.on("GET", "/v2/competitions", [&](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", withTopic}}); });
    runTask(competitions->loadCompetition());
    ASSERT_TRUE(competitions->competition.peek().has_value());
    ASSERT_EQ(competitions->competition.peek()->topics.size(), 1);
    EXPECT_EQ(competitions->competition.peek()->topics[0].roots, QStringList{QStringLiteral("ع ل م")});
    EXPECT_NO_THROW(snackMessages());
}
