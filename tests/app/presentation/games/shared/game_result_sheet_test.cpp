// The round-end sheet as a player reads it: stars, the team board, the roots, Enter for a new
// round, and how it looks at 500 and 1200 wide.
#include "app/data/services/game_points.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/shared/games/games_dark.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "tests/support/user_input.h"

#include <gtest/gtest.h>
#include "tests/app/presentation/games/shared/arcade_test_palette.h"
#include "tests/support/as_arabic_app.h"
#include "tests/app/presentation/games/shared/on_dark.h"

using namespace app;

namespace {

// Builds round-end sheets from one set of sample results and checks them through clicks, key
// presses, rendered pixels and the values their child widgets report. A shared helper fills the
// inputs with callbacks that bump the caller's counters, and a test changes single fields before
// it builds its sheet. The service registry is process-wide, so each test that builds a sheet
// resets it first; otherwise a points service left by an earlier test would change the balance
// panel. Sheets stand alone, sit in a host widget, or are opened by the app's presenter, where
// pending navigation work has to settle before the sheet is looked at.
GameResultInputs inputs(int& newRounds, int& finishes) {
    GameResultInputs in;
    in.palette = games_testing::kArcadeTestPalette;
    in.title = QStringLiteral("أداء رائع!");
    in.subtitle = QStringLiteral("أصبت 2 من 3 من المعاني");
    in.score = 85;
    in.stars = 2;
    in.isNewBest = true;
    in.foundRoots = {"كتب", "علم", "رحم"};
    in.foundTitle = QStringLiteral("جذور اكتشفتها (3)");
    in.missedRoots = {"ملك", "قول"};
    in.teamScores = {30, 45, 12};
    // The lambda refers to the caller's counter, not to a local of this helper, so it still works
    // after the return. The counters must outlive the sheet.
    in.onNewRound = [&] { ++newRounds; };
    in.onFinish = [&] { ++finishes; };
    return in;
}

}  // namespace

TEST(ResultSheet, HeadlinesOfTheTeamBoard) {
    EXPECT_EQ(TeamResultBoard::headlineFor({10, 30, 20}), QStringLiteral("فاز الفريق الثاني"));
    // A tie needs only the top score to be shared: 30 and 30 draw although the third team has 20.
    EXPECT_EQ(TeamResultBoard::headlineFor({30, 30, 20}), QStringLiteral("تعادل!"));
    // Ratings are clamped to 0 through 3, so 5 becomes 3 and -1 becomes 0.
    EXPECT_EQ(StarRating(5).rating(), 3);
    EXPECT_EQ(StarRating(-1).rating(), 0);
}

TEST(ResultSheet, EnterStartsANewRoundAndFinishLeaves) {
    platform::Registry::instance().reset();
    int newRounds = 0, finishes = 0;
    GameResultSheet sheet(inputs(newRounds, finishes));
    sheet.resize(500, 900);
    sheet.show();
    QTest::qWait(10);
    // Found and missed roots share one chip list: 3 found plus 2 missed makes 5.
    EXPECT_EQ(sheet.rootChips().size(), 5);
    sheet.frame()->keyboardScope()->setFocus();
    QTest::keyClick(sheet.frame()->keyboardScope(), Qt::Key_Return);
    EXPECT_EQ(newRounds, 1);
    QTest::keyClick(sheet.frame()->keyboardScope(), Qt::Key_Space);  // only Enter
    EXPECT_EQ(newRounds, 1);
    testing_support::userClick(static_cast<QAbstractButton*>(sheet.newRoundButton()));
    EXPECT_EQ(newRounds, 2);
    // The inputs carry no onRetry here, so the secondary button finishes. The same button reads as
    // a retry in the 500 and 1200 test, which sets that callback.
    EXPECT_EQ(static_cast<QAbstractButton*>(sheet.secondaryButton())->text(), QStringLiteral("إنهاء"));
    testing_support::userClick(static_cast<QAbstractButton*>(sheet.secondaryButton()));
    EXPECT_EQ(finishes, 1);
}

