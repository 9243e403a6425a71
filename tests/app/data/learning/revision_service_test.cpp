/*
 * Checks how RevisionService keeps its two due counts and what its requests carry, with a fake
 * server giving the answers. The counts are loaded from storage at the start, replaced by the
 * answers to the stats and next-roots requests, and removed at sign-out. Storage and session must
 * be prepared before startService(), because the service reads the stored counts and asks for
 * stats as soon as it starts with a user signed in. The last test takes RevisionRoot through JSON
 * and back without a service.
 */
#include "app/data/repositories/revision.repository.h"
#include "app/data/services/revision.service.h"
#include "tests/app/data/learning/learning_fixture.h"
#include "tests/support/async.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// Only the two due counts vary; the other members are fixed filler that gives the answer its full
// shape.
QJsonObject stats(int due, int known) {
    return QJsonObject{{"dueNow", due}, {"knownDueNow", known}, {"plan", QJsonObject{{"id", 1}, {"name", "p"}}},
                       {"retention30d", QJsonObject{{"young", QJsonObject{{"n", 3}, {"successes", 2}, {"rate", 0.6}}}}},
                       {"load7d", QJsonArray{1, 2, 3}}};
}

RevisionService* startService(learning_testing::LearningSession& s) {
    return platform::Registry::instance().put(
        std::make_shared<RevisionService>(std::make_shared<RevisionRepository>(s.rest()), s.storage));
}

}  // namespace

TEST(RevisionService, BadgeShowsStoredCountsThenTheAnswerAndSignOutRemovesIt) {
    learning_testing::LearningSession s;
    s.storage->setInt(QString::fromLatin1(RevisionService::kDueCountKey), 4);
    s.storage->setInt(QString::fromLatin1(RevisionService::kKnownDueCountKey), 1);
    s.signIn(7);
    QList<FakeExchange*> held;
    // The answer is held back so that the stored 4 and 1 can be seen first. Answered at once, they
    // might already be overwritten when the test looks.
    s.service.onDeferred("GET", "/v2/revision/stats", [&](FakeExchange* e) { held.append(e); });
    RevisionService* revision = startService(s);
    EXPECT_EQ(revision->lastDueCount.peek(), 4);
    EXPECT_EQ(revision->lastKnownDueCount.peek(), 1);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    held[0]->respond(FakeResponse::json(stats(9, 2)));
    ASSERT_TRUE(FakeService::waitUntil([&] { return revision->lastDueCount.peek() == 9; }));
    EXPECT_EQ(revision->lastKnownDueCount.peek(), 2);
    EXPECT_EQ(s.storage->getInt(QString::fromLatin1(RevisionService::kDueCountKey)), 9);

    // Sign-out has to clear both the values in memory and their keys; a key left behind would
    // bring the old user's counts back at the next start.
    s.signOut();
    EXPECT_FALSE(revision->lastDueCount.peek());
    EXPECT_FALSE(revision->lastKnownDueCount.peek());
    EXPECT_FALSE(s.storage->contains(QString::fromLatin1(RevisionService::kDueCountKey)));
    EXPECT_FALSE(s.storage->contains(QString::fromLatin1(RevisionService::kKnownDueCountKey)));

    // Signing in again asks anew.
    s.service.on("GET", "/v2/revision/stats", [](const FakeRequest&) { return FakeResponse::json(stats(3, 0)); });
    s.signIn(7);
    ASSERT_TRUE(FakeService::waitUntil([&] { return revision->lastDueCount.peek() == 3; }));

    // A failed request leaves the badge as it was.
    s.service.on("GET", "/v2/revision/stats", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "x"}}, 500); });
    // The call returns a false result on the 500, and the 3 from the last good answer stays.
    EXPECT_FALSE(runTask(revision->fetchStats()));
    EXPECT_EQ(revision->lastDueCount.peek(), 3);
}

