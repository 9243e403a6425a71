/*
 * Checks the home board of the roots section: shortcut heroes and tiles, the drawer, the
 * membership cards with their moving pieces, and the screen that holds them. Texts and fractions
 * come from plain functions fed by case tables, while widgets are built, mostly shown and settled,
 * and then read through their accessors. AppTheme::instance(), platform::Registry and the
 * installed clock are shared by the whole process, so services and theme switches set for one test
 * are undone before it ends. Animations are stepped with a VirtualClock, which lets a test pick
 * the exact millisecond it looks at.
 */
#include "app/data/repositories/learning.repository.h"
#include "app/data/repositories/revision.repository.h"
#include "app/data/services/achievements.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/revision.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/roots/screens/empty_search.screen.h"
#include "app/presentation/roots/widgets/home/home_cards.widget.h"
#include "app/presentation/roots/widgets/home/home_shortcuts.widget.h"
#include "app/presentation/roots/widgets/home/roots_home_logic.h"
#include "app/presentation/membership/widgets/membership_cards.widget.h"
#include "app/presentation/roots/widgets/roots_drawer.widget.h"
#include "platform/time/clock.h"
#include "tests/app/data/learning/learning_fixture.h"
#include "tests/app/presentation/roots/tree/tree_fixture.h"
#include "tests/support/memory_storage.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace app;
using tree_testing::settle;

namespace {

// Holds the shared reduced-motion flag for one scope. The destructor writes false instead of an
// earlier value, so it suits code that starts with the flag off. Declare it before the widgets it
// should affect, as the tests below do.
struct ReducedMotion {
    explicit ReducedMotion(bool on) { AppTheme::instance().reduceMotion = on; }
    ~ReducedMotion() { AppTheme::instance().reduceMotion = false; }
};

// Paints a widget once into an image (what a frame does).
void paintOnce(QWidget& w) {
    // The image takes the widget's own size, so a widget must have been resized before this is
    // called. Rendering is synchronous: when render() returns, the paint code has run at the
    // current clock time.
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    w.render(&image);
}

}  // namespace

// The bar gets page / 604 unrounded, while the text shows a whole percentage. Page 1 therefore
// reads 0% although its bar is at 1/604, and page 302 gives exactly 0.5 and 50%. Without a
// bookmark both the line and the call to action change, and the bar stays at 0.
TEST(HomeShortcuts, TheQuranHeroFollowsTheKhatmaBookmark) {
    struct Case {
        std::optional<int> page;
        const char* line;
        const char* cta;
        double progress;
    };
    const Case cases[] = {
        {std::nullopt, "الصفحة الأولى تنتظرك", "لنبدأ معاً", 0},
        {1, "صفحة 1 · أنجزت 0%", "لنقرأ معاً", 1.0 / 604},
        {302, "صفحة 302 · أنجزت 50%", "لنقرأ معاً", 0.5},
        {3, "صفحة 3 · أنجزت 0%", "لنقرأ معاً", 3.0 / 604},  // 0.497 rounds down
        {604, "صفحة 604 · أنجزت 100%", "لنقرأ معاً", 1},
    };
    for (const Case& c : cases) {
        const HomeHeroData d = quranHeroData(c.page);
        EXPECT_EQ(d.title, QStringLiteral("القرآن الكريم"));
        EXPECT_EQ(d.line, QString::fromUtf8(c.line));
        EXPECT_EQ(d.callToAction, QString::fromUtf8(c.cta));
        EXPECT_DOUBLE_EQ(d.progress, c.progress);
    }
    // Half away from zero: page 151 is exactly 25%, page 157 is 25.99 → 26.
    EXPECT_TRUE(quranHeroData(157).line.endsWith(QStringLiteral("26%")));
}

// With nothing learned, the line counts the 10 still needed for the next level and the bar is
// empty. At 1370 the levels are complete, and a larger count such as 1642 keeps the same closing
// line instead of counting on.
TEST(HomeShortcuts, TheLearningHeroCountsTowardTheNextLevel) {
    const HomeHeroData none = learningHeroData(0);
    EXPECT_EQ(none.line, QStringLiteral("بقي 10 للمستوى التالي"));
    EXPECT_DOUBLE_EQ(none.progress, 0);
    EXPECT_EQ(none.callToAction, QStringLiteral("لنتعلّم معًا"));
    EXPECT_EQ(learningHeroData(1370).line, QStringLiteral("أتممتَ كل المستويات"));
    EXPECT_EQ(learningHeroData(1642).line, QStringLiteral("أتممتَ كل المستويات"));
}