TEST(ResultSheet, ConfettiOnlyForTwoStarsOrANewBest) {
    platform::Registry::instance().reset();
    struct Case {
        int stars;
        bool newBest;
        int bursts;
    };
    // Two stars are enough for a burst, and a new best earns one even with no stars. The rows keep
    // the two conditions apart, so a change to either shows up by itself.
    for (const Case c : {Case{1, false, 0}, Case{0, false, 0}, Case{2, false, 1}, Case{3, false, 1}, Case{0, true, 1}}) {
        int a = 0, b = 0;
        GameResultInputs in = inputs(a, b);
        in.stars = c.stars;
        in.isNewBest = c.newBest;
        GameResultSheet sheet(in);
        sheet.resize(500, 900);
        sheet.show();
        QTest::qWait(10);
        sheet.hide();
        sheet.show();  // shown again: still one burst
        QTest::qWait(10);
        EXPECT_EQ(sheet.confetti()->bursts(), c.bursts) << c.stars << " stars, new best " << c.newBest;
        if (c.bursts) {
            // The particle total must match one throw exactly, so a second burst added on the
            // repeated show would be noticed here as well as in the burst count.
            EXPECT_EQ(sheet.confetti()->particles().size(), size_t(ArcadeConfetti::arcadeThrow().count));
        }
    }
    const platform::ConfettiBurst::Throw t = ArcadeConfetti::arcadeThrow();
    EXPECT_TRUE(t.explosive);
    EXPECT_EQ(t.durationMs, 1400);
    EXPECT_EQ(t.count % 24, 0);
    EXPECT_DOUBLE_EQ(t.minForce, 8);
    EXPECT_DOUBLE_EQ(t.maxForce, 22);
}

TEST(ResultSheet, TheBalancePanelFollowsThePointsService) {
    auto& registry = platform::Registry::instance();
    registry.reset();
    {
        // Without a points service the panel asks for no room at all. The block destroys these
        // widgets before a service is registered, so the panel built below is the first one to
        // find it.
        RoundBalancePanel none;
        EXPECT_FALSE(none.hasService());
        EXPECT_EQ(none.sizeHint(), QSize(0, 0));
        int a = 0, b = 0;
        GameResultSheet sheet(inputs(a, b));
        EXPECT_FALSE(sheet.balancePanel()->hasService());
    }
    auto* points = registry.put(std::make_shared<GamePointsService>());
    points->totalPoints = 120;
    points->lastRoundPoints = -7;
    RoundBalancePanel panel;
    ASSERT_TRUE(panel.hasService());
    // The minus is U+2212, not the ASCII hyphen, so a comparison with "-7" would fail.
    EXPECT_EQ(panel.netShown(), QString(QChar(0x2212)) + "7");
    EXPECT_EQ(RoundBalancePanel::netColour(-7), QColor::fromRgba(0xFFF87171));
    EXPECT_EQ(panel.totalShown(), "120");
    // The panel already exists when these values change, so it has to follow the service rather
    // than read it once. Events are processed before the checks to let a deferred update arrive.
    points->lastRoundPoints = 0;
    points->totalPoints = 127;
    QCoreApplication::processEvents();
    // Zero counts as a gain: it gets a plus sign and the green, not the red used for -7.
    EXPECT_EQ(panel.netShown(), "+0");
    EXPECT_EQ(RoundBalancePanel::netColour(0), QColor::fromRgba(0xFF4ADE80));
    EXPECT_EQ(panel.totalShown(), "127");
    EXPECT_EQ(RoundBalancePanel::netText(15), "+15");
    registry.reset();
}

TEST(ResultSheet, BadgesThenTheNewBestAndTheDefaultMissedTitle) {
    platform::Registry::instance().reset();
    int a = 0, b = 0;
    GameResultInputs in = inputs(a, b);
    // Badges are handed over as factories, so the widget is made when the factory is called and
    // the inputs own no widget themselves.
    in.badges << [] { return new StreakBadge(4); };
    in.missedTitle.reset();
    in.missedRoots = {"ملك", "قول", "سمع"};
    GameResultSheet sheet(in);
    const QList<QWidget*> badges = sheet.badgeViews();
    // One streak badge from the factory plus the new-best badge, which comes last.
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(static_cast<StreakBadge*>(badges[0])->text(), "تتابع ×4");
    EXPECT_EQ(badges[1]->objectName(), "newBestBadge");
    bool titled = false;
    // The whole text is compared because the found roots' title also ends in (3). With no
    // missedTitle set, the sheet words the heading itself and counts the three missed roots.
    for (QLabel* l : sheet.findChildren<QLabel*>()) titled |= l->text() == "جذور موجودة (3)";
    EXPECT_TRUE(titled);

    in.badges.clear();
    in.isNewBest = false;
    GameResultSheet plain(in);
    EXPECT_TRUE(plain.badgeViews().isEmpty());
    // With nothing to show, the badge row itself is absent, not merely empty, so it cannot leave a
    // gap.
    EXPECT_FALSE(plain.findChild<QWidget*>("resultBadges"));
}

