/*
 * Checks the badge rules on small hand-made inputs, with no service and no shipped data. Learned
 * roots, counters and stored floors go into AchievementsSummary::of, which gives one BadgeState
 * per badge and from their stars the total, the membership level and the nearest star.
 * BadgeStarLedger closes the circle: it records the stars of a summary under a user's key in
 * storage and gives them back as floors, in the form the summary takes. A floor can lift a badge
 * above what its count earns but never lowers it. The remaining tests cover the helpers that pick
 * roots and word the Arabic counts.
 */
#include "app/data/models/achievements.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/data/services/achievements.service.h"
#include "tests/support/memory_storage.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace app;

namespace {

// The result of byId is dereferenced unchecked, so the id must be one from the catalogue.
const BadgeSpec& spec(const char* id) { return *BadgeSpec::byId(QString::fromLatin1(id)); }

// The default level 2 counts as learned; pass 1 for a root that is known but not learned yet.
ProgressLevel learned(const QString& root, double level = 2) {
    ProgressLevel p;
    p.root = root;
    p.level = level;
    return p;
}

}  // namespace

TEST(Achievements, TheCatalogueHasFourteenBadgesAndFiftySixStars) {
    const QList<BadgeSpec>& all = BadgeSpec::catalogue();
    ASSERT_EQ(all.size(), 14);
    int stars = 0;
    for (const BadgeSpec& s : all) stars += s.thresholds.size();
    EXPECT_EQ(stars, kTotalStars);
    // With every input empty each badge still appears, at zero stars, so the groups are complete
    // for a new user.
    const AchievementsSummary none = AchievementsSummary::of({}, {}, {}, {}, std::nullopt);
    EXPECT_EQ(none.groups().size(), 4);
    EXPECT_EQ(none.stars(), 0);
    EXPECT_EQ(none.level(), MembershipLevel::member);
    EXPECT_EQ(none.starsToNext(), 5);
    // Every fraction is 0; the first badge with only one missing wins.
    ASSERT_TRUE(none.nearestStar());
    EXPECT_EQ(none.nearestStar()->spec().id, QStringLiteral("golden_letter"));
    EXPECT_EQ(none.nearestStar()->nextStarHint(), QStringLiteral("ابدأ أول نجمة"));
}

TEST(Achievements, StarsCaptionsAndHints) {
    struct Case {
        const char* id;
        int value;
        std::optional<int> cap;
        int floor;
        int stars;
        const char* caption;
        const char* hint;
    };
    // Expected values follow from the thresholds: most_frequent gives stars at 25 and 50, so 30
    // earns one star and leaves 20. The first rare star needs 10, so 9 leaves one, which is worded
    // without a digit. The hint follows the count and not the stars: at 0 it still says to start
    // the first star, even when a floor has already given four.
    const Case cases[] = {
        {"rare", 0, std::nullopt, 9, 4, "اجمع الجذور قليلة التكرار", "ابدأ أول نجمة"},  // a floor never beyond 4
        {"rare", 0, std::nullopt, 2, 2, "اجمع الجذور قليلة التكرار", "ابدأ أول نجمة"},
        {"most_frequent", 30, std::nullopt, 0, 1, "بقي 20 جذرًا لنجمتك الثانية", "بقي 20 جذرًا"},
        {"rare", 9, std::nullopt, 0, 0, "بقي جذر واحد لنجمتك الأولى", "بقي جذر واحد"},
        {"quad", 35, 900, 0, 3, "أكمل جميع الجذور الرباعية لنجمتك الرابعة", "أكمل جميع الجذور الرباعية"},
        {"ambassador", 0, std::nullopt, 1, 1, "شارك التطبيق مع من تحب", "ابدأ أول نجمة"},
    };
    for (const Case& c : cases) {
        const BadgeState b(spec(c.id), c.value, c.cap, c.floor);
        EXPECT_EQ(b.stars(), c.stars) << c.id << " " << c.value;
        EXPECT_EQ(b.caption(), QString::fromUtf8(c.caption)) << c.id << " " << c.value;
        EXPECT_EQ(b.nextStarHint(), QString::fromUtf8(c.hint)) << c.id << " " << c.value;
    }
    const BadgeState frequent(spec("most_frequent"), 30, std::nullopt, 0);
    // The share is measured against the next threshold from zero, not from the last star: 30 of 50
    // is 0.6.
    EXPECT_DOUBLE_EQ(frequent.fraction(), 0.6);
    // Complete through the floor alone, as the count is 0.
    EXPECT_TRUE(BadgeState(spec("rare"), 0, std::nullopt, 9).complete());
    // Three stars are held and the fourth asks for all roots, so the target is the cap of 900.
    EXPECT_TRUE(BadgeState(spec("quad"), 35, 900, 0).chasingAll());
}

