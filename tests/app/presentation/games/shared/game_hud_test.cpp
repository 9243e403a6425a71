// The HUD's moving parts on the virtual clock: the streak badge's slide, fade and pop and where it
// hangs on the score pill, the counting score, the live balance, the button that sinks while
// pressed, the message line's cross-fade and the cover that fades an old card out, the panel, and
// the found roots in one centred line once a round has ended.
#include "app/data/services/game_points.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/centring_scroller.h"
#include "app/presentation/games/shared/game_hud.h"
#include "app/presentation/games/shared/round_hud.h"
#include "app/presentation/games/shared/round_stage.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/user_input.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include "tests/app/presentation/games/shared/arcade_test_palette.h"
#include "tests/support/as_arabic_app.h"

using namespace app;

namespace {

// Moves the virtual clock on in 16 ms frames until at least `ms` has passed, so the time is
// rounded up to whole frames: 112 gives 7 frames exactly, while 600 gives 38 frames, which is 608
// ms. Events are handled before each step, so work queued by the caller or by the last frame is
// done before time moves again.
void run(platform::VirtualClock& clock, qint64 ms) {
    for (qint64 done = 0; done < ms; done += 16) {
        QCoreApplication::processEvents();
        clock.advance(16);
    }
    // The last step may have queued work of its own; without this pass the checks would read the
    // state of one frame earlier.
    QCoreApplication::processEvents();
}

}  // namespace

// One badge goes through its whole life here, and each stage starts from where the one before left
// it, so the blocks can't be reordered.
TEST(GameHudTest, TheStreakBadgeSlidesInPopsAtEachValueAndSlidesAway) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    // The theme is a shared instance, so the setting is made here rather than taken as another
    // test left it.
    AppTheme::instance().reduceMotion = false;
    StreakBadge badge(0);
    EXPECT_EQ(badge.opacity(), 0);
    badge.setStreak(2);
    EXPECT_EQ(badge.text(), QStringLiteral("تتابع ×2"));
    EXPECT_EQ(badge.slide(), 0);  // still 0.8 of its height above
    EXPECT_EQ(badge.opacity(), 0);
    // The pop runs the other way from the slide and the fade: it starts at its largest, 1.35, and
    // settles to 1, while those two rise from 0.
    EXPECT_NEAR(badge.popScale(), 1.35, 1e-9);
    // Seven frames in, the badge must be partly there. The checks use bounds and not exact values,
    // so they don't tie the test to one easing curve.
    run(clock, 112);
    EXPECT_GT(badge.slide(), 0.3);
    EXPECT_LT(badge.opacity(), 1);
    EXPECT_GT(badge.opacity(), 0.3);
    // 592 ms have now passed since the streak was set, and slide, fade and pop must all have come
    // to rest.
    run(clock, 480);
    EXPECT_EQ(badge.slide(), 1);
    EXPECT_EQ(badge.opacity(), 1);
    EXPECT_EQ(badge.popScale(), 1);
    EXPECT_FALSE(badge.isAnimating());

    // A new value pops again without sliding.
    badge.setStreak(3);
    // Read before any frame runs: the pop has restarted, but the slide has not dropped back to 0.
    EXPECT_EQ(badge.slide(), 1);
    EXPECT_NEAR(badge.popScale(), 1.35, 1e-9);
    run(clock, 480);
    EXPECT_EQ(badge.popScale(), 1);

    // Below two it slides up and fades, keeping its last words while it leaves.
    badge.setStreak(1);
    EXPECT_EQ(badge.text(), QStringLiteral("تتابع ×3"));
    run(clock, 64);
    EXPECT_GT(badge.opacity(), 0);
    EXPECT_LT(badge.slide(), 1);
    run(clock, 400);
    EXPECT_EQ(badge.opacity(), 0);
    EXPECT_EQ(badge.slide(), 0);

    // Under reduce motion it is simply there or gone.
    AppTheme::instance().reduceMotion = true;
    // No frames run after this call, so the values below must be final as soon as it returns.
    badge.setStreak(4);
    EXPECT_EQ(badge.opacity(), 1);
    EXPECT_EQ(badge.popScale(), 1);
    AppTheme::instance().reduceMotion = false;
}

