/*
 * Drives RevisionOutboxService against a fake server: events are enqueued, stored, read back by a
 * second service as after a restart, and posted in batches. OutboxFixture opens the container,
 * registers the service and can note the ids of the batches that arrive; the tests compare those
 * ids and the remaining queue with the ids they enqueued. A sign-in starts a flush of its own, so
 * with events already queued the handler has to be in place before it. The last test needs no
 * service and checks the JSON form, time precision and zone offset of RevisionEvent.
 */
#include "app/data/repositories/revision.repository.h"
#include "app/data/services/revision_outbox.service.h"
#include "platform/storage/key_value_container.h"
#include "tests/app/data/learning/learning_fixture.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// `outbox` is a raw pointer to the service that the registry holds. restart() replaces that
// service, so a pointer copied before a restart must not be used after it.
struct OutboxFixture : learning_testing::LearningSession {
    std::shared_ptr<StorageProviderImpl> outboxStorage;
    RevisionOutboxService* outbox = nullptr;
    QList<QStringList> posted;  // the ids of every batch received

    OutboxFixture() { restart(); }

    // A new service over the container file as it is on disk, as after a restart of the app.
    void restart() {
        // The old service goes first, so that it is out of the registry before its container
        // closes. flushAll() must come before closeAllForTests(), because the new service has to
        // find on disk what the old one had stored.
        auto& registry = platform::Registry::instance();
        registry.remove<RevisionOutboxService>({}, true);
        platform::storage::KeyValueContainer::flushAll();
        outboxStorage.reset();
        platform::storage::KeyValueContainer::closeAllForTests();
        storage = StorageProviderImpl::open(kMainStorageName, dir.path());
        outboxStorage = StorageProviderImpl::open(kRevisionOutboxStorageName, dir.path());
        outbox = registry.put(std::make_shared<RevisionOutboxService>(std::make_shared<RevisionRepository>(rest()), outboxStorage));
    }

    // Answers every batch with `status` when `refuse` says so, else accepts it.
    void serve(std::function<std::optional<FakeResponse>(const QStringList& ids)> refuse = {}) {
        service.on("POST", "/v2/revision/events", [this, refuse](const FakeRequest& r) {
            QStringList ids;
            for (const QJsonValue& e : r.jsonObject().value("events").toArray()) ids << e.toObject().value("id").toString();
            // Noted before the answer is chosen, so refused batches count in `posted` too.
            posted.append(ids);
            if (refuse)
                if (auto answer = refuse(ids)) return *answer;
            return FakeResponse::json(QJsonObject{{"accepted", double(ids.size())}, {"duplicates", 0}, {"results", QJsonArray{}}});
        });
    }

    RevisionEvent event(qint64 root, std::optional<qint64> user) {
        return RevisionEvent::now(RevisionEventKind::quiz, RevisionModality::mcq, root, user, {.grade = 3});
    }
    // Enqueues n events with root ids 1 to n, waiting for one to finish before the next starts.
    // The ids come back in queue order, so they can be compared directly with the queue or the
    // posted batches.
    QStringList enqueueMany(int n, std::optional<qint64> user) {
        QStringList ids;
        for (int i = 0; i < n; ++i) {
            RevisionEvent e = event(i + 1, user);
            ids << e.id;
            runTask(outbox->enqueue(e));
        }
        return ids;
    }
    QStringList queuedIds() {
        QStringList ids;
        for (const RevisionEvent& e : outbox->queue()) ids << e.id;
        return ids;
    }
    QList<int> batchSizes() const {
        QList<int> sizes;
        for (const auto& b : posted) sizes << int(b.size());
        return sizes;
    }
    // Puts raw text under the outbox's key and restarts, so that a new service has to parse it.
    // The restart's flush carries the text to disk.
    void store(const QByteArray& text) {
        outboxStorage->setString(QString::fromLatin1(RevisionOutboxService::kStorageKey), QString::fromUtf8(text));
        restart();
    }
};