TEST(RevisionService, RequestsCarryTheDeviceOffset) {
    learning_testing::LearningSession s;
    s.service.on("GET", "/v2/revision/stats", [](const FakeRequest&) { return FakeResponse::json(stats(1, 0)); });
    s.service.on("GET", "/v2/me/revision/next-roots", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"dueCount", 5}, {"knownDueCount", 2},
                                              {"roots", QJsonArray{QJsonObject{{"id", 1}}, 3, QJsonObject{{"id", 2}}, QJsonObject{{"id", 3}}}}});
    });
    // Started once, before any zone is set, so the offsets below match only if the service reads
    // the zone anew for its requests.
    RevisionService* revision = startService(s);
    struct Zone {
        const char* tz;
        const char* minutes;
    };
    for (const Zone z : {Zone{"<+03>-3", "180"}, Zone{"<-0330>3:30", "-210"}}) {
        learning_testing::ScopedTimeZone zone(z.tz);
        // Drops the requests of the zone before, so that first() below finds the ones made under
        // this zone.
        s.service.clearRequests();
        ASSERT_TRUE(runTask(revision->fetchStats()));
        const auto batch = runTask(revision->fetchNextRoots(false, 10));
        ASSERT_TRUE(batch);
        EXPECT_EQ(s.service.requests("GET", "/v2/revision/stats").first().query().queryItemValue("tz_offset_min"),
                  QString::fromLatin1(z.minutes));
        const QUrlQuery next = s.service.requests("GET", "/v2/me/revision/next-roots").first().query();
        EXPECT_EQ(next.queryItemValue("tz_offset_min"), QString::fromLatin1(z.minutes));
        EXPECT_EQ(next.queryItemValue("take"), QStringLiteral("10"));
        // The parameter is left out when false, not sent as "false"; the call with true after the
        // loop sends "true".
        EXPECT_FALSE(next.hasQueryItem("ahead"));
        // Ten roots were asked for and the list has four entries, but the bare 3 is no object and
        // is skipped. `take` is thus the number of usable roots, not the number requested.
        EXPECT_EQ(batch->take, 3);
        EXPECT_EQ(batch->rootsCount, 3);
        // fetchStats() had just set 1 and 0; the next-roots answer replaces them with 5 and 2, so
        // both requests feed the badge.
        EXPECT_EQ(revision->lastDueCount.peek(), 5);
        EXPECT_EQ(revision->lastKnownDueCount.peek(), 2);
    }
    ASSERT_TRUE(runTask(revision->fetchNextRoots(true, 4)));
    EXPECT_EQ(s.service.requests("GET", "/v2/me/revision/next-roots").last().query().queryItemValue("ahead"), QStringLiteral("true"));
}

TEST(RevisionService, RevisionRootsRoundTripAllSixteenKeys) {
    const QJsonObject json{{"id", 12}, {"root", "كتب"}, {"occurrences_count", 319}, {"difficulty_index", 2},
                           {"due_on", "2026-03-01"}, {"due_at", "2026-03-01T08:00:00.250Z"}, {"lane", "known"},
                           {"probe", "productive"}, {"stability", 3.5}, {"difficulty", 4.25}, {"retrievability", 0.9},
                           {"reps", 4}, {"lapses", 1}, {"verified_level", 3}, {"needs_reconfirm", true},
                           {"last_success_kind", "quiz"}};
    const RevisionRoot root = RevisionRoot::fromJson(json);
    EXPECT_EQ(root.lane, RevisionLane::known);
    EXPECT_EQ(root.probe, RevisionProbe::productive);
    QStringList keys;
    // The order is checked on the member list, because a QJsonObject sorts its keys and would lose
    // it.
    for (const auto& m : root.toJsonMembers()) keys << m.first;
    EXPECT_EQ(keys, (QStringList{"id", "root", "occurrences_count", "difficulty_index", "due_on", "due_at", "lane", "probe",
                                 "stability", "difficulty", "retrievability", "reps", "lapses", "verified_level",
                                 "needs_reconfirm", "last_success_kind"}));
    EXPECT_EQ(RevisionRoot::fromJson(root.toJson()), root);
    const RevisionRoot empty = RevisionRoot::fromJson(QJsonObject{});
    EXPECT_EQ(RevisionRoot::fromJson(empty.toJson()), empty);
    // isNull() is false for a missing key, so this also shows that an unset `due_at` is written as
    // null and not left out.
    EXPECT_TRUE(empty.toJson().value("due_at").isNull());
}