// Each direction builds a new stage and pill, so no badge position carries over from the other
// one.
TEST(GameHudTest, ThePillsBadgeHangsOverItsTopEndCornerAndGoesAtOnceWhenTheStreakBreaks) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget stage;
        // The badge is expected to become a child of this marked widget, two levels above the
        // pill, and not of the row or the pill.
        stage.setProperty("gameStageView", true);
        stage.setLayoutDirection(direction);
        stage.resize(600, 200);
        auto* column = new QVBoxLayout(&stage);
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        auto* pill = new HudScorePill(games_testing::kArcadeTestPalette);
        // Equal stretches on both sides hold the pill away from the stage's edges, which leaves
        // room for the badge to stick out in either direction.
        h->addStretch(1);
        h->addWidget(pill);
        h->addStretch(1);
        column->addWidget(row);
        stage.show();
        pill->setScore(10, 1);
        run(clock, 32);
        // A streak of 1 already has a badge object, only hidden. The check is an assert because
        // the next line uses the pointer.
        ASSERT_TRUE(pill->streakBadge());
        EXPECT_FALSE(pill->streakBadge()->isVisible());
        pill->setScore(25, 2);
        run(clock, 600);
        StreakBadge* badge = pill->streakBadge();
        ASSERT_TRUE(badge->isVisible());
        EXPECT_EQ(badge->parentWidget(), &stage);
        // Both boxes are brought into the stage's coordinates. The pill sits inside the row and
        // needs mapTo(); the badge is a direct child of the stage, so adding its pos() is enough.
        const QRect pillBox(pill->mapTo(&stage, QPoint(0, 0)), pill->size());
        const QRect body = badge->pillRect().translated(badge->pos());
        // The body starts 12 pixels above the pill: with the pill's top at 80, it would be at 68.
        EXPECT_EQ(body.top(), pillBox.top() - 12);
        // The end side is the left one in a right-to-left layout. QRect::right() is one less than
        // left plus width, but that holds for both boxes, so the 6 pixels compare exactly.
        if (direction == Qt::RightToLeft) EXPECT_EQ(body.left(), pillBox.left() - 6);
        else EXPECT_EQ(body.right(), pillBox.right() + 6);
        EXPECT_EQ(badge->text(), QStringLiteral("تتابع ×2"));
        // The score is unchanged and only the streak falls. No frame runs before the check, so the
        // badge must be hidden at once instead of sliding away as the badge alone does.
        pill->setScore(25, 0);
        EXPECT_FALSE(badge->isVisible());
    }
}

TEST(GameHudTest, TheScoreCountsToEachNewValueAndTheBalanceFollowsThePointsService) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto& registry = platform::Registry::instance();
    // The registry is shared by the whole process; it is emptied so that the first balance line
    // finds no points service and shows 0.
    registry.reset();
    {
        PointsBalanceLine none;
        EXPECT_EQ(none.text(), QStringLiteral("الرصيد 0"));
    }
    auto* points = registry.put(std::make_shared<GamePointsService>());
    points->totalPoints = 120;
    HudScorePill pill(games_testing::kArcadeTestPalette);
    EXPECT_EQ(pill.balanceLine()->text(), QStringLiteral("الرصيد 120"));
    // Nothing is called on the pill after this change. The new total has to reach the balance text
    // by itself once events are handled.
    points->totalPoints = 135;
    QCoreApplication::processEvents();
    EXPECT_EQ(pill.balanceLine()->text(), QStringLiteral("الرصيد 135"));

    pill.show();
    pill.setScore(40, 0);
    EXPECT_EQ(pill.count()->shownValue(), 40);  // the first value stands at once
    // From the second value on the number counts up: after 160 ms it must lie strictly between 40
    // and 90, and after 560 ms it must be exactly 90.
    pill.setScore(90, 0);
    run(clock, 160);
    const qint64 midway = pill.count()->shownValue();
    EXPECT_GT(midway, 40);
    EXPECT_LT(midway, 90);
    run(clock, 400);
    EXPECT_EQ(pill.count()->shownValue(), 90);
    registry.reset();
}