QStringList allIds(const QList<QStringList>& batches) {
    QStringList out;
    for (const QStringList& b : batches) out += b;
    return out;
}

}  // namespace

TEST(RevisionOutbox, EventsSurviveARestart) {
    OutboxFixture f;
    const QStringList ids = f.enqueueMany(3, 7);
    f.restart();
    EXPECT_EQ(f.queuedIds(), ids);
    EXPECT_EQ(f.outbox->pendingCount.peek(), 3);
    EXPECT_EQ(f.outbox->queue().first().userId, 7);
    EXPECT_EQ(f.outbox->queue().first().grade, 3);
}

TEST(RevisionOutbox, TheFiveHundredAndFirstDropsTheOldest) {
    OutboxFixture f;
    const QStringList ids = f.enqueueMany(501, 7);
    EXPECT_EQ(f.outbox->pendingCount.peek(), 500);
    EXPECT_EQ(f.queuedIds(), ids.mid(1));
}

TEST(RevisionOutbox, StoredShapesDamageAndExpiry) {
    // Declared before the fixture, so the service loads under this clock and the ages below do not
    // depend on the day of the run.
    platform::VirtualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
    platform::ScopedClock scoped(clock);
    OutboxFixture f;
    // `rootId` goes in without quotes, so a case can pass 0 or a JSON string. Both times are the
    // same, so the expiry case does not tell which of them the age is counted from.
    auto stored = [&](const char* id, int daysAgo, const char* rootId = "5") {
        const QString at = clock.now().addDays(-daysAgo).toString(Qt::ISODateWithMs);
        return QStringLiteral(R"({"id":"%1","root_id":%2,"kind":"quiz","modality":"mcq","occurred_at":"%3","tz_offset_min":0,"user_id":7,"queued_at":"%3"})")
            .arg(QLatin1String(id), QLatin1String(rootId), at);
    };
    struct Case {
        const char* name;
        QString text;
        QStringList ids;
    };
    // An object with `events` and a bare list are both read, in list order. Damage costs just the
    // entry it is in: the root id "abc" and the bare 7 go, a and c stay. An empty id or a root id
    // of 0 is dropped as well. Counted back from 1 June, 61 days is 1 April and expired, 59 days
    // is 3 April and kept. Text that breaks off gives an empty queue.
    const QList<Case> cases = {
        {"object", "{\"v\":1,\"events\":[" + stored("a", 1) + "," + stored("b", 2) + "]}", {"a", "b"}},
        {"bare list", "[" + stored("a", 1) + "]", {"a"}},
        {"one damaged event", "[" + stored("a", 1) + "," + stored("bad", 1, "\"abc\"") + ",7," + stored("c", 1) + "]", {"a", "c"}},
        {"unsendable", "[" + stored("", 1) + "," + stored("z", 1, "0") + "," + stored("ok", 1) + "]", {"ok"}},
        {"expiry", "[" + stored("old", 61) + "," + stored("kept", 59) + "]", {"kept"}},
        {"not JSON", "{\"events\": [", {}},
    };
    for (const Case& c : cases) {
        f.store(c.text.toUtf8());
        EXPECT_EQ(f.queuedIds(), c.ids) << c.name;
        EXPECT_EQ(f.outbox->pendingCount.peek(), c.ids.size()) << c.name;
    }
}

TEST(RevisionOutbox, PostsBatchesOfTwoHundredForTheSignedInUser) {
    OutboxFixture f;
    f.serve();
    f.signIn(9);
    f.posted.clear();
    const QStringList ids = f.enqueueMany(450, 9);
    runTask(f.outbox->flush());
    // 450 events at up to 200 a batch make 200 + 200 + 50. The sizes would not hold if enqueue()
    // posted its event at once.
    EXPECT_EQ(f.batchSizes(), (QList<int>{200, 200, 50}));
    EXPECT_EQ(allIds(f.posted), ids);
    EXPECT_TRUE(f.outbox->queue().isEmpty());
    EXPECT_EQ(f.outbox->pendingCount.peek(), 0);
    const QJsonObject wire = f.service.requests("POST", "/v2/revision/events").first().jsonObject().value("events").toArray().first().toObject();
    EXPECT_FALSE(wire.contains("user_id"));
    EXPECT_FALSE(wire.contains("queued_at"));
    EXPECT_EQ(wire.value("kind").toString(), QStringLiteral("quiz"));
}