TEST(ResultSheet, OnlyAPlainEnterStartsANewRound) {
    platform::Registry::instance().reset();
    int newRounds = 0, finishes = 0;
    GameResultSheet sheet(inputs(newRounds, finishes));
    sheet.resize(500, 900);
    sheet.show();
    QWidget* scope = sheet.frame()->keyboardScope();
    scope->setFocus();
    QTest::keyClick(scope, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(scope, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(newRounds, 0);
    // Qt marks a keypad Enter with KeypadModifier. A check for no modifiers at all would refuse
    // this key along with Shift and Ctrl, so the keypad flag has to be let through.
    QTest::keyClick(scope, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(newRounds, 1);
}

TEST(ResultSheet, StarsPopInAndTheScoreCountsUpOnTheClock) {
    platform::Registry::instance().reset();
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    StarRating stars(2);
    // The first star starts at once, the second after 22 % of its 720 ms; the third stays outlined.
    EXPECT_DOUBLE_EQ(stars.scaleAt(0, 0), 0);
    // 22 % of 720 ms is 158.4 ms, so at 150 the second star has not begun and at 300 it is
    // growing.
    EXPECT_DOUBLE_EQ(stars.scaleAt(1, 150), 0);
    EXPECT_GT(stars.scaleAt(1, 300), 0);
    EXPECT_DOUBLE_EQ(stars.scaleAt(0, 500), 1);
    EXPECT_DOUBLE_EQ(stars.scaleAt(1, 720), 1);
    // With a rating of 2 the third star is unearned. It does not pop in, so it has full scale from
    // the first moment.
    EXPECT_DOUBLE_EQ(stars.scaleAt(2, 0), 1);
    ArcadeCountUp count(85, QFont(), Qt::white, 900);
    count.show();
    EXPECT_EQ(count.shown(), 0);
    // Time moves only when the test advances the clock, and processing events lets the widget
    // react. 450 is half of the 900 ms run, where a linear count would stand near 42.5.
    clock.advance(450);
    QCoreApplication::processEvents();
    EXPECT_GT(count.shown(), 42);  // ease-out: past half way at half time
    EXPECT_LT(count.shown(), 85);
    // 450 plus 500 is 950 ms, past the 900 ms end, so the count must stop exactly on 85 and not
    // run beyond it.
    clock.advance(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(count.shown(), 85);
}

TEST(ResultSheet, TheSheetScrollsWithTheGamesDarkBar) {
    platform::Registry::instance().reset();
    int a = 0, b = 0;
    GameResultInputs in = inputs(a, b);
    // Thirty more roots on top of the five make the content taller than a 520 pixel sheet. The
    // checks on the bar mean nothing unless it is visible, hence the assert below.
    for (int i = 0; i < 30; ++i) in.missedRoots << QStringLiteral("قول");
    GameResultSheet sheet(in);
    sheet.resize(500, 520);
    sheet.show();
    QTest::qWait(20);
    QScrollArea* scroll = sheet.body()->scrollArea();
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    // The frame carries the games' theme, whose style sheet draws the bar in light ink on dark.
    EXPECT_TRUE(sheet.frame()->styleSheet().startsWith(GamesDark::theme().styleSheet()));
    // Addresses are compared, so the scroll area must resolve to the very theme object of the
    // frame, not to an equal copy.
    EXPECT_EQ(&AppTheme::of(scroll), &AppTheme::of(sheet.frame()));
    EXPECT_TRUE(AppTheme::of(scroll).isDark());
    EXPECT_EQ(sheet.frame()->palette().color(QPalette::Window), GamesDark::kPage);
    // As drawn on the sheet, the bar has no light pixels (the system's light bar is nearly white).
    QScrollBar* bar = scroll->verticalScrollBar();
    // The grab takes a rectangle in the sheet's coordinates, so the bar's corner is mapped up to
    // the sheet first. Grabbing through the sheet also includes what lies behind the bar.
    const QRect barRect(bar->mapTo(&sheet, QPoint(0, 0)), bar->size());
    const QImage shot = sheet.grab(barRect).toImage();
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) light += qGray(shot.pixel(x, y)) > 200;
    EXPECT_EQ(light, 0);
    testing_support::saveShot(sheet.grab(), "result_scrolling_500.png");
}

TEST(ResultSheet, AsShownAt500And1200InEitherAppTheme) {
    auto& registry = platform::Registry::instance();
    registry.reset();
    auto* points = registry.put(std::make_shared<GamePointsService>());
    points->totalPoints = 1240;
    points->lastRoundPoints = 85;
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    int a = 0, b = 0;
    for (const bool dark : {false, true}) {
        const ThemeData& app = dark ? AppTheme::dark() : AppTheme::light();
        for (int width : {500, 1200}) {
            // The app around the sheet in its own theme; the sheet keeps the games' dark look.
            QWidget host;
            host.setLayoutDirection(Qt::RightToLeft);
            host.setPalette(app.palette());
            host.setStyleSheet(app.styleSheet());
            host.setAutoFillBackground(true);
            // 500 gives the bottom sheet and 1200 the dialog. The same flag later decides whether
            // a grabber is expected.
            const bool bottom = width < 840;
            AppSheetScope::set(&host, bottom ? AppSheetPresentation::bottom : AppSheetPresentation::dialog);
            auto* layout = new QVBoxLayout(&host);
            // Margins run left, top, right, bottom. The dialog gets 1200 - 640 = 560 pixels of
            // width and the bottom sheet the full 500; both are left 780 of the 900 in height.
            layout->setContentsMargins(bottom ? 0 : 320, bottom ? 120 : 60, bottom ? 0 : 320, bottom ? 0 : 60);
            GameResultInputs in = inputs(a, b);
            in.onRetry = [] {};
            in.badges << [] { return new StreakBadge(5); };
            auto* sheet = new GameResultSheet(in);
            // The host's layout reparents the sheet, so the host deletes it at the end of each
            // pass and no separate delete is needed.
            layout->addWidget(sheet);
            host.resize(width, 900);
            host.show();
            QTest::qWait(20);
            // Past the pop-in, the count and the confetti.
            for (int i = 0; i < 20; ++i) {
                clock.advance(100);
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(sheet->frame()->grabberShown(), bottom);
            EXPECT_EQ(static_cast<QAbstractButton*>(sheet->secondaryButton())->text(), QStringLiteral("إعادة المحاولة"));
            // The figure comes from the service's lastRoundPoints, which here equals the sample
            // score of 85.
            EXPECT_EQ(sheet->balancePanel()->netShown(), "+85");
            const QImage shot = host.grab().toImage();
            EXPECT_FALSE(shot.isNull());
            testing_support::saveShot(shot, QStringLiteral("result_%1_%2.png").arg(width).arg(dark ? "dark" : "light"));
            // Scrolled to its end: the roots and the actions under the fade.
            sheet->body()->scrollArea()->verticalScrollBar()->setValue(sheet->body()->scrollArea()->verticalScrollBar()->maximum());
            QTest::qWait(10);
            testing_support::saveShot(host.grab().toImage(), QStringLiteral("result_%1_%2_end.png").arg(width).arg(dark ? "dark" : "light"));
        }
    }
    registry.reset();
}

// Shown by the app's sheet presenter, as a game shows it: the dialog at 1200 and the bottom sheet
// at 500 are as tall as the whole sheet up to the presenter's cap, so nothing scrolls that fits.
TEST(ResultSheet, ThePresenterGivesTheSheetItsWholeHeight) {
    auto& registry = platform::Registry::instance();
    registry.reset();
    registry.put(std::make_shared<GamePointsService>());
    for (const int width : {1200, 500}) {
        SCOPED_TRACE(width);
        platform::NavRoot root;
        root.resize(width, 900);
        root.setLayoutDirection(Qt::RightToLeft);
        root.nav().setAnimationsEnabled(false);
        root.nav().setRoutes({navtest::page("/main")});
        navtest::resultOf(root.nav().offAll("/main"));
        root.show();
        navtest::settle();
        int a = 0, b = 0;
        // The builder runs inside the presenter, so the pointer is filled from there. A QPointer
        // turns null if the sheet is deleted, which makes the later assert cover both a sheet
        // never built and one already gone.
        QPointer<GameResultSheet> sheet;
        QCoro::Task<> showing = showRoundEndSheet([&]() -> QWidget* {
            sheet = new GameResultSheet(inputs(a, b));
            return sheet;
        });
        navtest::settle();
        QTest::qWait(50);
        ASSERT_TRUE(sheet);
        QScrollArea* scroll = sheet->body()->scrollArea();
        // Wrapped content has a height that depends on its width, so it is measured at the width
        // the viewport really has.
        const int content = scroll->widget()->heightForWidth(scroll->viewport()->width());
        // Either all of it shows, or the sheet has grown to the presenter's cap (85 % of the
        // window's height) and only then scrolls.
        const bool capped = sheet->height() >= int(900 * 0.85) - 2;
        if (!capped) {
            EXPECT_GE(scroll->viewport()->height(), content);
            EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        }
        // Checked for capped sheets too, which skip the checks above, so a collapsed viewport
        // cannot pass unnoticed.
        EXPECT_GT(scroll->viewport()->height(), 300);
        EXPECT_EQ(sheet->frame()->grabberShown(), width == 500);
        closeAppSheet(sheet);
        navtest::settle();
    }
}

TEST(ResultSheet, EscapeClosesTheOpenSheetAsEveryOtherSheetOfTheApp) {
    auto& registry = platform::Registry::instance();
    registry.reset();
    platform::NavRoot root;
    root.resize(500, 900);
    root.setLayoutDirection(Qt::RightToLeft);
    root.nav().setAnimationsEnabled(false);
    root.nav().setRoutes({navtest::page("/main")});
    navtest::resultOf(root.nav().offAll("/main"));
    root.show();
    QApplication::setActiveWindow(&root);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    navtest::settle();
    int newRounds = 0, finishes = 0;
    QPointer<GameResultSheet> sheet;
    auto closed = std::make_shared<bool>(false);
    // The lambda captures nothing and takes its data as parameters, because parameters are copied
    // or moved into the coroutine frame. Captures would live in the temporary closure, which is
    // gone once this statement ends, while the coroutine is still waiting for the sheet to close.
    [](std::function<QWidget*()> build, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await showRoundEndSheet(std::move(build));
        *done = true;
    }([&]() -> QWidget* {
        sheet = new GameResultSheet(inputs(newRounds, finishes));
        return sheet;
    }, closed);
    navtest::settle();
    QTest::qWait(50);
    ASSERT_TRUE(sheet);
    // The sheet's keys are live: its scope holds the keyboard.
    sheet->frame()->keyboardScope()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->frame()->keyboardScope()->hasFocus());
    testing_support::userKey(sheet, Qt::Key_Escape);
    navtest::settle();
    QTest::qWait(50);
    // The flag is set only after the awaited call returns, so this shows that the presenter
    // finished, not just that the sheet vanished.
    EXPECT_TRUE(*closed) << "Escape left the round-end sheet open";
    EXPECT_EQ(newRounds, 0);
    EXPECT_EQ(finishes, 0);
    // Reached with a live sheet if Escape failed; closing it lets the awaiting coroutine end
    // before the locals go away.
    if (sheet) closeAppSheet(sheet);
    navtest::settle();
}

TEST(ResultSheet, TheControlTheKeyboardReachesShowsThatItHasIt) {
    platform::Registry::instance().reset();
    int newRounds = 0, finishes = 0;
    GameResultSheet sheet(inputs(newRounds, finishes));
    sheet.resize(500, 900);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTest::qWait(600);  // the chips' pop-in is over
    const struct {
        const char* name;
        QWidget* control;
    } controls[] = {
        {"finish", sheet.secondaryButton()},
        {"first root", sheet.rootChips().isEmpty() ? nullptr : sheet.rootChips().first()},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.control);
        // Focus is moved back to the scope first, so the resting picture shows the control without
        // it, also on the second pass.
        sheet.frame()->keyboardScope()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        const QImage resting = games_testing::onDark(c.control);
        // Two pictures in a row must match. Otherwise a running animation alone could make the
        // focused picture differ and the last check would pass for the wrong reason.
        EXPECT_EQ(games_testing::onDark(c.control), resting) << "the control's picture moves by itself";
        c.control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.control->hasFocus());
        EXPECT_NE(games_testing::onDark(c.control), resting) << "the keyboard is on it and nothing shows it";
    }
}

TEST(ResultSheet, TheNewBestBadgeEndsItsSentenceWithTheMarkOnTheArabicPage) {
    // The page is right to left while the application keeps its default direction, as in the app.
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    platform::VirtualClock clock;  // the sweep stays still between the two looks
    platform::ScopedClock scoped(clock);
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* badge = new NewBestBadge(&page);
    badge->resize(badge->sizeHint());
    page.resize(badge->size());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto [onPage, asArabic] = testing_support::shownAndAsArabicApp(badge);
    EXPECT_EQ(onPage, asArabic) << "the exclamation mark moved to the start of the words";
    // One line of words: the ink at the words' side (the left, the cup being at the right) is
    // no taller than a line.
    const QImage shown = onPage.convertToFormat(QImage::Format_ARGB32);
    // The start values are crossed on purpose: if no ink is found, the bottom stays at -1 and the
    // assert after the loop fails.
    int inkTop = shown.height(), inkBottom = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width() * 6 / 10; ++x)
            if (shown.pixel(x, y) != shown.pixel(0, 0)) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    ASSERT_GE(inkBottom, inkTop);
    // Both rows are inclusive, hence the + 1: ink from row 4 to row 15 is 12 rows high.
    EXPECT_LE(inkBottom - inkTop + 1, badge->fontMetrics().height()) << "the words broke onto a second line";
}