// The due count is spoken only for a signed-in user with something due. A guest gets the general
// invitation even with 5 due, and so does a user whose due count is still unknown. Zero due says
// that nothing is due only when the known count is also 0; with 3 known, or an unknown number, the
// invitation returns. The number then picks the Arabic form: one, two, 3 to 10, and 11 onwards.
TEST(HomeShortcuts, RevisionSubtitles) {
    struct Case {
        std::optional<qint64> due, known;
        bool signedIn;
        const char* text;
    };
    const Case cases[] = {
        {5, 0, false, "راجع ما تعلّمته"},          {std::nullopt, 0, true, "راجع ما تعلّمته"},
        {0, 0, true, "لا شيء مستحقٌّ الآن"},     {0, 3, true, "راجع ما تعلّمته"},
        {0, std::nullopt, true, "راجع ما تعلّمته"}, {1, 0, true, "جذر واحد مستحق"},
        {2, 0, true, "جذران مستحقّان"},          {3, 0, true, "3 جذور مستحقة"},
        {10, 0, true, "10 جذور مستحقة"},         {11, 0, true, "11 جذرًا مستحقًا"},
    };
    // The due count is printed on failure to identify the row, with -1 standing for an absent
    // count.
    for (const Case& c : cases)
        EXPECT_EQ(homeRevisionSubtitle(c.due, c.known, c.signedIn), QString::fromUtf8(c.text)) << c.due.value_or(-1);
}

// One tile is kept alive through a sign-in, a new due count and a sign-out, and its text has to
// follow each of them without the columns being rebuilt.
TEST(HomeShortcuts, TheRevisionTileUpdatesWithoutLeavingTheHome) {
    learning_testing::LearningSession session;
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    // The registry takes the shared pointer and hands back a raw one, which is good only until the
    // remove() at the end. The service is registered before the columns are built, so they can
    // find it from the start.
    auto* revision = platform::Registry::instance().put(
        std::make_shared<RevisionService>(std::make_shared<RevisionRepository>(session.rest()), storage));
    HomeShortcutColumns columns(0, 1, 11);
    columns.resize(390, 400);
    columns.show();
    settle();
    HomeShortcutTile* tile = columns.learning()->tiles()[0];
    EXPECT_EQ(tile->subtitle(), QStringLiteral("راجع ما تعلّمته"));  // a guest
    session.signIn(7);
    // There is no settle() between this assignment and the reads below, so the subtitle and the
    // accessible name must be right at once, without waiting for an event loop turn.
    revision->lastDueCount = qint64(1);
    EXPECT_EQ(tile->subtitle(), QStringLiteral("جذر واحد مستحق"));
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("مراجعة، جذر واحد مستحق"));
    session.signOut();
    EXPECT_EQ(tile->subtitle(), QStringLiteral("راجع ما تعلّمته"));
    // The registry outlives the test, but the service's repository was built on the local
    // session's rest(). Removing it here keeps later tests from finding a service tied to a
    // session that has ended.
    platform::Registry::instance().remove<RevisionService>({}, true);
}

// Runs the same checks for one and two tiles per row, at a width that suits each: 390 for the
// stack, 1000 for the shared row. Both sections must come out equally tall in either arrangement.
TEST(HomeShortcuts, TilesStackOrShareARow) {
    AppTheme::loadFonts();
    for (const int perRow : {1, 2}) {
        HomeShortcutColumns columns(12, perRow, 11);
        columns.setLayoutDirection(Qt::RightToLeft);  // as the home lays it out
        columns.resize(perRow == 1 ? 390 : 1000, 500);
        columns.show();
        settle();
        // Right to left: the Quran section at the right.
        EXPECT_GT(columns.quran()->geometry().left(), columns.learning()->geometry().left());
        EXPECT_EQ(columns.quran()->height(), columns.learning()->height());
        for (HomeSectionColumn* section : {columns.quran(), columns.learning()}) {
            const auto tiles = section->tiles();
            ASSERT_EQ(tiles.size(), 2);
            // Both tiles are mapped into the section's coordinates, so their positions can be
            // compared whatever parent widgets lie between.
            const QPoint a = tiles[0]->mapTo(section, QPoint(0, 0)), b = tiles[1]->mapTo(section, QPoint(0, 0));
            if (perRow == 1) EXPECT_GT(b.y(), a.y());
            else {
                EXPECT_EQ(a.y(), b.y());
                EXPECT_GT(a.x(), b.x());  // the first tile at the start (right)
            }
        }
        EXPECT_EQ(columns.quran()->hero()->accessibleName(), QStringLiteral("القرآن الكريم، الصفحة الأولى تنتظرك، لنبدأ معاً"));
        EXPECT_EQ(columns.quran()->tiles()[1]->accessibleName(), QStringLiteral("رفيق يومك، مواقيت، أذكار، قبلة"));
    }
}

