// Numbers read back from stored JSON become integers only within the exact range of a double
// (2^53): beyond it the conversion is wrong, or undefined (1e300).

#include "app/data/services/game_scores.service.h"
#include "app/presentation/games/settings/game_player_profile.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/learning_session.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <limits>

// The limit itself is included: 2^53 is kept. 1e18 would fit a 64-bit integer but is still
// refused, because doubles that large no longer tell neighbouring integers apart.
TEST(StoredJsonBounds, TheDailyLedgerKeepsOnlyExactIntegers) {
    // Fixed to the day named in the stored text, so no entry can be missing merely because the
    // date has moved on.
    platform::VirtualClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::LocalTime));
    platform::ScopedClock scoped(clock);
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    storage->values.insert(app::GameDailyLedger::kStorageKey,
                           R"({"day":"2026-03-07","games":{"anagram":5,"edge":9007199254740992,"past":1e18,)"
                           R"("huge":1e300,"low":-9.223372036854775808e18,"tiny":-1e300}})");
    const app::GameDailyLedger today(storage);
    EXPECT_EQ(today.pointsByGame().value("anagram"), 5);
    EXPECT_EQ(today.pointsByGame().value("edge"), 9007199254740992ll);
    for (const char* key : {"past", "huge", "low", "tiny"}) EXPECT_FALSE(today.pointsByGame().contains(key)) << key;
    EXPECT_EQ(today.pointsByGame().size(), 2);
}

// A cached name is kept when its owner is the signed-in user or null. 4.2e1 counts as 42 because
// the value matters and not the spelling, while 42.5 is not cut down to 42. 9007199254740994
// equals its user exactly and is refused all the same, for lying beyond 2^53.
TEST(StoredJsonBounds, ThePlayerNameCacheBelongsOnlyToAnExactOwner) {
    // The user whose id a cast of 1e300 or -1e300 lands on, and one past the exact range of a double.
    const struct {
        // Pasted into the JSON as it stands, which lets a row hold null or an exponent.
        const char* owner;
        qint64 user;
        bool kept;
    } cases[] = {
        {"42", 42, true},
        {"null", 42, true},
        {"1e300", std::numeric_limits<qint64>::min(), false},
        {"-1e300", std::numeric_limits<qint64>::min(), false},
        {"9007199254740994", 9007199254740994ll, false},
        {"4.2e1", 42, true},
        {"42.5", 42, false},
    };
    auto& registry = platform::Registry::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        registry.reset();
        auto auth = std::make_shared<testing_support::TestAuth>();
        auth->signIn(c.user);
        // Registered under the base type, so a lookup for AuthService finds the test class.
        registry.put<app::AuthService>(auth);
        auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
        storage->values.insert(QStringLiteral("games_server_player_name_v1"),
                               QStringLiteral(R"({"user_id":%1,"name":{"name":"Sara","can_change":true}})").arg(c.owner));
        const app::GamePlayerProfile profile{app::GamePreferencesService(storage)};
        EXPECT_EQ(profile.serverName.peek().has_value(), c.kept);
    }
    registry.reset();
}