TEST(Achievements, CapsBoundTheThresholdsOfAllTargets) {
    // A positive cap replaces the last threshold and bounds the earlier ones. Cap 80 turns 114
    // into 80; cap 3 also pulls 5 and 20 down to 3; cap 150 raises the last to 150. A missing cap
    // and a cap of 0 both leave the list as it is.
    const std::pair<std::optional<int>, QList<int>> cases[] = {
        {std::nullopt, {1, 5, 20, 114}}, {0, {1, 5, 20, 114}}, {80, {1, 5, 20, 80}}, {3, {1, 3, 3, 3}}, {150, {1, 5, 20, 150}}};
    for (const auto& [cap, thresholds] : cases) EXPECT_EQ(BadgeState(spec("surahs"), 0, cap, 0).thresholds(), thresholds);
    // With thresholds 1, 3, 3, 3 the third surah reaches the last three at once, so the stars go
    // from one to four.
    EXPECT_EQ(BadgeState(spec("surahs"), 3, 3, 0).stars(), 4);
    // Group badges have no target of all: their cap changes nothing.
    EXPECT_EQ(BadgeState(spec("meanings"), 0, 3, 0).thresholds(), QList<int>({5, 10, 25, 60}));
}

TEST(Achievements, LevelsFromTheStarTotal) {
    // Each level is tested at its first star count and just before the next: silver starts at 5,
    // gold at 20, diamond at 40. The last column is the distance to the next start, for example 20
    // - 5 = 15, and is empty for diamond, which has none above it.
    const std::tuple<int, MembershipLevel, std::optional<int>> cases[] = {
        {0, MembershipLevel::member, 5},  {4, MembershipLevel::member, 1},   {5, MembershipLevel::silver, 15},
        {19, MembershipLevel::silver, 1}, {20, MembershipLevel::gold, 20},   {39, MembershipLevel::gold, 1},
        {40, MembershipLevel::diamond, std::nullopt}, {56, MembershipLevel::diamond, std::nullopt}};
    for (const auto& [stars, level, toNext] : cases) {
        // Floors give exact star totals: fill badges in catalogue order.
        QHash<QString, int> floors;
        int left = stars;
        // Gives each badge up to four stars until the total is used up: 19 becomes 4, 4, 4, 4, 3.
        // The largest case, 56, fills all fourteen badges exactly.
        for (const BadgeSpec& s : BadgeSpec::catalogue()) {
            const int take = std::min(4, left);
            if (take) floors.insert(s.id, take);
            left -= take;
        }
        const AchievementsSummary summary = AchievementsSummary::of({}, {}, floors, {}, std::nullopt);
        EXPECT_EQ(summary.stars(), stars);
        EXPECT_EQ(summary.level(), level) << stars;
        EXPECT_EQ(summary.starsToNext(), toNext) << stars;
    }
    // With every badge full there is no next star, so the optional is empty and callers must check
    // it before use.
    EXPECT_FALSE(AchievementsSummary::of({}, {}, [] {
                     QHash<QString, int> all;
                     for (const BadgeSpec& s : BadgeSpec::catalogue()) all.insert(s.id, 4);
                     return all;
                 }(), {}, std::nullopt)
                     .nearestStar());
}

TEST(Achievements, TheNearestStarPrefersTheLargerShareThenTheFewerMissing) {
    CatalogBadgeCounts counts;
    counts.mostFrequent = 50;  // 2 stars, 50 of 100: 0.5 with 50 missing
    counts.rare = 5;           // 0 stars, 5 of 10: 0.5 with 5 missing
    GroupBadgeCounts groups;
    // The first meanings star needs 5, so 3 is a share of 0.6.
    groups.meaningsLearned = 3;  // 0.6
    AchievementsSummary s = AchievementsSummary::of({}, counts, {}, groups, std::nullopt);
    EXPECT_EQ(s.nearestStar()->spec().id, QStringLiteral("meanings"));  // a later badge at 0.6 beats 0.5
    // Without the meanings count the two badges at 0.5 remain, and 5 missing beats 50 missing
    // although most_frequent has more stars.
    groups.meaningsLearned = 0;
    s = AchievementsSummary::of({}, counts, {}, groups, std::nullopt);
    EXPECT_EQ(s.nearestStar()->spec().id, QStringLiteral("rare"));  // equal share, fewer missing
    counts.mostFrequent = 5;
    counts.rare = 5;
    // most_frequent 5/25 = 0.2 with 20 missing; rare 0.5: rare.
    s = AchievementsSummary::of({}, counts, {}, {}, std::nullopt);
    EXPECT_EQ(s.nearestStar()->spec().id, QStringLiteral("rare"));
}

