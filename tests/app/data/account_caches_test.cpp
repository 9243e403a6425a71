// What long-lived services hold of an account in memory goes with its sign-out: two users sign in
// in turn and the second never sees the first one's balance, day's points or agent list.

#include "app/data/repositories/agents.repository.h"
#include "app/data/services/account_caches.h"
#include "app/data/services/agents.service.h"
#include "app/data/services/game_points.service.h"
#include "app/data/services/game_scores.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/learning_session.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {

// A failed result gives an empty list, so comparing with one expected id also fails when the
// request itself failed.
QStringList agentIds(const Result<QList<AgentCapability>>& list) {
    QStringList out;
    if (list)
        for (const AgentCapability& a : *list) out << a.agentId;
    return out;
}

}  // namespace

TEST(AccountCaches, TheNextUserStartsFromNothingOfThePreviousOne) {
    // The virtual day must equal the day written in the ledger JSON below, so change the two dates
    // together.
    platform::VirtualClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::LocalTime));
    platform::ScopedClock scoped(clock);
    auto& registry = platform::Registry::instance();
    // The registry is one instance shared by the whole process, so services put there by an
    // earlier test are dropped first.
    registry.reset();
    testing_support::FakeService service;
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    storage->values.insert(GameDailyLedger::kStorageKey, R"({"day":"2026-03-07","games":{"anagram":40}})");
    const BuildSettingsObject settings = BuildSettingsObject::local(service.port());
    HttpHelperImpl http(settings, storage.get());
    auto agents = registry.put<AgentsService>(
        std::make_shared<AgentsService>(std::make_shared<AgentsRepository>(&http, storage, settings, http.network())));
    auto* points = registry.put<GamePointsService>(std::make_shared<GamePointsService>());
    auto* ledger = registry.put<GameDailyLedger>(std::make_shared<GameDailyLedger>(storage));
    auto auth = std::make_shared<testing_support::TestAuth>();
    watchSessionForAccountCaches(*auth);
    // A second call for the same route takes the place of the first answer. The handler copies the
    // JSON object, since it runs after this lambda has returned.
    const auto serveAgents = [&service](const char* id) {
        const QJsonObject a{{"agentId", id}, {"titleAr", id}, {"description", "وصف"}, {"acceptedInputs", QJsonArray{}}};
        service.on("GET", "/api/v1/agents", [a](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{a}}}); });
    };

    // The first user plays and asks for the agents they may use.
    auth->signIn(7);
    serveAgents("tafsir");
    EXPECT_EQ(agentIds(runTask(agents->listAgents())), QStringList{"tafsir"});
    points->adoptAccountTotal(300);
    runTask(points->settleRound(25));
    // Proves that the ledger really held points before the sign-out; otherwise the empty check
    // below would pass without anything being cleared.
    ASSERT_EQ(ledger->pointsByGame().value("anagram"), 40);

    // They sign out; another user signs in.
    auth->signOut();
    // Nothing is awaited between the sign-out and these checks, so the clearing has to be complete
    // when signOut returns.
    EXPECT_EQ(points->totalPoints.peek(), 0);
    EXPECT_EQ(points->lastRoundPoints.peek(), 0);
    EXPECT_TRUE(ledger->pointsByGame().isEmpty());
    EXPECT_FALSE(agents->cachedAgents().has_value());
    auth->signIn(8);
    serveAgents("statistics");
    EXPECT_EQ(agentIds(runTask(agents->listAgents())), QStringList{"statistics"});
    // One request per user. A count of 1 would mean that the second list was answered from memory.
    EXPECT_EQ(service.count("GET", "/api/v1/agents"), 2);
    // The agents repository was given a raw pointer to the local http object, so the registry lets
    // go of its services before that object is destroyed.
    registry.reset();
}
