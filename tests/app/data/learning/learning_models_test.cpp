/*
 * Checks the learning models as plain values, without a service or a network. Rules such as the
 * level ladder, the level table and the day streaks run through tables of cases, and each failure
 * prints the input or name of its case. Record reading is tested by turning literal JSON into an
 * object, passing it to fromJson, and then asserting fields or a ParsingException. The tests share
 * no state, except that the date test holds a scoped time zone while it runs. A small helper
 * builds dated progress entries for the day tests.
 */
#include "app/data/models/learning_days.model.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/data/models/learning_level_progression.model.h"
#include "app/data/models/learning_progress.model.h"
#include "app/data/models/difference_learning_group.model.h"
#include "app/data/models/duo_learning_pair.model.h"
#include "app/infrastructure/errors/exceptions.h"
#include "tests/app/data/learning/learning_fixture.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include "tests/support/json_text.h"

using testing_support::jsonObject;

using namespace app;

namespace {


}  // namespace

// The ladder has steps at 2, 3 and 4, giving buckets 1, 2 and 3, and everything from 1.0 up to 2
// stays in bucket 0. The value 0.5 is the exception: it is lifted to an effective 4, so it lands
// in bucket 3 and counts as learned although 0.4 and 1.0 do not.
TEST(LearningLevels, LadderLearnedAndOpenedLevel) {
    struct Case {
        LearningLevel level;
        double effective;
        int bucket;
        bool learned;
        // The level after the root has been opened. Opening raises 0.4 or an absent level to 1.0
        // and leaves 1.5 alone, so it acts as a floor of 1 that spares 0.5.
        double opened;
    };
    const Case cases[] = {
        {std::nullopt, 0, 0, false, 1.0}, {0.0, 0, 0, false, 1.0}, {0.4, 0.4, 0, false, 1.0},
        {0.5, 4, 3, true, 0.5},  // familiar stays familiar: opening it never lowers it
        {1.0, 1, 0, false, 1.0},  {1.5, 1.5, 0, false, 1.5},  {1.99, 1.99, 0, false, 1.99},
        {2.0, 2, 1, true, 2.0},   {3.0, 3, 2, true, 3.0},     {3.5, 3.5, 2, true, 3.5},
        {4.0, 4, 3, true, 4.0},   {7.0, 7, 3, true, 7.0},
    };
    for (const Case& c : cases) {
        // An absent level gets a label of its own, because dereferencing the empty optional would
        // be undefined.
        const std::string at = c.level ? std::to_string(*c.level) : "absent";
        // Exact comparison of doubles works here because each expected value is either the input
        // unchanged or a constant.
        EXPECT_EQ(effectiveLadderLevel(c.level), c.effective) << at;
        EXPECT_EQ(ladderBucket(c.level), c.bucket) << at;
        EXPECT_EQ(isLearnedProgressLevel(c.level), c.learned) << at;
        EXPECT_EQ(openedRootProgressLevel(c.level), c.opened) << at;
    }
}

TEST(LearningLevels, ProgressTimesAreReadAsUtcAndShownLocal) {
    // POSIX zone strings count hours west of Greenwich, so the minus sign means three hours ahead
    // of UTC. The zone must stay in force for the whole test, as the local hour checked in the
    // loop depends on it.
    learning_testing::ScopedTimeZone tz("<+03>-3");
    struct Case {
        QJsonValue value;
        std::optional<qint64> utcMs;
    };
    // The one instant that the three accepted spellings share. A time without a zone is taken as
    // UTC, and 13:00 at +03:00 is 10:00 UTC once the offset is taken off.
    const qint64 tenUtc = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    // Spaces around the text are ignored, but a lower-case z is refused. Null, blank or unreadable
    // values give no time instead of an exception.
    const Case cases[] = {
        {QJsonValue("2024-03-01T10:00:00"), tenUtc},
        {QJsonValue("2024-03-01T10:00:00Z"), tenUtc},
        {QJsonValue(" 2024-03-01T13:00:00+03:00 "), tenUtc},
        {QJsonValue("2024-03-01T10:00:00z"), std::nullopt},
        {QJsonValue(""), std::nullopt},
        {QJsonValue("   "), std::nullopt},
        {QJsonValue(QJsonValue::Null), std::nullopt},
        {QJsonValue("not a date"), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parseProgressUtcDateTime(c.value);
        // A fatal check, because if only the parse succeeded the code below would dereference an
        // empty expected time.
        ASSERT_EQ(parsed.has_value(), c.utcMs.has_value()) << c.value.toString().toStdString();
        if (!parsed) continue;
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), *c.utcMs);
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
        EXPECT_EQ(parsed->time().hour(), 13);  // 10:00 UTC at UTC+3
    }
}