TEST(GameHudTest, TheButtonSinksWhilePressedAndSlidingOffRunsNothing) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    int taps = 0;
    GameButton filled(QStringLiteral("جولة جديدة"), games_testing::kArcadeTestPalette, false, [&] { ++taps; });
    GameButton quiet(QStringLiteral("إنهاء"), {}, std::nullopt);
    // The shadow belongs to the first button only; the cast gives null both for no effect and for
    // an effect of another kind.
    EXPECT_TRUE(qobject_cast<QGraphicsDropShadowEffect*>(filled.graphicsEffect()));
    EXPECT_FALSE(quiet.graphicsEffect());
    // The size has to be settled first, because the press point is taken from the button's middle.
    filled.resize(filled.sizeHint());
    filled.show();
    const QPoint middle = filled.rect().center();
    testing_support::userPress(&filled, middle);
    // The press only starts the movement. The face is still up until the clock moves, partly down
    // after 48 ms and fully down after 112 ms.
    EXPECT_EQ(filled.sink(), 0);
    run(clock, 48);
    EXPECT_GT(filled.sink(), 0);
    EXPECT_LT(filled.sink(), 1);
    run(clock, 64);
    EXPECT_EQ(filled.sink(), 1);
    // Off the button before the release: the face rises and nothing runs.
    testing_support::userMoveHeld(&filled, QPoint(filled.width() + 40, middle.y()));
    run(clock, 112);
    EXPECT_EQ(filled.sink(), 0);
    testing_support::userRelease(&filled, QPoint(filled.width() + 40, middle.y()));
    EXPECT_EQ(taps, 0);
    // A whole click inside the button does run the callback, which shows that the zero above came
    // from sliding off and not from a button that never answers.
    testing_support::userClick(&filled, middle);
    EXPECT_EQ(taps, 1);
}

TEST(GameHudTest, AMessageCrossFadesAndAnOldCardFadesOut) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    GameMessageLine line;
    line.resize(400, 58);
    line.show();
    line.setInputs(QStringLiteral("كتب"), QStringLiteral("جمع شيء إلى شيء"), QString(), 0);
    run(clock, 400);
    EXPECT_EQ(line.fade(), 1);
    // The hint takes over from the message, and the fade starts again from 0 in the same call. It
    // is under way at 96 ms and done by 256 ms.
    line.setInputs(QStringLiteral("كتب"), QStringLiteral("جمع شيء إلى شيء"), QStringLiteral("ابحث عن جذر يبدأ بالعين"), 1);
    EXPECT_TRUE(line.showsHint());
    EXPECT_EQ(line.fade(), 0);
    run(clock, 96);
    EXPECT_GT(line.fade(), 0);
    EXPECT_LT(line.fade(), 1);
    run(clock, 160);
    EXPECT_EQ(line.fade(), 1);

    QWidget card;
    card.resize(300, 60);
    FadeOutCover* hidden = FadeOutCover::over(&card);
    EXPECT_FALSE(hidden);  // off screen: nothing to fade
    card.show();
    // The cover goes away by itself, so it is held in a QPointer, which turns null when the object
    // is destroyed; a plain pointer would be left dangling.
    QPointer<FadeOutCover> cover = FadeOutCover::over(&card);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->geometry(), card.rect());
    run(clock, 112);
    ASSERT_TRUE(cover);
    EXPECT_GT(cover->opacity(), 0);
    EXPECT_LT(cover->opacity(), 1);
    run(clock, 160);
    // processEvents() called outside a running event loop leaves deferred deletions waiting, so
    // they are sent here by hand. Without this the cover would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cover);
}