// The first hero starts at 0 and needs clock time to reach its value; the second is built under
// reduced motion and must show its value with no clock step at all.
TEST(HomeShortcuts, TheHeroBarFillsOnTheClockOrAtOnce) {
    platform::VirtualClock clock;
    // Declared after the clock, so it is destroyed first and the installed clock never outlasts
    // the object behind it.
    platform::ScopedClock installed(clock);
    HomeHeroTile hero(quranHeroData(302), [](const ThemeData&) { return QColor(Qt::darkGreen); }, 0xFF279A54, HomeHeroMark::quranSilhouette);
    EXPECT_DOUBLE_EQ(hero.shownProgress(), 0);
    // The extra 16 ms carries the clock just past the end of the bar's run, so the check does not
    // depend on how the last instant is handled.
    clock.advance(HomeHeroTile::kBarMs + 16);
    EXPECT_DOUBLE_EQ(hero.shownProgress(), 0.5);
    // The flag has to be set before the next hero is constructed, because that hero is read
    // straight after construction.
    ReducedMotion still(true);
    HomeHeroTile at(quranHeroData(604), [](const ThemeData&) { return QColor(Qt::darkGreen); }, 0xFF279A54, HomeHeroMark::rootLetters);
    EXPECT_DOUBLE_EQ(at.shownProgress(), 1);
}

TEST(RootsDrawerTest, TheHeaderTheFourPlacesAndTheFooter) {
    // The transition time is shared by every user of the theme, so it is saved here and written
    // back on the last line. The checks in between are EXPECTs, which let the test go on after a
    // failure and still reach that line.
    const auto blend = AppTheme::instance().transitionMs;
    AppTheme::instance().transitionMs = 0;  // the switch lands at once
    AppTheme::instance().mode = ThemeMode::light;
    int closes = 0;
    // The drawer reports closing through this callback; the counter shows that one click closes it
    // exactly once.
    RootsDrawer drawer([&] { ++closes; });
    drawer.resize(300, 800);
    drawer.show();
    settle();
    QStringList ids;
    // The rows are compared as an ordered list of object names, so moving, adding or renaming a
    // place fails here.
    for (MushafNavRow* row : drawer.rows()) ids << row->objectName();
    EXPECT_EQ(ids, QStringList({"roots.home", "roots.advancedSearch", "roots.index", "roots.notes"}));
    EXPECT_EQ(drawer.logoAsset(), QStringLiteral("assets/images/tavrel_logo.svg"));
    drawer.rows()[0]->click();  // home: back to the board, and the drawer closes
    EXPECT_EQ(closes, 1);
    AppTheme::instance().mode = ThemeMode::dark;
    // Gives the open drawer a chance to react to the new mode before its logo is read. The row
    // count after it shows that the switch neither drops nor duplicates rows.
    settle();
    EXPECT_EQ(drawer.logoAsset(), QStringLiteral("assets/images/tavrel_logo_dark.svg"));
    EXPECT_EQ(drawer.rows().size(), 4);
    AppTheme::instance().mode = ThemeMode::light;
    settle();
    AppTheme::instance().transitionMs = blend;
}