TEST(LearningLevels, ProgressRecordsReadEveryShape) {
    // A level sent as text is dropped without an error, while the rest of the record is still
    // read. The root may be an object that carries its name one step deeper.
    const ProgressLevel flat = ProgressLevel::fromJson(jsonObject(R"({"id": 3, "level": "2", "root": {"root": "كتب"}})"));
    EXPECT_EQ(flat.id, 3);
    EXPECT_FALSE(flat.level);
    EXPECT_EQ(flat.root, QStringLiteral("كتب"));
    // The record may also sit under "progress" with its suggestions beside it. Next roots are
    // accepted as objects or as bare text, and the null is skipped. In the group list the 5 is
    // skipped because it is not an object, and names are trimmed.
    const ProgressLevel nested = ProgressLevel::fromJson(jsonObject(
        R"({"progress": {"id": 4, "level": 0.5, "root": "قول", "updated_at": "2024-03-01T10:00:00"},
            "suggestions": {"nextRoots": [{"root": "رحم"}, "علم", null],
                            "nextGroup": [{"name": " g ", "unlearned_roots": [" a ", null, ""]}, 5]}})"));
    EXPECT_EQ(nested.id, 4);
    EXPECT_EQ(nested.level, 0.5);
    EXPECT_EQ(nested.root, QStringLiteral("قول"));
    EXPECT_TRUE(nested.updatedAt);
    EXPECT_EQ(nested.progressNextRoots, (QStringList{QStringLiteral("رحم"), QStringLiteral("علم")}));
    ASSERT_EQ(nested.progressNextGroups.size(), 1);
    EXPECT_EQ(nested.progressNextGroups[0].name, QStringLiteral("g"));
    EXPECT_EQ(nested.progressNextGroups[0].unlearnedRoots, QStringList{QStringLiteral("a")});
    // The id is stricter than the level: text in its place fails the whole record. A number among
    // the next roots does the same.
    EXPECT_THROW(ProgressLevel::fromJson(jsonObject(R"({"id": "3"})")), ParsingException);
    EXPECT_THROW(LearningSuggestions::fromJson(jsonObject(R"({"suggestions": {"nextRoots": [3]}})")), ParsingException);

    // A fractional id is cut, not rounded, so 2.7 becomes 2. Bare text under "root" leaves the
    // root of a history item empty, whereas ProgressLevel accepts it.
    const ProgressHistoryItem plain = ProgressHistoryItem::fromJson(jsonObject(R"({"id": 2.7, "level": 2, "root": "كتب"})"));
    EXPECT_EQ(plain.id, 2);
    EXPECT_FALSE(plain.root);
    EXPECT_THROW(ProgressHistoryItem::fromJson(jsonObject(R"({"source": 3})")), ParsingException);

    const ProgressStatsModel stats = ProgressStatsModel::fromJson(jsonObject(R"({"percentage_total": 12.5, "occurrences_count_total": 9.9})"));
    EXPECT_EQ(stats.percentage, 12.5);
    EXPECT_EQ(stats.occurrencesCount, 9);

    // Bounds may arrive as numeric text, so "20" reads as 20, and a bound that is not a number is
    // left unset. The percentages are less forgiving: the word "many" throws.
    const RootsHeatmapSectionModel section = RootsHeatmapSectionModel::fromJson(jsonObject(
        R"({"greater_than": "20", "equal": "x", "is_range": true, "roots_percentage": "1.5", "roots_count": 4})"));
    EXPECT_EQ(section.greaterThan, 20);
    EXPECT_FALSE(section.equal);
    EXPECT_EQ(section.rootsCount, 4);
    EXPECT_THROW(RootsHeatmapSectionModel::fromJson(jsonObject(R"({"occurrences_percentage": "many"})")), ParsingException);
    // Only the bounds that were set go into the request, so an unset one is left out instead of
    // being sent as null or zero.
    RootsHeatmapSectionModel only;
    only.greaterThan = 7;
    EXPECT_EQ(writeOrderedJsonObject(only.toRequestJson()), QStringLiteral(R"({"greater_than":7})"));
}