TEST(Achievements, QuadrilateralRootsAndUnits) {
    // Spaces between the letters don't count: the first text has four letters and the second
    // three.
    EXPECT_TRUE(isQuadrilateralRoot(QStringLiteral("ز ل ز ل")));
    EXPECT_FALSE(isQuadrilateralRoot(QStringLiteral("ك ت ب")));
    // The repeated root counts twice, the one at level 1 isn't learned, and the last has only
    // three letters, which leaves 2.
    const AchievementsSummary s = AchievementsSummary::of(
        {learned(QStringLiteral("زلزل")), learned(QStringLiteral("زلزل")), learned(QStringLiteral("وسوس"), 1), learned(QStringLiteral("كتب"))},
        {}, {}, {}, std::nullopt);
    for (const BadgeState& b : s.badges())
        if (b.spec().id == QStringLiteral("quad")) { EXPECT_EQ(b.value(), 2); }  // as they come; unlearned skipped
    const std::pair<int, const char*> units[] = {{1, "جذر واحد"}, {2, "جذران"}, {10, "10 جذور"}, {11, "11 جذرًا"}, {0, "0 جذرًا"}};
    for (const auto& [n, text] : units) EXPECT_EQ(BadgeUnits::roots(n), QString::fromUtf8(text));
    EXPECT_EQ(BadgeUnits::surahs(3), QStringLiteral("3 سور"));
}

TEST(Achievements, TheMostFrequentPoolKeepsTheLargestCountPerRoot) {
    auto root = [](const char* text, qint64 count) {
        RootModel r;
        r.root = QString::fromUtf8(text);
        r.count = count;
        return r;
    };
    // The root given twice keeps 30, not 10, and the padded one is trimmed. The blank text would
    // lead with 99 if it weren't dropped. A root with count 0 stays in the pool, which is why the
    // larger limit returns four entries and not three.
    const QList<RootModel> roots{root("قول", 10), root(" كتب ", 5), root("قول", 30), root("علم", 5), root("", 99), root("رحم", 0)};
    EXPECT_EQ(mostFrequentRootPool(roots, 3), QStringList({"قول", "علم", "كتب"}));  // equal counts by text
    EXPECT_EQ(mostFrequentRootPool(roots, 10).size(), 4);
}

TEST(Achievements, TheLedgerKeepsOnlyWholeStarCountsAnIntHolds) {
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    // Only rare survives. 3e9 is above the largest int, 2147483647, and converting a double that
    // doesn't fit is undefined behaviour in C++, so the range has to be checked before the
    // conversion.
    storage->setString(QStringLiteral("badge_stars_7"),
                       QStringLiteral(R"({"rare": 3, "huge": 1e300, "tiny": -1e300, "wide": 3e9, "half": 1.5})"));
    BadgeStarLedger ledger(storage);
    EXPECT_EQ(ledger.floorsFor(QStringLiteral("badge_stars_7")), (QHash<QString, int>{{QStringLiteral("rare"), 3}}));
}

TEST(Achievements, TheLedgerReadsOnlyNumbersAndNeverLowersAFloor) {
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    // 2.0 is a whole number and is read as 2, while the text value is skipped without spoiling its
    // neighbours. The key 5 is no catalogue badge and is still kept.
    storage->setString(QStringLiteral("badge_stars_42"), QStringLiteral(R"({"most_frequent": 2.0, "rare": "x", "5": 1})"));
    BadgeStarLedger ledger(storage);
    const QHash<QString, int> floors = ledger.floorsFor(QStringLiteral("badge_stars_42"));
    EXPECT_EQ(floors, (QHash<QString, int>{{QStringLiteral("most_frequent"), 2}, {QStringLiteral("5"), 1}}));
    EXPECT_TRUE(ledger.floorsFor(std::nullopt).isEmpty());  // a guest keeps no floors

    // Runs the coroutine to its end and carries its result out through a captured variable. The
    // inner lambda is a named local because a coroutine reaches its captures through the lambda
    // object, which must still exist when it resumes.
    auto record = [&](const CatalogBadgeCounts& counts) {
        bool stored = false;
        auto run = [&]() -> QCoro::Task<> {
            stored = co_await ledger.record(QStringLiteral("badge_stars_42"), AchievementsSummary::of({}, counts, {}, {}, std::nullopt));
        };
        QCoro::waitFor(run());
        return stored;
    };
    CatalogBadgeCounts counts;
    counts.mostFrequent = 30;  // 1 computed star, below the stored 2
    // The raw text is compared, so even a rewrite with equal values, such as 2.0 turned into 2,
    // would be noticed.
    const QString before = *storage->getString(QStringLiteral("badge_stars_42"));
    EXPECT_FALSE(record(counts));
    EXPECT_EQ(*storage->getString(QStringLiteral("badge_stars_42")), before);  // nothing written
    // One badge above its floor is enough for a write; most_frequent is still computed at 1 and
    // must keep its stored 2 in that same write.
    counts.rare = 10;  // rare goes from 0 to 1
    EXPECT_TRUE(record(counts));
    const QHash<QString, int> after = ledger.floorsFor(QStringLiteral("badge_stars_42"));
    EXPECT_EQ(after.value(QStringLiteral("rare")), 1);
    EXPECT_EQ(after.value(QStringLiteral("most_frequent")), 2);  // kept, never lowered
    // Looks at the stored text itself, so a value held only in the ledger's memory wouldn't pass.
    EXPECT_TRUE(storage->getString(QStringLiteral("badge_stars_42"))->contains(QStringLiteral("\"rare\":1")));
}