// The fraction runs between a level's own threshold and the next one, clamped to 0..1. Gold with
// 25 stars gives (25 - 20) / (40 - 20) = 0.25, and a member with 2 gives 2 / 5 = 0.4. Silver with
// 30 would be 25 / 15 and is held at 1; gold with 3 would be negative and is held at 0. Diamond
// has no further star level, so its bar measures against all 56: 45 / 56.
TEST(MembershipCardsTest, LinesBarsAndLabels) {
    struct Case {
        MembershipLevel level;
        int stars;
        const char* line;
        double fraction;
    };
    const Case cases[] = {
        {MembershipLevel::gold, 25, "★ 25 من 56 · بقي 15 للماسي", 0.25},
        {MembershipLevel::diamond, 45, "★ 45 من 56 · اكتملت الأوسمة", 45.0 / 56},
        {MembershipLevel::silver, 30, "★ 30 من 56 · بقي -10 للذهبي", 1},  // beyond the next level: a full bar
        {MembershipLevel::gold, 3, "★ 3 من 56 · بقي 37 للماسي", 0},       // below its own threshold: empty
        {MembershipLevel::member, 2, "★ 2 من 56 · بقي 3 للفضي", 0.4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MembershipCardTexts::progressLine(c.level, c.stars), QString::fromUtf8(c.line));
        EXPECT_DOUBLE_EQ(MembershipCardTexts::fraction(c.level, c.stars), c.fraction);
    }
    // The spoken name carries what the card shows as separate pieces: level, epithet and star
    // count. Seven stars take the plural noun, where the 25 of the gold card below takes the
    // singular.
    VelvetMembershipCard silver(MembershipLevel::silver, 7, std::nullopt, false);
    EXPECT_EQ(silver.accessibleName(), QStringLiteral("عضويتك: الفضي الطالب، 7 نجوم من 56"));
    EXPECT_EQ(silver.smallLabel(), QStringLiteral("العضوية الفضية"));
    EXPECT_EQ(silver.title(), QStringLiteral("الفضي"));
    VelvetMembershipCard member(MembershipLevel::member, 2, std::nullopt, false);
    EXPECT_TRUE(member.smallLabel().isEmpty());  // the member card has no label line
    EXPECT_EQ(member.title(), QStringLiteral("العضو"));
    VelvetMembershipCard ambassador(MembershipLevel::ambassador, 50, QStringLiteral("سارة"), false);
    EXPECT_EQ(ambassador.smallLabel(), QStringLiteral("سفير Tavrel"));
    // While pending, the level passed in is not trusted for display: gold goes in, yet the card
    // shows the member look, a neutral title and a spoken loading text with no star count.
    VelvetMembershipCard pending(MembershipLevel::gold, 0, std::nullopt, true);
    EXPECT_EQ(pending.shownLevel(), MembershipLevel::member);
    EXPECT_EQ(pending.title(), QStringLiteral("عضويتك"));
    EXPECT_EQ(pending.accessibleName(), QStringLiteral("عضويتك، جارٍ التحميل"));

    // The same level is spoken differently for each status. Only the current card speaks the star
    // count, and the locked one names the threshold, 20 for gold, instead of the 25 passed in.
    const std::pair<CardStatus, const char*> gems[] = {
        {CardStatus::current, "عضويتك: الذهبي المستكشف، 25 نجمة من 56"},
        {CardStatus::passed, "درجة الذهبي، تجاوزتها"},
        {CardStatus::locked, "درجة الذهبي المستكشف، تُفتح عند 20 نجمة"},
        {CardStatus::invitation, "درجة الذهبي، بالدعوة"},
    };
    for (const auto& [status, spoken] : gems) EXPECT_EQ(GemMembershipCard(MembershipLevel::gold, status, 25, std::nullopt).accessibleName(), QString::fromUtf8(spoken));
    EXPECT_EQ(MembershipCardTexts::cornerTag(CardStatus::locked, MembershipLevel::diamond), QStringLiteral("🔒 عند 40 نجمة"));
    GemMembershipCard invited(MembershipLevel::ambassador, CardStatus::invitation, 12, QStringLiteral("سارة"));
    EXPECT_EQ(invited.smallLabel(), QStringLiteral("العضوية الملكية"));
    EXPECT_TRUE(invited.line().isEmpty());  // the ribbon stands in for the line
    GemMembershipCard current(MembershipLevel::gold, CardStatus::current, 25, std::nullopt);
    EXPECT_EQ(current.title(), QStringLiteral("الذهبي"));  // no name: the level's label
    GemMembershipCard plain(MembershipLevel::member, CardStatus::current, 2, std::nullopt);
    EXPECT_EQ(plain.title(), QStringLiteral("العضو"));
    EXPECT_EQ(plain.line(), QStringLiteral("★ 2 من 56 · بقي 3 للفضي"));
    // A passed member level has a fixed line, so the 9 stars given here do not appear in it.
    EXPECT_EQ(GemMembershipCard(MembershipLevel::member, CardStatus::passed, 9, std::nullopt).line(), QStringLiteral("بداية الرحلة"));
}