TEST(LearningLevels, SuggestionCountsAndHistoryMerge) {
    ProgressSuggestedGroup group;
    // These names are set directly, past the trimming done by fromJson. The padded " b " here and
    // " a " in the progress list therefore show that the comparison itself trims both sides: a and
    // b match, c does not, giving 2 of 3.
    group.unlearnedRoots = {QStringLiteral("a"), QStringLiteral(" b "), QStringLiteral("c")};
    ProgressLevel a;
    a.root = QStringLiteral(" a ");
    ProgressLevel b;
    b.root = QStringLiteral("b");
    b.level = 0.0;  // any entry counts, whatever its level
    const QList<ProgressLevel> progress{a, b};
    EXPECT_EQ(suggestionProgressCounts(group, progress), std::make_pair(2, 3));
    EXPECT_NEAR(suggestionProgressRatio(group, progress), 2.0 / 3, 1e-9);
    // A group without roots counts as 0 of 0. Its ratio is fixed at 1.0, since there is nothing to
    // divide by, and that holds even when no progress list is given.
    EXPECT_EQ(suggestionProgressCounts(ProgressSuggestedGroup::fromJson(jsonObject("{}")), progress), std::make_pair(0, 0));
    EXPECT_EQ(suggestionProgressRatio(ProgressSuggestedGroup::fromJson(jsonObject("{}")), std::nullopt), 1.0);

    // The tag is stored as the root so that the result shows which list an item came from, even
    // where both lists hold the same id.
    auto item = [](std::optional<qint64> id, const char* tag) {
        ProgressHistoryItem h;
        h.id = id;
        h.root = QString::fromLatin1(tag);
        return h;
    };
    const QList<ProgressHistoryItem> held{item(7, "held7"), item(3, "held3"), item(std::nullopt, "heldNone")};
    const QList<ProgressHistoryItem> recent{item(5, "r5"), item(7, "r7"), item(std::nullopt, "rNone")};
    // Recent items come first in their own order, followed by the held ones whose id is not among
    // them, so held7 gives way to r7. Items without an id cannot be matched: the held one stays
    // and the recent one is left out.
    const QList<ProgressHistoryItem> merged = mergeRecentHistory(held, recent);
    QStringList tags;
    for (const auto& h : merged) tags << *h.root;
    EXPECT_EQ(tags, (QStringList{"r5", "r7", "held3", "heldNone"}));
}

TEST(LearningLevels, LevelsTableEndsAtTheDataRootCount) {
    const QList<LearningLevelEntry> table = LearningLevelProgression::levels();
    ASSERT_EQ(table.size(), 12);
    // The last level starts at 1370 and takes whatever remains of the data's roots. Together with
    // the size of 272 below, this pins the root count to 1642, so a change in the data's count
    // shows up here.
    EXPECT_EQ(table.last(), (LearningLevelEntry{3, 12, kQuranicRootCount - 1370, kQuranicRootCount}));
    EXPECT_EQ(table.last().size, 272);
    struct Case {
        int count;
        int level;
        int needed;
        // The share of the current level already done, not of the whole table. With 669 roots,
        // level 8 has 199 of its 200, so one more root is needed.
        double fraction;
        bool top;
        const char* name;
    };
    // Reaching a boundary moves to the next level at once: 9 is still level 1, and 10 is level 2
    // with a fraction of 0. Negative counts are treated as zero. In the top level nothing more is
    // needed, and its fraction stops at 1.0 however large the count.
    const Case cases[] = {
        {0, 1, 10, 0.0, false, "الأول"},
        {-3, 1, 10, 0.0, false, "الأول"},
        {9, 1, 1, 0.9, false, "الأول"},
        {10, 2, 20, 0.0, false, "الثاني"},
        {669, 8, 1, 199.0 / 200, false, "الثامن"},
        {1369, 11, 1, 299.0 / 300, false, "الحادي عشر"},
        {1370, 12, 0, 0.0, true, "الثاني عشر"},
        {1500, 12, 0, 130.0 / 272, true, "الثاني عشر"},
        {kQuranicRootCount, 12, 0, 1.0, true, "الثاني عشر"},
        {5000, 12, 0, 1.0, true, "الثاني عشر"},
    };
    for (const Case& c : cases) {
        const LevelProgressInfo info = LearningLevelProgression::getProgressInfo(c.count);
        EXPECT_EQ(info.level, c.level) << c.count;
        EXPECT_EQ(info.rootsNeeded, c.needed) << c.count;
        EXPECT_NEAR(info.fraction, c.fraction, 1e-9) << c.count;
        EXPECT_EQ(info.isTop, c.top) << c.count;
        EXPECT_EQ(info.name, QString::fromUtf8(c.name)) << c.count;
    }
}