TEST(RevisionOutbox, EventsArePostedOnlyForTheirOwnUser) {
    OutboxFixture f;
    f.serve();
    const QStringList seven = f.enqueueMany(3, 7);
    const QStringList nobody = f.enqueueMany(2, std::nullopt);  // queued while nobody is signed in
    f.signIn(9);
    const QStringList nine = f.enqueueMany(2, std::nullopt);  // stamped with user 9
    // The queue holds three events of user 7, two without a user and two that took user 9 from the
    // session. The flush picks the last two from behind the other five and leaves those in order.
    runTask(f.outbox->flush());
    EXPECT_EQ(allIds(f.posted), nine);
    EXPECT_EQ(f.queuedIds(), seven + nobody);
    // User 7 signs in: only user 7's events go.
    f.signOut();
    f.posted.clear();
    f.signIn(7);
    // The sign-in posts by itself. `posted` fills when the request arrives, before the outbox has
    // handled the answer, so another flush is awaited before the queue is read.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !f.posted.isEmpty(); }));
    runTask(f.outbox->flush());
    EXPECT_EQ(allIds(f.posted), seven);
    EXPECT_EQ(f.queuedIds(), nobody);
}

TEST(RevisionOutbox, MissingEndpointWaitsForTheNextSignIn) {
    OutboxFixture f;
    f.serve([](const QStringList&) { return FakeResponse::json(QJsonObject{{"message", "gone"}}, 405); });
    f.signIn(9);
    f.enqueueMany(5, 9);
    runTask(f.outbox->flush());
    EXPECT_EQ(f.posted.size(), 1);
    // The 405 is remembered while the user stays signed in: this flush posts nothing, and the five
    // events stay queued.
    runTask(f.outbox->flush());
    EXPECT_EQ(f.posted.size(), 1);
    EXPECT_EQ(f.outbox->pendingCount.peek(), 5);
    f.serve();
    f.signOut();
    f.signIn(9);  // the sign-in flush
    ASSERT_TRUE(FakeService::waitUntil([&] { return f.outbox->pendingCount.peek() == 0; }));
    EXPECT_EQ(f.posted.size(), 2);
}