// Covers the moving card first and the still ones after it. The inner block ends the life of the
// moving cards before reduced motion is switched on, so the two halves do not mix.
TEST(MembershipCardsTest, TheJewelFloatsTheSheenSweepsAndReducedMotionHoldsThemStill) {
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    {
        VelvetMembershipCard gold(MembershipLevel::gold, 25, std::nullopt, false);
        gold.resize(380, VelvetMembershipCard::kHeight);
        gold.show();
        settle();
        EXPECT_TRUE(gold.isMoving());
        // Painted before the first jewelRect() reading and again after the clock step, so that
        // both rectangles describe a drawn frame.
        paintOnce(gold);
        const QRectF rest = gold.jewelRect();  // the bob starts at its middle
        EXPECT_TRUE(gold.jewelIsCrest());  // no jewel pictures ship: the crest stands in, same size
        EXPECT_DOUBLE_EQ(rest.width(), 110);
        // A quarter of the period is where the bob is furthest from its middle. For a jewel 110
        // wide the drop is 0.028 * 110 = 3.08, checked to within 0.2.
        clock.advance(Float::kPeriodMs / 4);
        paintOnce(gold);
        EXPECT_NEAR(gold.jewelRect().top() - rest.top(), 0.028 * 110, 0.2);  // a quarter period later, lowest
        // The clock has now moved by a quarter period plus the full bar time, so the bar has
        // surely finished at (25 - 20) / 20 = 0.25.
        clock.advance(MembershipCardBase::kBarMs);
        EXPECT_DOUBLE_EQ(gold.shownBar(), 0.25);
        gold.hide();
        EXPECT_FALSE(gold.isMoving());  // off screen, nothing runs
        VelvetMembershipCard member(MembershipLevel::member, 2, std::nullopt, false);
        member.show();
        EXPECT_FALSE(member.isMoving());  // the member card has no jewel and no sheen
    }
    // Set before the cards below are built; the gold card then shows its final bar without any
    // clock step.
    ReducedMotion still(true);
    VelvetMembershipCard gold(MembershipLevel::gold, 25, std::nullopt, false);
    gold.resize(380, VelvetMembershipCard::kHeight);
    gold.show();
    EXPECT_FALSE(gold.isMoving());
    EXPECT_DOUBLE_EQ(gold.shownBar(), 0.25);  // at once
    VelvetMembershipCard pending(MembershipLevel::member, 0, std::nullopt, true);
    pending.show();
    EXPECT_FALSE(pending.isMoving());
}

