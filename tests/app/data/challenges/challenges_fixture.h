/*
 * Stands in for the challenges endpoints and builds the world the repository and service tests run
 * in. ChallengesServer holds the answers as plain fields; its handlers read them at request time,
 * so a test can change a field after install() and the next reply shows it. ChallengesWorld joins
 * that server to a session, one repository and the sign-in state. Services made from it ask that
 * state through probes and share the session's storage, so several can follow one another over the
 * same stored data.
 */
#pragma once
// The challenges endpoints served from memory by the fake service, over the session's REST
// client and a real key-value file; the sign-in state is set by the test through the probes.

#include "app/data/repositories/challenges.repository.h"
#include "app/data/services/challenges.service.h"
#include "tests/app/data/session/session_fixture.h"

#include <QJsonArray>

#include <deque>
#include <memory>

namespace challenges_testing {

using testing_support::FakeRequest;
using testing_support::FakeResponse;

inline QJsonObject challenge(qint64 id, const QString& key) {
    return QJsonObject{{"id", double(id)}, {"key", key}, {"name", key}, {"sort_order", double(id)}};
}

inline QJsonObject boardRow(qint64 rank, qint64 userId, const QString& name, qint64 points) {
    return QJsonObject{{"rank", double(rank)}, {"user_id", double(userId)}, {"display_name", name}, {"points", double(points)}};
}

// The handlers capture this, so the object must stay at one address and live as long as requests
// can arrive.
struct ChallengesServer {
    QJsonArray catalogue{challenge(1, "crossword"), challenge(2, "anagram"), challenge(3, "word_wheel")};
    // Applies to the catalogue, rounds, stats and name; the boards are sent with data and meta
    // whatever its value.
    bool wrap = false;  // answers under "data"
    // Statuses for the next round posts, in order; 201 once they run out.
    std::deque<int> postStatuses;
    // Holds accepted rounds only: a refused post returns before the append.
    QList<QJsonObject> posted;
    QJsonObject stats{{"totals", QJsonObject{{"total_rounds", 4}, {"total_points", 300}}}, {"games", QJsonArray{}}};
    QJsonObject name{{"name", "Sara"}, {"can_change", true}};
    // The boards' rows, served a page at a time with "meta"; the player's own row as "me".
    QList<QJsonObject> overallRows;
    QHash<qint64, QList<QJsonObject>> gameRows;
    std::optional<QJsonObject> me;

    // Query values that are missing or below 1 become 1, which also keeps the division by limit
    // from being by zero. With 45 rows, limit 20 and page 3, rows 40 to 44 are sent and totalPages
    // is (45 + 19) / 20 = 3. A page past the end gives an empty data array.
    FakeResponse page(const QList<QJsonObject>& rows, const FakeRequest& r) const {
        const int limit = std::max(1, r.query().queryItemValue("limit").toInt());
        const int number = std::max(1, r.query().queryItemValue("page").toInt());
        QJsonArray data;
        for (int i = (number - 1) * limit; i < std::min<int>(rows.size(), number * limit); ++i) data.append(rows[i]);
        QJsonObject body{{"data", data},
                         {"meta", QJsonObject{{"total", double(rows.size())}, {"limit", limit}, {"page", number},
                                              {"totalPages", std::max<int>(1, (int(rows.size()) + limit - 1) / limit)}}}};
        if (me) body.insert("me", *me);
        return FakeResponse::json(body);
    }

    QJsonValue shaped(const QJsonValue& v) const { return wrap ? QJsonValue(QJsonObject{{"data", v}}) : v; }