namespace {

// The default level of 2 counts as learned, so a case passes a level only where that matters. The
// evening time is local, like the days it is compared with.
ProgressLevel learnedOn(const QDate& day, const char* root, double level = 2) {
    ProgressLevel p;
    p.root = QString::fromUtf8(root);
    p.level = level;
    p.updatedAt = QDateTime(day, QTime(20, 30));
    return p;
}

}  // namespace

TEST(LearningDaysTable, StreaksTodayAndGoalDays) {
    const QDate feb1(2026, 2, 1);
    struct Case {
        const char* name;
        QList<ProgressLevel> progress;
        QDate today;
        // Days in a row with something learned, counted back from today. If today has nothing yet,
        // counting starts from yesterday, so a streak is not lost before the day is over.
        int streak;
        int learnedToday;
    };
    // In the case with a gap, 31 January is empty, so the count stops at 1 although 30 January has
    // an entry. Levels 1 and 0 do not make a learning day, but 0.5 does, as the case across the
    // year end shows.
    const QList<Case> cases = {
        {"empty", {}, feb1, 0, 0},
        {"nothing learned", {learnedOn(feb1, "a", 1), learnedOn(feb1, "b", 0)}, feb1, 0, 0},
        {"across a month end", {learnedOn(QDate(2026, 1, 31), "a"), learnedOn(feb1, "b")}, feb1, 2, 1},
        {"yesterday and the day before", {learnedOn(QDate(2026, 1, 31), "a"), learnedOn(QDate(2026, 1, 30), "b")}, feb1, 2, 0},
        {"today and two days ago", {learnedOn(feb1, "a"), learnedOn(QDate(2026, 1, 30), "b")}, feb1, 1, 1},
        {"across a year end", {learnedOn(QDate(2025, 12, 31), "a"), learnedOn(QDate(2026, 1, 1), "b", 0.5)}, QDate(2026, 1, 1), 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countConsecutiveLearningDays(c.progress, c.today), c.streak) << c.name;
        EXPECT_EQ(countProgressLearnedToday(c.progress, c.today), c.learnedToday) << c.name;
    }
    EXPECT_EQ(countProgressLearnedToday(std::nullopt, feb1), 0);
}

TEST(LearningDaysTable, DaysCountEachRootOncePerDayAndGoalIsFive) {
    const QDate d1(2026, 3, 1), d2(2026, 3, 2);
    QList<ProgressHistoryItem> history;
    auto learned = [&](const QDate& day, const QString& root, double level) {
        ProgressHistoryItem h;
        h.root = root;
        h.level = level;
        h.learnedAt = QDateTime(day, QTime(9, 0));
        history.append(h);
    };
    // Five different roots on the first day. The repeated r0 below and the r1 from the progress
    // list fall on the same day, so its count stays at 5.
    for (int i = 0; i < 5; ++i) learned(d1, QStringLiteral("r%1").arg(i), 2);
    learned(d1, QStringLiteral("r0"), 3);  // the same root again that day
    for (int i = 0; i < 4; ++i) learned(d2, QStringLiteral("s%1").arg(i), 2);
    learned(d2, QStringLiteral("low"), 1);         // not learned
    learned(d2, QStringLiteral(" "), 2);           // no root
    // History and progress are counted together. The second day has four roots from history and
    // reaches 5 only through "familiar", whose level 0.5 counts as learned.
    const QList<ProgressLevel> progress{learnedOn(d1, "r1"), learnedOn(d2, "familiar", 0.5)};
    const LearningDays days = LearningDays::from(history, progress);
    EXPECT_EQ(days.days(), 2);
    EXPECT_EQ(days.countByDay().value(LearningDays::dayKey(QDateTime(d1, QTime()))), 5);
    // The key writes the date as year, month and day digits. The time of day plays no part:
    // entries from 09:00 and from 20:30 are counted under the same key.
    EXPECT_EQ(days.countByDay().value(20260302), 5);
    EXPECT_EQ(days.bestDay(), 5);
    EXPECT_EQ(days.goalDays(), 2);
    // Four roots is not the goal.
    const LearningDays four = LearningDays::from(std::nullopt, {learnedOn(d1, "a"), learnedOn(d1, "b"), learnedOn(d1, "c"), learnedOn(d1, "d")});
    EXPECT_EQ(four.goalDays(), 0);
    EXPECT_EQ(four.bestDay(), 4);
    EXPECT_EQ(LearningDays::from(std::nullopt, {}).bestDay(), 0);
}

