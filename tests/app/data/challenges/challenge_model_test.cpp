/*
 * Checks how JSON from the challenges endpoints becomes records and how records become JSON text
 * again. The first tests feed single values to the loose readers, which fall back on a default
 * when a value does not fit. The later ones pass whole objects through fromJson and toJsonText,
 * comparing exact text so that key order is checked too, and reading it back to get an equal
 * record. Tests that depend on the present time put a virtual clock in place first.
 */
#include "app/data/models/challenge.model.h"
#include "platform/time/clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace app;
using namespace app::challenge_json;

namespace {

// QJsonDocument accepts an array or object at the top level, so a bare value such as 12.5 is
// wrapped as [12.5] and taken out again. Text that does not parse gives an Undefined value.
QJsonValue parsed(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

QJsonObject object(const char* text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

// The fallback of -1 differs from zero, so a rejected input cannot be mistaken for a parsed 0. The
// last row of the table is 2^53 + 1, which a double cannot hold, so it passes only if the value
// never goes through one. 1e300 is a number but lies outside qint64, so it falls back too.
TEST(ChallengeReadersTest, IntegersRoundHalvesAwayFromZeroAndFallBackOnAnythingElse) {
    struct Case {
        const char* json;
        qint64 expected;
    } cases[] = {
        {"12", 12},       {"\"12.5\"", 13},  {"\"-2.5\"", -3},  {"7.5", 8},        {"-7.5", -8},
        {"\"abc\"", -1},  {"true", -1},     {"null", -1},     {"[1]", -1},       {"{}", -1},
        {"\" 42 \"", 42}, {"1e300", -1},    {"\"1e300\"", -1}, {"\"inf\"", -1},   {"9007199254740993", 9007199254740993},
    };
    for (const Case& c : cases) EXPECT_EQ(asInt(parsed(c.json), -1), c.expected) << c.json;
    EXPECT_EQ(asInt(QJsonValue(std::numeric_limits<double>::quiet_NaN()), -1), -1);
    EXPECT_EQ(asInt(QJsonValue(QJsonValue::Undefined), 5), 5);
    EXPECT_FALSE(asIntOrNull(parsed("\"x\"")));
    EXPECT_EQ(asIntOrNull(parsed("\"3\"")), 3);
}

// A fallback of true beside an expected false proves that the text itself was read: "TRUE" and
// "yes" are false, not unreadable. Null is what takes the fallback, in both directions.
TEST(ChallengeReadersTest, FlagsTextsAndRealsFollowTheirRules) {
    EXPECT_TRUE(asBool(parsed("\"1\"")));
    EXPECT_FALSE(asBool(parsed("\"TRUE\""), true));
    EXPECT_FALSE(asBool(parsed("\"yes\""), true));
    EXPECT_FALSE(asBool(parsed("0.0"), true));
    EXPECT_TRUE(asBool(parsed("2")));
    EXPECT_TRUE(asBool(parsed("null"), true));
    EXPECT_FALSE(asBool(parsed("null"), false));
    EXPECT_EQ(asString(parsed("42")), "42");
    EXPECT_EQ(asString(parsed("12.5")), "12.5");
    EXPECT_EQ(asString(parsed("null")), "");
    EXPECT_FALSE(asStringOrNull(parsed("\"\"")));
    EXPECT_EQ(asStringOrNull(parsed("5")), "5");
    EXPECT_DOUBLE_EQ(asDouble(parsed("\"87.5\"")), 87.5);
    EXPECT_DOUBLE_EQ(asDouble(parsed("true")), 0.0);
}

TEST(ChallengeReadersTest, DatesFromMillisecondsAndIsoTexts) {
    const std::optional<QDateTime> epoch = asDate(parsed("0"));
    ASSERT_TRUE(epoch);
    // Milliseconds come back in local time. ISO text with a Z stays UTC, while text without a zone
    // is local and keeps its hour, 10, whatever zone the machine is in.
    EXPECT_EQ(epoch->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(epoch->toMSecsSinceEpoch(), 0);
    EXPECT_FALSE(asDate(parsed("\"\"")));
    EXPECT_FALSE(asDate(parsed("\"not a date\"")));
    const std::optional<QDateTime> utc = asDate(parsed("\"2024-05-01T10:00:00Z\""));
    ASSERT_TRUE(utc);
    EXPECT_EQ(utc->timeSpec(), Qt::UTC);
    const std::optional<QDateTime> local = asDate(parsed("\"2024-05-01T10:00:00\""));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local->time().hour(), 10);
}

TEST(ChallengeRecordsTest, ACatalogueEntryWithoutActiveIsActiveAndWritesItsKeysInOrder) {
    const ChallengeDto c = ChallengeDto::fromJson(object(R"({"id":"4","key":"crossword","name":"X","sort_order":2.4})"));
    EXPECT_EQ(c.id, 4);
    EXPECT_TRUE(c.active);
    EXPECT_EQ(c.sortOrder, 2);
    EXPECT_EQ(c.toJsonText(),
              R"({"id":4,"key":"crossword","name":"X","description":"","icon":"","sort_order":2,"active":true})");
    EXPECT_EQ(ChallengeDto::fromJson(QJsonDocument::fromJson(c.toJsonText().toUtf8()).object()), c);
}

TEST(ChallengeRecordsTest, ARoundRequestAndAQueuedRoundKeepTheirKeyOrder) {
    const CreateChallengeRound request{3, 120, 45000, 4, 6, 11};
    // QJsonObject sorts its keys, so this order, with challenge_id first and moves last, has to
    // come from the writer itself.
    EXPECT_EQ(request.toJsonText(),
              R"({"challenge_id":3,"points":120,"duration_ms":45000,"roots_found":4,"roots_total":6,"moves":11})");
    PendingChallengeRound round;
    round.gameId = "anagram";
    round.points = 5;
    round.queuedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 7), Qt::LocalTime);
    EXPECT_EQ(round.toJsonText(),
              R"({"game_id":"anagram","points":5,"duration_ms":0,"roots_found":0,"roots_total":0,"moves":0,"queued_at":"2024-05-01T10:00:00.007"})");
    const PendingChallengeRound back = PendingChallengeRound::fromJson(QJsonDocument::fromJson(round.toJsonText().toUtf8()).object());
    EXPECT_EQ(back, round);
    EXPECT_FALSE(back.userId);
    round.userId = 9;
    EXPECT_TRUE(round.toJsonText().endsWith(R"("user_id":9})"));
    EXPECT_EQ(PendingChallengeRound::fromJson(QJsonDocument::fromJson(round.toJsonText().toUtf8()).object()), round);
}

TEST(ChallengeRecordsTest, AQueuedRoundWithoutATimeTakesNow) {
    platform::VirtualClock clock(QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::LocalTime));
    platform::ScopedClock scoped(clock);
    EXPECT_EQ(PendingChallengeRound::fromJson(object(R"({"game_id":"x","queued_at":"junk"})")).queuedAt,
              QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::LocalTime));
}