    void install(testing_support::FakeService& service) {
        service.on("GET", "/v2/challenges", [this](const FakeRequest&) { return FakeResponse::json(shaped(catalogue)); });
        service.on("POST", "/v2/challenges/rounds", [this](const FakeRequest& r) {
            // A queued status is used up by one post, whether it accepts or refuses.
            const int status = postStatuses.empty() ? 201 : postStatuses.front();
            if (!postStatuses.empty()) postStatuses.pop_front();
            if (status >= 300) return FakeResponse::json(QJsonObject{{"message", "refused"}}, status);
            posted.append(r.jsonObject());
            QJsonObject saved = r.jsonObject();
            // Taken after the append, so the first saved round has id 1.
            saved.insert("id", double(posted.size()));
            return FakeResponse::json(shaped(saved), status);
        });
        service.on("GET", "/v2/challenges/leaderboard/overall", [this](const FakeRequest& r) { return page(overallRows, r); });
        service.on("GET", "/v2/challenges/leaderboard", [this](const FakeRequest& r) {
            return page(gameRows.value(r.query().queryItemValue("challenge_id").toLongLong()), r);
        });
        service.on("GET", "/v2/challenges/me/stats", [this](const FakeRequest&) { return FakeResponse::json(shaped(stats)); });
        service.on("GET", "/v2/challenges/me/name", [this](const FakeRequest&) { return FakeResponse::json(shaped(name)); });
        service.on("PATCH", "/v2/challenges/me/name", [this](const FakeRequest& r) {
            // The change is made on a copy, so a later GET of the name still gives the old one.
            QJsonObject changed = name;
            changed.insert("name", r.jsonObject().value("name"));
            changed.insert("can_change", false);
            return FakeResponse::json(shaped(changed));
        });
    }
    // Every challenges call drops its connection, as when the network is gone; install() again
    // to come back.
    void goOffline(testing_support::FakeService& service) {
        // The deferred form hands over the open exchange, so it can be aborted without any status
        // being sent.
        auto abort = [](testing_support::FakeExchange* e) { e->abort(); };
        for (const char* path : {"/v2/challenges", "/v2/challenges/me/stats", "/v2/challenges/me/name",
                                 "/v2/challenges/leaderboard", "/v2/challenges/leaderboard/overall"})
            service.onDeferred("GET", QString::fromLatin1(path), abort);
        service.onDeferred("POST", "/v2/challenges/rounds", abort);
        service.onDeferred("PATCH", "/v2/challenges/me/name", abort);
    }
    // The game ids of the posted rounds, by their challenge id.
    QList<qint64> postedChallengeIds() const {
        QList<qint64> out;
        for (const QJsonObject& p : posted) out << qint64(p.value("challenge_id").toDouble());
        return out;
    }
    QList<qint64> postedPoints() const {
        QList<qint64> out;
        for (const QJsonObject& p : posted) out << qint64(p.value("points").toDouble());
        return out;
    }
};

struct ChallengesWorld {
    session_testing::Session session;
    ChallengesServer server;
    std::shared_ptr<app::ChallengesRepository> repository;
    bool signedIn = false;
    std::optional<qint64> userId;

    ChallengesWorld() {
        server.install(session.service);
        repository = std::make_shared<app::ChallengesRepository>(session.http);
    }

    // A service as the binding makes it, over the same stored file (a "restart" makes another).
    std::shared_ptr<app::ChallengesService> makeService(bool init = true) {
        auto service = std::make_shared<app::ChallengesService>(repository, session.storage);
        // Both probes are set before onInit() so that it runs with them in place. They read the
        // world's fields on each call, so signIn() and signOut() take effect in services already
        // made. The service must not outlive this world.
        service->signInProbe = [this] { return signedIn; };
        service->userProbe = [this] { return userId; };
        if (init) service->onInit();
        return service;
    }
    // Changes what the probes answer and nothing more; the service is told of the event when the
    // test calls onSignedIn().
    void signIn(qint64 id) {
        signedIn = true;
        userId = id;
    }
    void signOut() {
        signedIn = false;
        userId.reset();
    }
    QString stored(const char* key) { return session.storage->getString(QString::fromLatin1(key)).value_or(QString()); }
    static bool until(const std::function<bool()>& pred) { return testing_support::FakeService::waitUntil(pred); }
};

}  // namespace challenges_testing