TEST(Achievements, EveryUnitAtTheEdgesOfItsForms) {
    using Unit = QString (*)(int);
    // Each row holds the forms for one, for two, for 3 to 10, and for 11. The first two stand
    // without a digit, the others follow the number.
    const std::tuple<Unit, const char*, const char*, const char*, const char*> units[] = {
        {&BadgeUnits::roots, "جذر واحد", "جذران", "جذور", "جذرًا"},
        {&BadgeUnits::letters, "حرف واحد", "حرفان", "أحرف", "حرفًا"},
        {&BadgeUnits::surahs, "سورة واحدة", "سورتان", "سور", "سورة"},
        {&BadgeUnits::days, "يوم واحد", "يومان", "أيام", "يومًا"},
        {&BadgeUnits::times, "مرة واحدة", "مرتان", "مرات", "مرة"},
        {&BadgeUnits::groups, "مجموعة واحدة", "مجموعتان", "مجموعات", "مجموعة"},
        {&BadgeUnits::certificates, "شهادة واحدة", "شهادتان", "شهادات", "شهادة"},
        {&BadgeUnits::rounds, "جولة واحدة", "جولتان", "جولات", "جولة"},
        {&BadgeUnits::shares, "مشاركة واحدة", "مشاركتان", "مشاركات", "مشاركة"},
    };
    for (const auto& [unit, one, two, plural, singular] : units) {
        const QString p = QString::fromUtf8(plural), s = QString::fromUtf8(singular);
        // Zero takes the same form as 11, not the plural used from 3 to 10.
        EXPECT_EQ(unit(0), "0 " + s);
        EXPECT_EQ(unit(1), QString::fromUtf8(one));
        EXPECT_EQ(unit(2), QString::fromUtf8(two));
        EXPECT_EQ(unit(3), "3 " + p);
        EXPECT_EQ(unit(10), "10 " + p);
        EXPECT_EQ(unit(11), "11 " + s);
    }
}

TEST(Achievements, EachUserKeepsFloorsOfTheirOwn) {
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    BadgeStarLedger ledger(storage);
    CatalogBadgeCounts counts;
    counts.rare = 25;  // two stars
    const AchievementsSummary two = AchievementsSummary::of({}, counts, {}, {}, std::nullopt);
    bool stored = false;
    // The parameters are references, so each call stays inside the waitFor expression: its
    // temporary key and summary then live until the coroutine has finished. A task kept in a
    // variable and awaited later would refer to destroyed objects.
    auto run = [&](const QString& key, const AchievementsSummary& s) -> QCoro::Task<> { stored = co_await ledger.record(key, s); };
    QCoro::waitFor(run(QStringLiteral("badge_stars_1"), two));
    EXPECT_TRUE(stored);
    EXPECT_EQ(ledger.floorsFor(QStringLiteral("badge_stars_2")).value(QStringLiteral("rare")), 0);  // the other user has none
    EXPECT_EQ(ledger.floorsFor(QStringLiteral("badge_stars_1")).value(QStringLiteral("rare")), 2);
    // Back to the first user after the second: read from storage again, still 2; a lower count
    // for the first stores nothing.
    counts.rare = 10;
    // 10 rare roots earn one star, below the stored two, so nothing is recorded.
    QCoro::waitFor(run(QStringLiteral("badge_stars_1"), AchievementsSummary::of({}, counts, {}, {}, std::nullopt)));
    EXPECT_FALSE(stored);
    // The same summary is news for the second user, who has no floor yet, so here it is stored.
    QCoro::waitFor(run(QStringLiteral("badge_stars_2"), AchievementsSummary::of({}, counts, {}, {}, std::nullopt)));
    EXPECT_TRUE(stored);
    EXPECT_EQ(ledger.floorsFor(QStringLiteral("badge_stars_1")).value(QStringLiteral("rare")), 2);
    EXPECT_EQ(ledger.floorsFor(QStringLiteral("badge_stars_2")).value(QStringLiteral("rare")), 1);
    // Badges without stars aren't written, so the text holds the one entry alone.
    EXPECT_EQ(*storage->getString(QStringLiteral("badge_stars_2")), QStringLiteral(R"({"rare":1})"));
}