TEST(RevisionOutbox, RefusedBatchesLoseNoValidEvent) {
    struct Case {
        const char* name;
        std::function<std::optional<FakeResponse>(const QStringList&, const QString& bad)> answer;
        bool badDropped;
    };
    const QList<Case> cases = {
        {"413 halves until it fits",
         [](const QStringList& ids, const QString&) -> std::optional<FakeResponse> {
             // The first batch of 200 is refused, and so is its half of 100; 50 is within the
             // limit of 60. `bad` plays no part here, so all 250 events must arrive.
             if (ids.size() > 60) return FakeResponse::json(QJsonObject{{"message", "too large"}}, 413);
             return std::nullopt;
         },
         false},
        {"422 naming the bad event",
         [](const QStringList& ids, const QString& bad) -> std::optional<FakeResponse> {
             if (!ids.contains(bad)) return std::nullopt;
             QJsonArray results;
             // Each result says `applied` is false, but the bad event alone has a `reason`.
             // Dropping by `applied` would lose the valid events of the batch with it.
             for (const QString& id : ids)
                 results.append(id == bad ? QJsonObject{{"id", id}, {"applied", false}, {"reason", "invalid root"}}
                                          : QJsonObject{{"id", id}, {"applied", false}});
             return FakeResponse::json(QJsonObject{{"message", "invalid"}, {"results", results}}, 422);
         },
         true},
        {"422 without results",
         [](const QStringList& ids, const QString& bad) -> std::optional<FakeResponse> {
             // Nothing names the bad event, so the outbox has to find it by which batches are
             // refused. Batches without it pass, and the 249 others must get through.
             if (!ids.contains(bad)) return std::nullopt;
             return FakeResponse::json(QJsonObject{{"message", "invalid"}}, 422);
         },
         true},
        {"400 without results",
         [](const QStringList& ids, const QString& bad) -> std::optional<FakeResponse> {
             if (!ids.contains(bad)) return std::nullopt;
             return FakeResponse::text("bad request", 400);
         },
         true},
    };
    for (const Case& c : cases) {
        OutboxFixture f;
        f.signIn(9);
        const QStringList ids = f.enqueueMany(250, 9);
        // Index 137 lies inside the first batch of 200, with valid events before and after it, so
        // dropping the whole batch or its tail would show.
        const QString bad = ids[137];
        QSet<QString> accepted;
        f.service.on("POST", "/v2/revision/events", [&](const FakeRequest& r) {
            QStringList batch;
            for (const QJsonValue& e : r.jsonObject().value("events").toArray()) batch << e.toObject().value("id").toString();
            if (auto refused = c.answer(batch, bad)) return *refused;
            for (const QString& id : batch) accepted.insert(id);
            return FakeResponse::json(QJsonObject{{"accepted", double(batch.size())}});
        });
        runTask(f.outbox->flush());
        QSet<QString> valid(ids.begin(), ids.end());
        if (c.badDropped) valid.remove(bad);
        EXPECT_EQ(accepted, valid) << c.name;
        EXPECT_TRUE(f.outbox->queue().isEmpty()) << c.name;
    }
}

TEST(RevisionOutbox, FailuresThatMayPassKeepEverything) {
    enum class Kind { serverError, noConnection, heldTooLong, malformed };
    for (Kind kind : {Kind::serverError, Kind::noConnection, Kind::heldTooLong, Kind::malformed}) {
        platform::VirtualClock clock;
        platform::ScopedClock scoped(clock);
        OutboxFixture f;
        f.signIn(9);
        const QStringList ids = f.enqueueMany(3, 9);
        int asked = 0;
        // heldTooLong matches no branch, so its request stays unanswered until the clock passes
        // the timeout. The malformed answer is a JSON list instead of an object.
        f.service.onDeferred("POST", "/v2/revision/events", [&](FakeExchange* e) {
            ++asked;
            if (kind == Kind::serverError) e->respond(FakeResponse::json(QJsonObject{{"message", "oops"}}, 500));
            if (kind == Kind::noConnection) e->abort();
            if (kind == Kind::malformed) e->respond(FakeResponse::json(QJsonArray{1}));
        });
        // Started but not yet awaited: in the held case no answer comes, so the test must first
        // see the request arrive and then move the clock one millisecond past the timeout.
        auto flushing = f.outbox->flush();
        ASSERT_TRUE(FakeService::waitUntil([&] { return asked >= 1; }));
        if (kind == Kind::heldTooLong) clock.advance(RevisionOutboxService::kPostTimeoutMs + 1);
        runTask(std::move(flushing));
        // The network layer may send a request again once when the connection drops unanswered.
        if (kind == Kind::noConnection) EXPECT_GE(asked, 1);
        else EXPECT_EQ(asked, 1) << int(kind);
        EXPECT_EQ(f.queuedIds(), ids) << int(kind);
    }
}