TEST(GameHudTest, AFoundRootPopsInAtOnceAndEarlierFindsKeepTheirChips) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    AppTheme::instance().reduceMotion = false;
    FoundRootsStrip strip({});
    strip.resize(360, 200);
    strip.show();
    // Looks the chips up afresh on each call and leaves out those of roots not found yet, so the
    // sizes below count finds and not all chips.
    auto foundChips = [&] {
        QList<ArcadeRootChip*> out;
        for (ArcadeRootChip* c : strip.findChildren<ArcadeRootChip*>())
            if (c->isFound()) out << c;
        return out;
    };
    strip.setRoots({QStringLiteral("كتب")}, 3);
    ASSERT_EQ(foundChips().size(), 1);
    ArcadeRootChip* first = foundChips().first();
    // The pop starts with the find, from nothing, not after a wait.
    EXPECT_EQ(first->popScale(), 0);
    run(clock, 48);
    EXPECT_GT(first->popScale(), 0.5);
    // Together with the 48 ms above this goes past the full length of the pop, whatever the
    // constant is set to.
    run(clock, ArcadeRootChip::kPopInMs);
    EXPECT_EQ(first->popScale(), 1);

    strip.setRoots({QStringLiteral("كتب"), QStringLiteral("علم")}, 3);
    const QList<ArcadeRootChip*> chips = foundChips();
    ASSERT_EQ(chips.size(), 2);
    // Compares pointers, not words: a strip that built new chips for every find would fail here
    // even if it looked the same.
    EXPECT_TRUE(chips.contains(first));  // the earlier find keeps its chip and its size
    EXPECT_EQ(first->popScale(), 1);
    // Picks whichever of the two is not the earlier find, so the test doesn't depend on the order
    // of the strip's children.
    ArcadeRootChip* second = chips.at(chips.at(0) == first ? 1 : 0);
    EXPECT_EQ(second->root(), QStringLiteral("علم"));
    EXPECT_EQ(second->popScale(), 0);
    // Three roots in all less two found leaves one hidden.
    EXPECT_EQ(strip.hiddenCount(), 1);

    // The line at the round's end shows the same roots without a pop.
    strip.setRoots({QStringLiteral("كتب"), QStringLiteral("علم")}, 3, false);
    for (ArcadeRootChip* c : foundChips()) EXPECT_EQ(c->popScale(), 1);

    // Under reduce motion a new root stands at full size at once.
    AppTheme::instance().reduceMotion = true;
    strip.setRoots({QStringLiteral("كتب"), QStringLiteral("علم"), QStringLiteral("رحم")}, 3, false);
    for (ArcadeRootChip* c : foundChips()) EXPECT_EQ(c->popScale(), 1);
    AppTheme::instance().reduceMotion = false;
}

TEST(GameHudTest, FoundRootsWrapWhileTheRoundRunsAndStandInOneLineOnceItEnds) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    QStringList opened;
    FoundRootsStrip strip([&](QString root) { opened << root; });
    strip.resize(360, 200);
    strip.show();
    const QStringList found{QStringLiteral("كتب"), QStringLiteral("علم"), QStringLiteral("رحم"), QStringLiteral("ملك")};
    strip.setRoots(found, 8);
    EXPECT_TRUE(strip.wraps());
    EXPECT_EQ(strip.chipCount(), 8);
    // Eight roots less the four found; the hidden ones have chips too, which is why the chip count
    // is 8.
    EXPECT_EQ(strip.hiddenCount(), 4);
    EXPECT_FALSE(strip.line()->isVisible());

    // The same roots are given again and only the last argument changes, so the switch from
    // wrapped rows to one line comes from that flag alone.
    strip.setRoots(found, 8, false);
    run(clock, 400);
    EXPECT_FALSE(strip.wraps());
    EXPECT_TRUE(strip.line()->isVisible());
    EXPECT_EQ(strip.line()->height(), FoundRootsStrip::kLineHeight);
    EXPECT_EQ(strip.chipCount(), 8);
    // The index counts from zero, so the fourth find is 3; the last of all eight chips would be 7.
    EXPECT_EQ(strip.line()->selected(), 3);  // the newest found root is kept in view

    HudPanel panel({new QWidget, new QWidget});
    const QMargins insets = panel.layout()->contentsMargins();
    // QMargins takes left, top, right, bottom: 12 at the sides, 9 above and below.
    EXPECT_EQ(insets, QMargins(12, 9, 12, 9));
}

