/*
 * Builds a running app session on a fake HTTP service, so that tests can exercise the games'
 * controllers and screens without a network. The constructor installs the replies, and a test then
 * fills the `server` fields before `start` creates the session and the challenges service. `nav`
 * is called after that, and only by tests that need a window. Services and controllers go through
 * the process-wide registry, while this object owns the session, the fake data and the window.
 */
#pragma once
// The games' server side as the app wires it, against the fake service: the real session (signed
// in as a user or not), the challenges service over a real key-value file, registered as the main
// binding registers it, and the boards and statistics served from memory.

#include "app/data/services/account_caches.h"
#include "app/data/services/challenges.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/games/settings/game_player_profile.h"
#include "app/presentation/games/stats/games_stats.controller.h"
#include "platform/navigation/nav_root.h"
#include "tests/app/data/challenges/challenges_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QStandardPaths>

namespace games_testing {

using challenges_testing::boardRow;
using challenges_testing::challenge;
using testing_support::FakeRequest;
using testing_support::FakeResponse;

// The texts of every label under a widget.
inline QStringList labelTexts(QWidget* w) {
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>()) out << l->text();
    return out;
}

// `root` is declared last because members are destroyed in reverse order and the window depends on
// what stands above it. `auth` and `challenges` are plain pointers that stay null until `start`
// has run.
struct GamesWorld {
    session_testing::Session session;
    challenges_testing::ChallengesServer server;
    std::shared_ptr<app::ChallengesRepository> repository;
    app::AuthService* auth = nullptr;
    app::ChallengesService* challenges = nullptr;
    std::unique_ptr<platform::NavRoot> root;

    GamesWorld() {
        server.install(session.service);
        session.service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        session.service.on("POST", "/v2/auth/logout", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}); });
        repository = std::make_shared<app::ChallengesRepository>(session.http);
    }
    // The window is destroyed first, then settling runs while the session and the fake server
    // still exist for whatever is left to finish.
    ~GamesWorld() {
        root.reset();
        navtest::settle();
    }

    // The session first (signed in as `id`, or not), then the challenges service.
    void start(std::optional<qint64> id) {
        // The stored session and the /me reply hold the same user object, and both must be in
        // place before `session.start()` runs. Without an id nothing is stored, which gives a
        // signed-out start.
        if (id) {
            const QJsonObject user = session_testing::userJson(*id);
            session.storeSession("a1", "r1", user);
            session.service.on("GET", "/v2/auth/me", [user](const FakeRequest&) { return FakeResponse::json(user); });
        }
        auth = &session.start();
        auto service = std::make_shared<app::ChallengesService>(repository, session.storage);
        challenges = platform::Registry::instance().put(service);
        app::watchSessionForChallenges(*auth);
        app::watchSessionForAccountCaches(*auth);
        settle();
    }
    // The first call registers a factory and later calls find that registration, so a test may ask
    // for the controller repeatedly.
    app::GamesStatsController* stats() {
        auto& r = platform::Registry::instance();
        if (!r.isRegistered<app::GamesStatsController>())
            r.lazyPut<app::GamesStatsController>([] { return std::make_shared<app::GamesStatsController>(); }, {}, true);
        return r.find<app::GamesStatsController>();
    }
    app::GamePlayerProfile* profile() {
        auto& r = platform::Registry::instance();
        if (!r.isRegistered<app::GamePlayerProfile>()) {
            // The storage is copied into the factory, so the lambda does not hold on to this
            // object.
            auto storage = session.storage;
            r.lazyPut<app::GamePlayerProfile>([storage] { return std::make_shared<app::GamePlayerProfile>(app::GamePreferencesService(storage)); }, {}, true);
        }
        return r.find<app::GamePlayerProfile>();
    }
    // Routes are set before the jump to "/main", which needs them. A second call replaces the
    // window, so a reference returned earlier is no longer valid.
    platform::Nav& nav(QSize size = {480, 800}) {
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(size);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main"), navtest::page("/auth")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
        return root->nav();
    }
    // The predicate is never true, so each round waits out its full limit of 30 before the
    // navigation settles. Use `until` where there is a condition to wait for.
    void settle(int rounds = 3) {
        for (int i = 0; i < rounds; ++i) {
            testing_support::FakeService::waitUntil([] { return false; }, 30);
            navtest::settle();
        }
    }
    static bool until(const std::function<bool()>& pred) { return testing_support::FakeService::waitUntil(pred); }
    // Rows "p1".."pN" for a board, ranks in order.
    static QList<QJsonObject> rows(int n, qint64 firstUser = 100) {
        QList<QJsonObject> out;
        for (int i = 1; i <= n; ++i) {
            // With the default `firstUser`, row 1 is user 101 with 4990, and row 45 is user 145
            // with 4550.
            QJsonObject row = boardRow(i, firstUser + i, QStringLiteral("لاعب %1").arg(i), 5000 - i * 10);
            row.insert("rounds", i % 12 + 1);
            // The remainders vary the rows predictably: row 5 has 0 roots found, and row 12 wraps
            // round to 1 round.
            row.insert("roots_found", i % 5);
            row.insert("roots_total", 10);
            row.insert("accuracy", 70 + i % 30);
            row.insert("duration_ms", 40000 + i * 1000);
            out << row;
        }
        return out;
    }
};

}  // namespace games_testing