// Checks the painters' geometry and the animation curves as pure functions of elapsed
// milliseconds, with no widget and no clock. The glint numbers are design positions multiplied by
// u: 43 * 1.1 = 47.3, 42 * 1.1 = 46.2, and a radius of 2.2 * 1.1 = 2.42.
TEST(MembershipEffects, PaintersAndMovingPieces) {
    // A crest in a 110 box: u = 1.1.
    const QRectF glint = CrestPainter::glintRect(QRectF(0, 0, 110, 110));
    EXPECT_NEAR(glint.center().x(), 47.3, 1e-9);
    EXPECT_NEAR(glint.center().y(), 46.2, 1e-9);
    EXPECT_NEAR(glint.width() / 2, 2.42, 1e-9);
    EXPECT_DOUBLE_EQ(CrestPainter(TierSkin::of(MembershipLevel::gold)).glossAlpha(), 0.75);
    EXPECT_DOUBLE_EQ(CrestPainter(TierSkin::of(MembershipLevel::ambassador)).glossAlpha(), 0.35);
    EXPECT_EQ(TierSkin::of(MembershipLevel::member).emblem, Gem::crown);  // any other level wears the ambassador's
    // The socket's dashes cover 55% of the ring.
    EXPECT_NEAR(EmptySocketPainter::kDashes * EmptySocketPainter::kDashSweep / (2 * M_PI), 0.55, 1e-12);

    // The fourth value holds the pulse still, so its opacity stays at the low end, 0.18, at every
    // sampled time.
    const PendingPulse still{132, 11, Qt::black, true, 0};
    for (const qint64 t : {0, 300, 700, 1400, 2100}) EXPECT_DOUBLE_EQ(still.opacityAt(t), 0.18);
    // The opacity climbs from 0.18 to 0.34 in 1400 ms and is down again at 2800 ms, so a full
    // cycle is twice the climb.
    const PendingPulse moving{132, 11, Qt::black, false, 0};
    EXPECT_DOUBLE_EQ(moving.opacityAt(0), 0.18);
    EXPECT_NEAR(moving.opacityAt(1400), 0.34, 1e-9);
    EXPECT_NEAR(moving.opacityAt(2800), 0.18, 1e-9);  // and back
    const PendingPulse late{190, 4, Qt::black, false, 0.3};
    EXPECT_NEAR(late.valueAt(0), 0.3, 1e-9);  // out of step with the first

    // The value 10 is the amplitude, and positive offsets point down, as y does on screen. After a
    // whole period the offset is back at 0, so the loop has no jump.
    const Float bob{10};
    EXPECT_NEAR(bob.offsetAt(Float::kPeriodMs / 4), 10, 1e-9);  // down first
    EXPECT_NEAR(bob.offsetAt(Float::kPeriodMs), 0, 1e-9);
    // The alignment waits at 1.8 and then crosses to -1.8. The end is sampled one millisecond
    // before the period closes, hence the tolerance of 0.01.
    const SheenSweep sheen{0.22};
    EXPECT_DOUBLE_EQ(sheen.alignmentAt(0), 1.8);
    EXPECT_DOUBLE_EQ(sheen.alignmentAt(3000), 1.8);  // rests for the first 3025 ms
    EXPECT_NEAR(sheen.alignmentAt(SheenSweep::kPeriodMs - 1), -1.8, 0.01);
}

// Each pass writes a count for user 7 and builds a fresh screen, which must show that count and
// the matching level. The values 5, 20 and 40 are the first of their levels, and 4 is the last
// below silver.
TEST(HomeBoard, StarsAreCachedPerUserAndLevelledAtFiveTwentyForty) {
    learning_testing::LearningSession session;
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    auto& r = platform::Registry::instance();
    // Registered under the base type, so a lookup of StorageProvider finds it, while the local
    // pointer stays available for setInt() and getInt().
    r.put<StorageProvider>(std::static_pointer_cast<StorageProvider>(storage));
    auto* learning = r.put(std::make_shared<LearningService>(std::make_shared<LearningRepository>(session.rest())));
    session.signIn(7);
    learning->progress = QList<ProgressLevel>{};
    const std::pair<int, MembershipLevel> cases[] = {
        {4, MembershipLevel::member}, {5, MembershipLevel::silver}, {20, MembershipLevel::gold}, {40, MembershipLevel::diamond}};
    for (const auto& [stars, level] : cases) {
        // Written before the screen exists, so the count is already there when the screen is
        // built.
        storage->setInt(QStringLiteral("membership_stars_7"), stars);
        EmptySearchScreen home;
        home.resize(1000, 1000);
        home.show();
        settle();
        EXPECT_EQ(home.shownStars(), stars);  // the sources are not in: the cached count
        auto* card = home.findChild<VelvetMembershipCard*>();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->shownLevel(), level) << stars;
        EXPECT_FALSE(card->isPending());
    }
    // Another user has no count yet: the loading look; without a user the key ends in "anon".
    session.signIn(8);
    {
        EmptySearchScreen home;
        home.resize(1000, 1000);
        home.show();
        settle();
        EXPECT_EQ(home.shownStars(), std::nullopt);
        ASSERT_TRUE(home.findChild<VelvetMembershipCard*>());
        EXPECT_TRUE(home.findChild<VelvetMembershipCard*>()->isPending());
    }
    // User 7's count is still the 40 from the last case, so showing the home to user 8 did not
    // overwrite another user's entry.
    EXPECT_EQ(storage->getInt(QStringLiteral("membership_stars_7")), 40);
    r.remove<LearningService>({}, true);
    r.remove<StorageProvider>({}, true);
}

