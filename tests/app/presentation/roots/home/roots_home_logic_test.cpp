/*
 * Checks the plain functions behind the roots home: what the tree draws, where back leads, when
 * the data counts as ready, which level a star count earns, what was learned today and how Arabic
 * counts are phrased. No widget is built; three small builders make the progress entries, search
 * results and view snapshots that the functions take. Most tests are tables whose rows sit on
 * either side of a boundary, so a changed threshold fails at the row beside it.
 */
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/widgets/home/roots_home_logic.h"
#include "tests/app/data/learning/learning_fixture.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Without a time the entry has no updatedAt, which the harvest test relies on; level may be empty
// too, for a root with no recorded level.
ProgressLevel entry(const QString& root, LearningLevel level, std::optional<QDateTime> at = std::nullopt,
                    QStringList next = {}) {
    ProgressLevel p;
    p.root = root;
    p.level = level;
    p.updatedAt = at;
    p.progressNextRoots = next;
    return p;
}

RootSearchResult result(const QString& root, WordCategory category = WordCategory::root) {
    RootSearchResult r;
    r.root = root;
    r.category = category;
    return r;
}

// Returns a pointer to const, the form in which the back history holds its snapshots. An empty
// root with the index closed stands for the home board.
std::shared_ptr<const RootsViewSnapshot> snapshot(std::optional<RootSearchResult> root, bool indexOpen = false) {
    auto s = std::make_shared<RootsViewSnapshot>();
    s->root = std::move(root);
    s->indexOpen = indexOpen;
    return s;
}

}  // namespace

// Five entries go in and four come out, because the root that is only spaces is dropped. The
// others keep their order, " كتب " is trimmed, a missing level becomes 0, and 0.5 is drawn as 2. A
// progress list that is not there at all gives an empty tree.
TEST(RootsHome, TreeEntriesFromTheProgressList) {
    const QList<ProgressLevel> list{entry(" كتب ", 0.5), entry("  ", 3), entry("قول", std::nullopt), entry("رحم", 3.0),
                                    entry("علم", 4)};
    const QList<TreeRoot> roots = homeTreeRoots(list);
    ASSERT_EQ(roots.size(), 4);  // a blank root is neither drawn nor counted
    EXPECT_EQ(roots[0], (TreeRoot{QStringLiteral("كتب"), 2}));  // familiar is drawn as level 2
    EXPECT_EQ(roots[1], (TreeRoot{QStringLiteral("قول"), 0}));
    EXPECT_EQ(roots[2], (TreeRoot{QStringLiteral("رحم"), 3}));
    EXPECT_TRUE(homeTreeRoots(std::nullopt).isEmpty());
}

// Entry i suggests s(2i), s(2i+1) and s0 again, so the raw sequence starts s0, s1, s0, s2, s3, s0.
// Repeats are skipped, first appearance sets the order, and the eighth bud is s7 from the fourth
// entry, although s8 to s17 are also on offer.
TEST(RootsHome, TheFirstEightDistinctSuggestionsBecomeBuds) {
    QList<ProgressLevel> list;
    for (int i = 0; i < 9; ++i)
        list << entry(QString("r%1").arg(i), 2, std::nullopt, {QString("s%1").arg(i * 2), QString("s%1").arg(i * 2 + 1), "s0"});
    EXPECT_EQ(homeTreeBuds(list), QStringList({"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7"}));
}

