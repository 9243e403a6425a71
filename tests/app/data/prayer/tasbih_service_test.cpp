// The free tasbih's stored counts: read back clamped to one round, unreadable values as 0, and
// written under their two keys.
#include "app/data/services/tasbih.service.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <climits>

using namespace app;

// The argument of load is the size of a round, so a count must lie between 0 and 32: 40 becomes 32
// and -4 becomes 0. Rounds are bounded only by the int: 99999999999 gives INT_MAX and not the 0 of
// an unreadable text.
TEST(TasbihServiceTest, ReadsTheStoredCountsClampedAndUnreadableOnesAsZero) {
    struct Case {
        const char* name;
        std::optional<QString> count, rounds;
        int expectedCount, expectedRounds;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, 0, 0},
        {"plain numbers", QStringLiteral("7"), QStringLiteral("3"), 7, 3},
        {"not numbers", QStringLiteral("x"), QStringLiteral("y"), 0, 0},
        {"a count past the round", QStringLiteral("40"), QStringLiteral("1"), 32, 1},
        {"below zero", QStringLiteral("-4"), QStringLiteral("-1"), 0, 0},
        {"more rounds than an int holds", QStringLiteral("1"), QStringLiteral("99999999999"), 1, INT_MAX},
    };
    for (const Case& c : cases) {
        auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
        // A key is written only when the case has a value, so nullopt tests a missing key and not
        // an empty text.
        if (c.count) storage->setString(QStringLiteral("tasbih_count"), *c.count);
        if (c.rounds) storage->setString(QStringLiteral("tasbih_rounds"), *c.rounds);
        const TasbihService::Counts read = TasbihService(storage).load(33);
        EXPECT_EQ(read.count, c.expectedCount) << c.name;
        EXPECT_EQ(read.rounds, c.expectedRounds) << c.name;
    }
}

TEST(TasbihServiceTest, SavesBothCountsAndWithoutAContainerDoesNothing) {
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    TasbihService service(storage);
    service.save({12, 4});
    EXPECT_EQ(storage->getString(QStringLiteral("tasbih_count")), QStringLiteral("12"));
    EXPECT_EQ(storage->getString(QStringLiteral("tasbih_rounds")), QStringLiteral("4"));
    EXPECT_EQ(service.load(33).count, 12);
    // A null store is allowed: save drops the counts and load answers 0, so the object itself
    // remembers nothing of the 1 just saved.
    TasbihService none(nullptr);
    EXPECT_NO_THROW(none.save({1, 1}));
    EXPECT_EQ(none.load(33).count, 0);
}