TEST(GameHudTest, AHintEndingInAQuoteReadsRightToLeftOnTheArabicPage) {
    // The page is right to left while the application keeps its default direction, as in the app.
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* line = new GameMessageLine(&page);
    // A closing quote has no direction of its own, and at the end of a text it follows the
    // paragraph's direction. In a left-to-right paragraph it would land on the right, where the
    // Arabic sentence starts.
    line->setInputs(QString(), QString(), QStringLiteral("يتبقّى جذران يبدآن بحرف «ح»"), 0);
    page.resize(420, 58);
    line->resize(420, 58);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The first text must stand at full strength without any frames; a line caught in mid-fade
    // could make the two pictures differ for reasons other than direction.
    ASSERT_EQ(line->fade(), 1);
    // Laid out as an Arabic paragraph, whatever direction the application starts in.
    const auto [onPage, asArabic] = testing_support::shownAndAsArabicApp(line);
    EXPECT_EQ(onPage, asArabic) << "the closing quote moved to the start of the sentence";
}

TEST(GameHudTest, APraiseWordKeepsItsExclamationMarkAfterItOnTheArabicPage) {
    // The comparison means something only under this condition: were the application itself right
    // to left, a widget that ignored its page's direction would still match.
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    platform::VirtualClock clock;  // the pop-up stays where it rose from between the two looks
    platform::ScopedClock scoped(clock);
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* popups = new ScorePopupHost(&page);
    page.resize(popups->size());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Shown only once the window is exposed. Like the closing quote, an exclamation mark at the
    // end takes the paragraph's direction, so it is the part that would move.
    popups->show(15);
    const auto [onPage, asArabic] = testing_support::shownAndAsArabicApp(popups);
    EXPECT_EQ(onPage, asArabic) << "the praise word's exclamation mark moved before it";
}

TEST(GameHudTest, TheBestScoreLineReadsRightToLeftOnTheArabicPage) {
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* best = new BestScoreTarget(&page);
    page.resize(360, 30);
    best->resize(360, 30);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Three cases: no record yet, a record of 40 passed by 55, and a record of 40 still ahead of
    // 12. The trace gives the same 40 for the last two, so the failure message adds the line's
    // text.
    for (const auto& [record, now] : {std::pair{0, 0}, std::pair{40, 55}, std::pair{40, 12}}) {
        SCOPED_TRACE(record);
        best->setScores(record, now);
        const auto [onPage, asArabic] = testing_support::shownAndAsArabicApp(best);
        EXPECT_EQ(onPage, asArabic) << best->text().toStdString();
    }
}

TEST(GameHudTest, TheStreakBadgesWordLeadsOnTheArabicPageAndItsCountFollowsOnTheLeft) {
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    AppTheme::instance().reduceMotion = true;  // in place at once
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* badge = new StreakBadge(2, &page);
    // No layout manages the badge, so it is sized by hand, and the page is then fitted to it.
    badge->resize(badge->sizeHint());
    page.resize(badge->size());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto [onPage, asArabic] = testing_support::shownAndAsArabicApp(badge);
    EXPECT_EQ(onPage, asArabic) << "the count moved before the word";
    // Only the count's digit changes between ×2 and ×7: it is drawn in the pill's left half, past
    // the word that follows the flame on the right.
    const QImage two = badge->grab().toImage();
    // With reduce motion on, the new value neither pops nor slides, so the second picture can be
    // taken at once and differs only by the digit.
    badge->setStreak(7);
    const QImage seven = badge->grab().toImage();
    // The loop reads both pictures at the same coordinates, which needs equal sizes.
    ASSERT_EQ(two.size(), seven.size());
    // Holds the rightmost column where the pictures differ, or -1 if none does: differences in
    // columns 20 to 27 would give 27.
    int right = -1;
    for (int y = 0; y < two.height(); ++y)
        for (int x = 0; x < two.width(); ++x)
            if (two.pixel(x, y) != seven.pixel(x, y)) right = std::max(right, x);
    // Two identical pictures would leave -1, which would pass the left-half check below without
    // showing anything.
    ASSERT_GE(right, 0);
    EXPECT_LT(right * two.devicePixelRatio(), badge->pillRect().center().x() * two.devicePixelRatio());
    AppTheme::instance().reduceMotion = false;
}
