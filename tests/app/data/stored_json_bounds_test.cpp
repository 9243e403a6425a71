// Numbers read back from stored JSON become integers only within the exact range of a double
// (2^53): beyond it the conversion is wrong, or undefined (1e300).

#include "app/data/services/game_scores.service.h"
#include "platform/time/clock.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

TEST(StoredJsonBounds, TheDailyLedgerKeepsOnlyExactIntegers) {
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