TEST(ChallengeRecordsTest, PagesFromBareArraysAndObjects) {
    // The bare 5 is skipped, leaving three rows. A bare array has no meta, so limit and total come
    // from the row count, 3 and 3; an empty array gets limit 10 instead of 0.
    auto page = GameBoardPage::fromJson(parsed(R"([{"rank":1},{"rank":2},5,{"rank":3}])"), &LeaderboardEntry::fromJson);
    EXPECT_EQ(page.items.size(), 3);
    EXPECT_FALSE(page.me);
    EXPECT_EQ(page.meta.limit, 3);
    EXPECT_EQ(page.meta.total, 3);
    EXPECT_EQ(page.meta.totalPages, 1);
    page = GameBoardPage::fromJson(parsed("[]"), &LeaderboardEntry::fromJson);
    EXPECT_EQ(page.meta.limit, 10);
    EXPECT_EQ(page.meta.total, 0);
    EXPECT_FALSE(page.isNotEmpty());

    // Page counts are rounded up: 41 rows at 20 a page make 3. A limit of 0 gives 1, and so does a
    // total of 0. A totalPages sent by the server wins, 7 over the computed 3.
    struct Case {
        const char* meta;
        qint64 pages;
    } cases[] = {{R"({"total":41,"limit":20})", 3}, {R"({"total":41,"limit":0})", 1}, {R"({"total":0,"limit":20})", 1},
                 {R"({"total":41,"limit":20,"totalPages":7})", 7}};
    for (const Case& c : cases) {
        const QByteArray text = QByteArray(R"({"data":[{"rank":1}],"me":{"rank":9,"points":"40"},"meta":)") + c.meta + "}";
        page = GameBoardPage::fromJson(QJsonDocument::fromJson(text).object(), &LeaderboardEntry::fromJson);
        EXPECT_EQ(page.meta.totalPages, c.pages) << c.meta;
        ASSERT_TRUE(page.me);
        EXPECT_EQ(page.me->rank, 9);
        EXPECT_EQ(page.me->points, 40);
    }
    // Not an object and not an array: an empty page.
    page = GameBoardPage::fromJson(parsed("\"x\""), &LeaderboardEntry::fromJson);
    EXPECT_TRUE(page.items.isEmpty());
}