TEST(RevisionOutbox, FlushIsSingleFlight) {
    OutboxFixture f;
    f.signIn(9);
    f.enqueueMany(3, 9);
    QList<FakeExchange*> held;
    f.service.onDeferred("POST", "/v2/revision/events", [&](FakeExchange* e) { held.append(e); });
    auto first = f.outbox->flush();
    auto second = f.outbox->flush();
    // The first batch must be on its way before the late event is enqueued, or that event could
    // still become part of it.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    // An event queued while the post waits is not removed by it.
    RevisionEvent late = f.event(99, 9);
    runTask(f.outbox->enqueue(late));
    held[0]->respond(FakeResponse::json(QJsonObject{{"accepted", 3}}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
    // The same flush goes on with the late event; the second caller started none of its own.
    const QJsonArray lateBatch = held[1]->request().jsonObject().value("events").toArray();
    ASSERT_EQ(lateBatch.size(), 1);
    EXPECT_EQ(lateBatch.first().toObject().value("id").toString(), late.id);
    held[1]->respond(FakeResponse::json(QJsonObject{{"accepted", 1}}));
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(held.size(), 2);
    EXPECT_TRUE(f.outbox->queue().isEmpty());
}

TEST(RevisionEvents, WireFormTimesAndOffsets) {
    using namespace std::chrono;
    const sys_time<microseconds> at = sys_days(year(2026) / 3 / 4) + hours(10) + minutes(15) + seconds(30) + microseconds(123456);
    const QDateTime utc = revisionUtcMs(system_clock::time_point(at));
    RevisionEvent e = RevisionEvent::now(RevisionEventKind::undo, RevisionModality::swipe, 5, 7, {.at = utc, .targetEventId = QStringLiteral("t")});
    const QString wire = writeOrderedJsonObject(e.toWire());
    EXPECT_TRUE(wire.contains(QStringLiteral("\"occurred_at\":\"2026-03-04T10:15:30.123Z\""))) << wire.toStdString();
    EXPECT_TRUE(wire.startsWith(QStringLiteral("{\"id\":\"") + e.id + QStringLiteral("\",\"root_id\":5,\"kind\":\"undo\",\"modality\":\"swipe\",\"target_event_id\":\"t\"")));
    EXPECT_FALSE(wire.contains(QStringLiteral("grade")));
    EXPECT_EQ(QUuid(e.id).version(), QUuid::Random);
    // 36 characters are a UUID with hyphens and without braces; braces would make it 38.
    EXPECT_EQ(e.id.size(), 36);
    // Before 1970 the earlier millisecond.
    EXPECT_EQ(revisionUtcMs(system_clock::time_point(sys_time<microseconds>(microseconds(-1)))).toMSecsSinceEpoch(), -1);
    // A stored fraction is cut, not rounded.
    EXPECT_EQ(parseRevisionUtc(QStringLiteral("2026-03-04T10:15:30.123999Z"))->time().msec(), 123);
    const RevisionEvent back = RevisionEvent::fromJson(QJsonDocument::fromJson(writeOrderedJsonObject(e.toJson()).toUtf8()).object());
    EXPECT_EQ(back, e);
    // Names match by exact case: "QUIZ" is not quiz and falls back to exposure, as "nope" falls
    // back to receptive. Unknown text gives a default, not an error.
    EXPECT_EQ(revisionEventKindFromApi(QStringLiteral("QUIZ")), RevisionEventKind::exposure);
    EXPECT_EQ(revisionModalityFromApi(QStringLiteral("typed")), RevisionModality::typed);
    EXPECT_EQ(revisionProbeFromApi(QStringLiteral("nope")), RevisionProbe::receptive);
    EXPECT_EQ(revisionLaneFromApi(QStringLiteral("known")), RevisionLane::known);

    struct Zone {
        const char* tz;
        qint64 minutes;
    };
    // POSIX zone strings count hours west of Greenwich as positive, the reverse of the offset
    // sent: "<+03>-3" is three hours ahead, so 180, and "<-0330>3:30" is behind, so -210.
    for (const Zone z : {Zone{"<+03>-3", 180}, Zone{"<-0330>3:30", -210}, Zone{"UTC0", 0}}) {
        learning_testing::ScopedTimeZone zone(z.tz);
        EXPECT_EQ(RevisionEvent::now(RevisionEventKind::quiz, RevisionModality::mcq, 1, 7, {.at = utc}).tzOffsetMin, z.minutes) << z.tz;
    }
}