// The label comes from rootsBackStaysOn() when that has an answer, and otherwise from the last
// snapshot in the history. Roots are spelled with spaced letters; a blank root or an empty history
// falls back to home.
TEST(RootsHome, BackLabels) {
    // Index opened from the home board: back leads home.
    EXPECT_EQ(rootsBackDestination({snapshot(std::nullopt)}, rootsBackStaysOn(true, std::nullopt, false, false)),
              QStringLiteral("الرئيسية"));
    // Two roots searched from the home: the first root's letters spaced out.
    const auto first = result(QStringLiteral("كتب"));
    // The history holds the home first and the root last; the last entry decides.
    EXPECT_EQ(rootsBackDestination({snapshot(std::nullopt), snapshot(first)}, std::nullopt), QStringLiteral("ك ت ب"));
    // A study surface open: back stays on the root itself.
    EXPECT_EQ(rootsBackStaysOn(false, result(QStringLiteral("رحم")), true, false), std::optional<QString>(QStringLiteral("ر ح م")));
    // The index over a root: that root; its overlay open: the indexes.
    EXPECT_EQ(rootsBackDestination({snapshot(first)}, rootsBackStaysOn(true, std::nullopt, false, false)), QStringLiteral("ك ت ب"));
    EXPECT_EQ(rootsBackDestination({snapshot(first)}, rootsBackStaysOn(true, std::nullopt, false, true)), QStringLiteral("الفهارس"));
    EXPECT_EQ(rootsBackDestination({snapshot(std::nullopt, true)}, std::nullopt), QStringLiteral("الفهارس"));
    // A blank root text, and an empty history.
    EXPECT_EQ(rootsBackDestination({snapshot(result(QStringLiteral("  ")))}, std::nullopt), QStringLiteral("الرئيسية"));
    EXPECT_EQ(rootsBackDestination({}, std::nullopt), QStringLiteral("الرئيسية"));
    // A name keeps its text.
    EXPECT_EQ(rootsViewName(result(QStringLiteral(" الرحمن "), WordCategory::name)), std::optional<QString>(QStringLiteral("الرحمن")));
}

// The rows agree with one rule: ready when the grace period is over, or when no sign-in is being
// restored and the user is either a guest or has both progress and badges. One of the two alone is
// not enough.
TEST(RootsHome, Readiness) {
    struct Case {
        bool grace, restoring, signedIn, progress, badges, ready;
    };
    const Case cases[] = {
        {true, true, true, false, false, true},    // the grace period ends every wait
        {false, true, false, false, false, false},  // a stored sign-in still restoring
        {false, false, false, false, false, true},  // a guest
        {false, false, true, true, false, false},   // progress in, group badges still loading
        {false, false, true, true, true, true},
        {false, false, true, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(homeDataReady(c.grace, c.restoring, c.signedIn, c.progress, c.badges), c.ready)
            << c.grace << c.restoring << c.signedIn << c.progress << c.badges;
}

// Each threshold is tested with the number just below it: 4 and 5, 19 and 20, 39 and 40. An
// unknown count is treated as member. The keys end in the user's id, which keeps the cached counts
// of different users apart.
TEST(RootsHome, LevelsOfStarsAndTheirCacheKeys) {
    const std::pair<std::optional<int>, HomeMembershipLevel> cases[] = {
        {std::nullopt, HomeMembershipLevel::member}, {4, HomeMembershipLevel::member}, {5, HomeMembershipLevel::silver},
        {19, HomeMembershipLevel::silver},          {20, HomeMembershipLevel::gold},  {39, HomeMembershipLevel::gold},
        {40, HomeMembershipLevel::diamond},         {56, HomeMembershipLevel::diamond}};
    for (const auto& [stars, level] : cases) EXPECT_EQ(membershipLevelForStars(stars), level) << stars.value_or(-1);
    EXPECT_EQ(membershipStarsKey(7), QStringLiteral("membership_stars_7"));
    EXPECT_EQ(membershipStarsKey(std::nullopt), QStringLiteral("membership_stars_anon"));
}

TEST(RootsHome, HarvestEntriesEitherSideOfLocalMidnight) {
    // Fixed before any local time is built, because the dates below and the day comparison both
    // depend on the zone.
    learning_testing::ScopedTimeZone tz("Asia/Riyadh");
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0), Qt::LocalTime);
    const QDateTime lateYesterday(QDate(2026, 3, 9), QTime(23, 59), Qt::LocalTime);
    const QDateTime earlyToday(QDate(2026, 3, 10), QTime(0, 1), Qt::LocalTime);
    // Only c and a count. b falls two minutes before c but on the previous day, d is at level 1,
    // one root is blank, and e has no time. Level 0.5 does count, and the result is sorted by
    // time, so c comes before a.
    const QList<ProgressLevel> list{entry("a", 2, now), entry("b", 2, lateYesterday), entry("c", 0.5, earlyToday),
                                    entry("d", 1, now), entry(" ", 3, now), entry("e", 4, std::nullopt)};
    const QList<ProgressLevel> today = harvestTodayEntries(list, now);
    ASSERT_EQ(today.size(), 2);
    EXPECT_EQ(today[0].root, std::optional<QString>("c"));  // oldest first
    EXPECT_EQ(today[1].root, std::optional<QString>("a"));
    // 21:30 UTC on the 9th is already the 10th in Riyadh.
    const QList<ProgressLevel> utc{entry("u", 3, QDateTime(QDate(2026, 3, 9), QTime(21, 30), Qt::UTC))};
    EXPECT_EQ(harvestTodayEntries(utc, now).size(), 1);
}