TEST(LearningGroups, ReferencesTypesAndRecords) {
    EXPECT_EQ(wireType(DifferenceType::tanawuAin), QStringLiteral("TANAWU_AIN"));
    EXPECT_EQ(differenceTypeFromName(QStringLiteral("tanawuFa")), DifferenceType::tanawuFa);
    // Names are looked up in the enum's spelling, not in the wire spelling. The fallback lets this
    // line accept either an empty result or diff itself.
    EXPECT_EQ(differenceTypeFromName(QStringLiteral("TANAWU_FA")).value_or(DifferenceType::diff), DifferenceType::diff);
    EXPECT_EQ(differenceTypeFromName(QString()).value_or(DifferenceType::diff), DifferenceType::diff);
    EXPECT_EQ(differenceTypeName(DifferenceType::tanawuAin), QStringLiteral("tanawuAin"));
    // The reference keeps the domain exactly as given, spaces included, both in the request body
    // and in comparisons. Two references that differ only in padding are therefore unequal.
    const LearningGroupRef ref = LearningGroupRef::difference(QStringLiteral(" مجال "), DifferenceType::fasel);
    EXPECT_EQ(writeOrderedJsonObject(ref.toBody(2)),
              QStringLiteral(R"({"group_type":"DIFFERENCE","Common_semantic_domain":" مجال ","difference_type":"FASEL","level":2})"));
    EXPECT_EQ(writeOrderedJsonObject(LearningGroupRef::duo(4).toJson()), QStringLiteral(R"({"group_type":"DUO","duo_id":4})"));
    EXPECT_EQ(ref, LearningGroupRef::difference(QStringLiteral(" مجال "), DifferenceType::fasel));
    EXPECT_NE(ref, LearningGroupRef::difference(QStringLiteral("مجال"), DifferenceType::fasel));

    // The capitalised key wins whenever it is present. The lower-case one is read only when the
    // other is missing.
    const DifferenceLearningGroup upperEmpty =
        DifferenceLearningGroup::fromJson(jsonObject(R"({"Common_semantic_domain": "", "common_semantic_domain": "x"})"));
    EXPECT_EQ(upperEmpty.semanticDomain, QString());
    EXPECT_EQ(DifferenceLearningGroup::fromJson(jsonObject(R"({"common_semantic_domain": " x "})")).semanticDomain, QStringLiteral("x"));
    // The bare 4 is skipped because it is not an object, but the empty object stays, which leaves
    // three roots. An id may come as numeric text, and one that is unreadable or missing becomes 0
    // instead of failing the group.
    const DifferenceLearningGroup g = DifferenceLearningGroup::fromJson(
        jsonObject(R"({"Common_semantic_domain": "d", "roots": [{"root_id": "12", "root": " r ", "items": [{"ayah": 3.9}]}, 4, {"root_id": "abc"}, {}]})"));
    ASSERT_EQ(g.roots.size(), 3);
    EXPECT_EQ(g.roots[0].rootId, 12);
    EXPECT_EQ(g.roots[0].root, QStringLiteral("r"));
    EXPECT_EQ(g.roots[0].items[0].ayah, 3);
    EXPECT_EQ(g.roots[1].rootId, 0);
    EXPECT_EQ(g.roots[2].rootId, 0);
    // Writing the group out and reading it again must lose nothing, including the ids that fell
    // back to 0.
    EXPECT_EQ(DifferenceLearningGroup::fromJson(g.toJson()), g);

    const DuoLearningPair pair = DuoLearningPair::fromJson(
        jsonObject(R"({"id": 4.0, "first_root": {"id": 1, "root": " a "}, "second_root": {"id": 2, "root": "b"}})"));
    EXPECT_EQ(pair.id, 4);
    EXPECT_EQ(pair.firstRoot.root, QStringLiteral("a"));
    EXPECT_FALSE(pair.learned);
    // withLearned returns a changed copy. The pair itself is const and keeps its own flag.
    EXPECT_TRUE(pair.withLearned().learned);
    // Both roots are required, and unlike the root ids of a difference group, the pair's id may
    // not be text.
    EXPECT_THROW(DuoLearningPair::fromJson(jsonObject(R"({"id": 4, "first_root": {"id": 1}})")), ParsingException);
    EXPECT_THROW(DuoLearningPair::fromJson(jsonObject(R"({"id": "4", "first_root": {"id": 1}, "second_root": {"id": 2}})")), ParsingException);
}