// Even with no progress at all there is a nearest star to name. The ASSERT guards the dereferences
// after it, and the spoken text joins the star's name, its condition and the action.
TEST(HomeBoard, TheProgressCardNamesTheNearestStar) {
    ProgressCard card(0, {}, 0, 10);
    ASSERT_TRUE(card.nearestStar());
    EXPECT_EQ(card.nearestStar()->spec().id, QStringLiteral("golden_letter"));
    EXPECT_EQ(card.starTile()->accessibleName(),
              QStringLiteral("أقرب نجمة: وسام الحرف الذهبي، إكمال جذور تبدأ بحرف أو تخص حرفاً، يفتح الوسام"));
    EXPECT_TRUE(card.starTile()->isEnabled());
}

TEST(HomeShortcuts, TheHeroChevronPointsForward) {
    // Right to left, forward is the left: the chevron's leftmost ink sits at its middle height.
    AppTheme::loadFonts();
    AppTheme::instance().install();
    HomeHeroTile hero(quranHeroData(std::nullopt), [](const ThemeData&) { return QColor(Qt::black); }, 0xFF000000,
                      HomeHeroMark::rootLetters);
    hero.setLayoutDirection(Qt::RightToLeft);
    hero.resize(200, hero.sizeHint().height());
    // Four device pixels for each logical one give the small chevron enough rows to locate its
    // tip. The device pixel ratio keeps the hero's logical layout unchanged.
    QImage image(hero.size() * 4, QImage::Format_ARGB32);
    image.setDevicePixelRatio(4);
    image.fill(Qt::black);
    hero.render(&image);
    // The circle sits at the bottom left, 13 in and 13 up.
    const int top = (hero.height() - 13 - 22) * 4, left = 13 * 4;
    int tipX = 1 << 30, tipY = -1, minY = 1 << 30, maxY = -1;
    for (int y = top; y < top + 22 * 4; ++y)
        for (int x = left; x < left + 22 * 4; ++x)
            if (qGray(image.pixel(x, y)) > 200) {
                // The strict comparison keeps the first row found in the leftmost column. A
                // chevron pointing left has its tip there, near the middle; one pointing right
                // would have the end of an arm there, at the top or bottom.
                if (x < tipX) tipX = x, tipY = y;
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // A tipY of -1 means that no bright pixel was found, so the comparison below would be
    // meaningless. Its tolerance of 6 image pixels is 1.5 logical ones.
    ASSERT_GE(tipY, 0);
    EXPECT_NEAR(tipY, (minY + maxY) / 2, 6);
}

#include "app/infrastructure/layout/shell_insets.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// The content's top margin is the shell's top inset plus a fixed 56: 56 + 56 = 112 beside the
// rail, 48 + 56 = 104 over the dock. The bottom margin is 0 without the dock.
TEST(HomeBoard, ItsRoomFollowsTheShellSoThatItScrollsOnlyWhenTheBoardOverflows) {
    // The home in a shell: beside the rail there is no bottom dock to keep clear; over the
    // phone dock there is.
    QWidget shell;
    // The shell owns this child and deletes it, so the raw pointer is only for changing the insets
    // while the shell lives.
    auto* insets = new ShellInsets(&shell);
    insets->top = 56;
    insets->phoneDock = false;
    auto* home = new EmptySearchScreen(&shell);
    auto* column = new QVBoxLayout(&shell);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(home);
    shell.resize(1000, 700);
    shell.show();
    settle();
    ASSERT_TRUE(home->content());
    EXPECT_EQ(home->content()->layout()->contentsMargins(), QMargins(0, 56 + 56, 0, 0));
    // Exactly as tall as the board: nothing to scroll, no bar.
    const int board = home->content()->sizeHint().height();
    shell.resize(1000, board);
    settle();
    EXPECT_EQ(home->scroll()->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(home->scroll()->verticalScrollBar()->isVisible());

    // Over the phone dock the board ends above it, and scrolls to show its end.
    insets->top = 48;
    insets->phoneDock = true;
    settle();
    const QMargins dock = home->content()->layout()->contentsMargins();
    EXPECT_EQ(dock.top(), 48 + 56);
    // Margins are whole numbers, so navTop() is rounded in the same way before it is compared.
    EXPECT_EQ(dock.bottom(), int(std::round(ShellInsets::of(home).navTop())));
    EXPECT_GE(dock.bottom(), int(ShellInsets::kBottomNavHeight));
    EXPECT_GT(home->scroll()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(home->scroll()->verticalScrollBar()->isVisible());
}