// Arabic nouns change form with the number: one, two, 3 to 10, and 11 onwards each have their own
// wording. In the remaining phrases the verb changes too, for 3 to 10.
TEST(RootsHome, PhraseTables) {
    const std::pair<int, const char*> counts[] = {{1, "تعلّمت اليوم جذرًا واحدًا"}, {2, "تعلّمت اليوم جذرين"},
                                                  {3, "تعلّمت اليوم 3 جذور"},      {10, "تعلّمت اليوم 10 جذور"},
                                                  {11, "تعلّمت اليوم 11 جذرًا"},   {25, "تعلّمت اليوم 25 جذرًا"}};
    for (const auto& [n, text] : counts) EXPECT_EQ(harvestCountPhrase(n), QString::fromUtf8(text)) << n;
    const std::pair<int, const char*> remaining[] = {
        {1, "بقي جذر واحد"}, {2, "بقي جذران"}, {3, "بقيت 3 جذور"}, {9, "بقيت 9 جذور"}, {10, "بقيت 10 جذور"}, {11, "بقي 11 جذرًا"}};
    for (const auto& [n, text] : remaining) EXPECT_EQ(harvestRemainingPhrase(n), QString::fromUtf8(text)) << n;
    // From 100 on the last two digits decide: 103 acts like 3 and 111 like 11. Zero and 100 both
    // leave 0, yet 0 takes the plural and 100 the singular, so zero needs its own case.
    const std::pair<int, const char*> words[] = {{0, "كلمات تعلّمتها"},   {1, "كلمة تعلّمتها"},   {2, "كلمة تعلّمتها"},
                                                 {3, "كلمات تعلّمتها"},   {10, "كلمات تعلّمتها"}, {11, "كلمة تعلّمتها"},
                                                 {100, "كلمة تعلّمتها"}, {103, "كلمات تعلّمتها"}, {111, "كلمة تعلّمتها"}};
    for (const auto& [n, text] : words) EXPECT_EQ(progressWordLabel(n), QString::fromUtf8(text)) << n;
    // The same last-two-digits rule with a dual for 2: 105 reads like 5, 150 like 50, and 100
    // takes the wording of 1.
    const std::pair<int, const char*> days[] = {{0, "أيام متتالية"},   {1, "يوم متتالٍ"},      {2, "يومان متتاليان"},
                                                {10, "أيام متتالية"},  {11, "يومًا متتاليًا"}, {100, "يوم متتالٍ"},
                                                {105, "أيام متتالية"}, {150, "يومًا متتاليًا"}};
    for (const auto& [n, text] : days) EXPECT_EQ(progressDayLabel(n), QString::fromUtf8(text)) << n;
}
