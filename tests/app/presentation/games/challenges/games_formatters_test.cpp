/*
 * Feeds fixed numbers, dates and country strings to the Arabic text helpers of the statistics and
 * leaderboard screens and compares the whole result. The helpers are called directly, with no
 * widget or service behind them; only the relative dates depend on the time, which a virtual clock
 * holds still. The inputs sit on the edges where the wording or rounding changes.
 */
#include "app/presentation/shared/games/leaderboard.style.h"
#include "app/presentation/games/stats/stats_shared.h"
#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace app;

TEST(GamesStatsFormattersTest, CountsTakeTheirArabicForms) {
    // One and two are written without a digit, 3 to 10 take the plural and 11 onward the singular;
    // a negative count reads as zero.
    const std::pair<qint64, QString> rounds[] = {{0, "0 جولة"}, {1, "جولة"},      {2, "جولتان"},     {3, "3 جولات"},
                                                 {10, "10 جولات"}, {11, "11 جولة"}, {100, "100 جولة"}, {-4, "0 جولة"}};
    for (const auto& [n, text] : rounds) EXPECT_EQ(arabicRounds(n), text) << n;
    EXPECT_EQ(arabicCounted(2, nouns::game()), "لعبتان");
    // The adjective after the count agrees with it: dual with the dual.
    const std::pair<qint64, QString> saved[] = {{1, "جولة محفوظة"}, {2, "جولتان محفوظتان"}, {3, "3 جولات محفوظة"}, {11, "11 جولة محفوظة"}};
    for (const auto& [n, text] : saved) EXPECT_EQ(arabicSavedRounds(n), text) << n;
    EXPECT_EQ(arabicInt(-3), "0");
}

TEST(GamesStatsFormattersTest, WhenReadsDaysWeeksMonthsAndThenTheDate) {
    // The scoped clock stands in for the real one until the test ends, so day differences can't
    // shift at midnight.
    platform::VirtualClock clock(QDateTime(QDate(2025, 6, 10), QTime(12, 0), Qt::LocalTime));
    platform::ScopedClock scoped(clock);
    const QDateTime now = clock.now();
    // Weeks and months are whole divisions: 29 days / 7 gives 4 weeks, 364 / 30 gives 12 months. A
    // future date (-3) reads as today.
    const std::pair<int, QString> cases[] = {{0, "اليوم"},         {-3, "اليوم"},          {1, "أمس"},
                                             {2, "أول أمس"},       {3, "قبل 3 أيام"},      {7, "قبل أسبوع"},
                                             {14, "قبل أسبوعين"},  {29, "قبل 4 أسابيع"},   {30, "قبل شهر"},
                                             {364, "قبل 12 شهرًا"}};
    for (const auto& [days, text] : cases) EXPECT_EQ(arabicWhen(now.addDays(-days)), text) << days;
    EXPECT_EQ(arabicWhen(now.addDays(-400)), QDate(2025, 6, 10).addDays(-400).toString("d/M/yyyy"));
    EXPECT_EQ(arabicWhen(std::nullopt), "—");
}

TEST(GamesStatsFormattersTest, PlayTimesClocksAndPercents) {
    const std::pair<qint64, QString> play[] = {{59999, "أقل من دقيقة"}, {60000, "دقيقة"},         {180000, "3 دقائق"},
                                               {3600000, "ساعة"},       {3660000, "ساعة ودقيقة"}, {7500000, "ساعتان و5 دقائق"}};
    for (const auto& [ms, text] : play) EXPECT_EQ(arabicPlayTime(ms), text) << ms;
    // Rounds to the nearest second before splitting: 59500 ms becomes 60 s, so "1:00". Minutes run
    // past 59 instead of turning into hours.
    const std::pair<qint64, QString> clock[] = {{65400, "1:05"}, {59500, "1:00"}, {4500000, "75:00"}, {-5, "0:00"}};
    for (const auto& [ms, text] : clock) EXPECT_EQ(arabicClock(ms), text) << ms;
    EXPECT_EQ(arabicPercent(87.5), "88٪");
    EXPECT_EQ(arabicPercent(0.4), "0٪");
    // NaN must end as zero, not reach the text.
    EXPECT_EQ(arabicPercent(std::nan("")), "0٪");
}

TEST(LeaderboardFormattersTest, RoundsRootsDurationsAccuracyAndFlags) {
    EXPECT_EQ(roundsLabel(0), "بلا جولات");
    EXPECT_EQ(roundsLabel(1), "جولة واحدة");
    EXPECT_EQ(roundsLabel(2), "جولتان");
    EXPECT_EQ(roundsLabel(10), "10 جولات");
    EXPECT_EQ(roundsLabel(11), "11 جولة");
    EXPECT_EQ(rootsLabel(0), "");
    EXPECT_EQ(rootsLabel(3), "3 جذور");
    EXPECT_EQ(rootsLabel(25), "25 جذرًا");
    // Only 0 gives the dash; 499 ms is a time that rounds down to 0 seconds.
    const std::pair<qint64, QString> durations[] = {{0, "—"}, {499, "0 ث"}, {59500, "1:00"}, {61000, "1:01"}, {605000, "10:05"}};
    for (const auto& [ms, text] : durations) EXPECT_EQ(formatDuration(ms), text) << ms;
    EXPECT_EQ(formatAccuracy(150), "دقة 100٪");
    EXPECT_EQ(formatAccuracy(-3), "دقة 0٪");
    EXPECT_EQ(formatAccuracy(99.5), "دقة 100٪");
    EXPECT_EQ(countryFlag("eg"), QString::fromUcs4(U"\U0001F1EA\U0001F1EC"));
    // A flag needs exactly two letters, in either case.
    EXPECT_FALSE(countryFlag("EGY"));
    EXPECT_FALSE(countryFlag("e1"));
    EXPECT_FALSE(countryFlag(""));
    EXPECT_FALSE(countryLabel(QString("   ")));
    EXPECT_EQ(countryLabel(QString("Egypt")), "Egypt");
    EXPECT_EQ(countryLabel(QString(" sa ")), QString::fromUcs4(U"\U0001F1F8\U0001F1E6") + " SA");
    EXPECT_EQ(leaderboardInitial("  "), "؟");
    // The initial is a whole visible character: a surrogate pair stays together, and a letter
    // keeps its vowel mark.
    EXPECT_EQ(leaderboardInitial(QString::fromUtf8("😀abc")), QString::fromUtf8("😀"));
    EXPECT_EQ(leaderboardInitial(QString::fromUtf8("بِسم")), QString::fromUtf8("بِ"));
}