TEST(ChallengeRecordsTest, OverallRowsFallBackToTheShortKeysOnlyWhenTheLongOnesAreMissing) {
    // Presence decides, not size: total_points is 0 but present, so points 50 is ignored. A null
    // total_roots_found counts as missing, so roots_found gives 3.
    auto row = OverallLeaderboardEntry::fromJson(object(R"({"total_points":0,"points":50,"rounds":4,"total_roots_found":null,"roots_found":3})"));
    EXPECT_EQ(row.points, 0);
    EXPECT_EQ(row.rounds, 4);
    EXPECT_EQ(row.rootsFound, 3);
    row = OverallLeaderboardEntry::fromJson(object(R"({"points":50,"country":""})"));
    EXPECT_EQ(row.points, 50);
    EXPECT_FALSE(row.country);
}

TEST(ChallengeRecordsTest, StatisticsFindAGameByKeyAndReadBrokenPartsAsZero) {
    const UserChallengeStats stats = UserChallengeStats::fromJson(
        object(R"({"totals":{"total_rounds":"4","accuracy":"87.5"},"games":[3,{"key":"anagram","rounds":2,"best_duration_ms":"x"}]})"));
    EXPECT_EQ(stats.totals.totalRounds, 4);
    EXPECT_DOUBLE_EQ(stats.totals.accuracy, 87.5);
    ASSERT_EQ(stats.games.size(), 1);
    ASSERT_TRUE(stats.forKey("anagram"));
    EXPECT_FALSE(stats.forKey("anagram")->bestDurationMs);
    EXPECT_FALSE(stats.forKey("crossword"));
    EXPECT_EQ(UserChallengeStats::fromJson(object(R"({"totals":5})")).totals.totalRounds, 0);
}

TEST(ChallengeRecordsTest, ThePlayerNameCanChangeWhenItsNextDateHasCome) {
    platform::VirtualClock clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    platform::ScopedClock scoped(clock);
    GamePlayerName name;
    name.name = "  ";
    EXPECT_FALSE(name.hasName());
    EXPECT_FALSE(name.canChangeNow());
    // The instant itself counts as come: a date one second before now and one exactly now allow a
    // change, one second after does not. Without any date, as above, the answer is no. The
    // canChange flag overrides a date that still lies ahead.
    name.nextChangeAt = clock.now().addSecs(-1).toLocalTime();
    EXPECT_TRUE(name.canChangeNow());
    name.nextChangeAt = clock.now().toLocalTime();
    EXPECT_TRUE(name.canChangeNow());
    name.nextChangeAt = clock.now().addSecs(1).toLocalTime();
    EXPECT_FALSE(name.canChangeNow());
    name.canChange = true;
    EXPECT_TRUE(name.canChangeNow());
    name.name = "Sara";
    name.nameChangedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toLocalTime();
    // Local time goes out as UTC with milliseconds and a Z, then comes back as local, so the round
    // trip gives an equal record.
    EXPECT_TRUE(name.toJsonText().contains(R"("name_changed_at":"2024-05-01T10:00:00.000Z")"));
    const GamePlayerName back = GamePlayerName::fromJson(QJsonDocument::fromJson(name.toJsonText().toUtf8()).object());
    EXPECT_EQ(back, name);
    EXPECT_EQ(back.nameChangedAt->timeSpec(), Qt::LocalTime);
    GamePlayerName none;
    // Unset dates are written as null here, unlike a queued round's user_id, which is left out.
    EXPECT_TRUE(none.toJsonText().endsWith(R"("name_changed_at":null,"next_change_at":null})"));
}
