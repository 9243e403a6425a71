/*
 * Drives a drawer host through opening, closing, dragging and flinging, and checks its width,
 * progress, blur and open or closed reports. Time is virtual: motions advance only when step()
 * moves the clock and lets events run, so a test starts a motion, steps past its end and then
 * reads the result. Reports and the record of the currently open host change at once, before any
 * step. The theme object is shared by the whole process, so switches set in one test last until
 * they are set back.
 */
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "app/infrastructure/widgets/glass_drawer_shell.widget.h"
#include "platform/time/clock.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>
#include "test_dirs.h"

using namespace app;

namespace {

// A screen filled with its theme's surface, read at paint time.
class SurfaceScreen : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppTheme::of(this).colorScheme.surface); }
};

class FluidDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TAVREL_DATA_DIR", testdirs::data().toUtf8());
        // With no blend, a change of mode takes its full effect at once and no test has to step
        // through it.
        AppTheme::instance().transitionMs = 0;
        AppTheme::instance().reduceMotion = false;
        AppTheme::instance().removeTransparency = false;
        panel = new GlassDrawerShell([](const ColorScheme& s) { return s.primary; }, new QLabel("درج"));
        host = std::make_unique<FluidDrawerHost>(panel, new QLabel("المحتوى"), [this](bool open) { reports << open; });
        host->setLayoutDirection(Qt::RightToLeft);
        host->resize(400, 700);
        host->show();
    }
    void TearDown() override { AppTheme::instance().reduceMotion = false; }
    // Moves in frames of 16 ms and rounds up: step(1000) makes 63 frames, 1008 ms in all. Events
    // run after each frame, so that motions and repaints can follow the clock.
    void step(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
    }
    platform::VirtualClock clock;
    // Must come after the clock it refers to. Members are destroyed in reverse order, so the host
    // goes first, then this scope, then the clock.
    platform::ScopedClock scoped{clock};
    QList<bool> reports;  // outlives the host, which reports as it goes
    // Handed to the host, so the fixture never deletes it. It is not to be used once the host has
    // been reset.
    GlassDrawerShell* panel;
    std::unique_ptr<FluidDrawerHost> host;
};

TEST_F(FluidDrawerTest, WidthFollowsTheWindow) {
    const struct {
        int window;
        double drawer;
    } cases[] = {{320, 264}, {360, 304}, {800, 304}};
    // The drawer leaves 56 of the window free and stops growing at 304: 320 gives 264, 360 gives
    // 304, and 800 is still at 304.
    for (const auto& c : cases) {
        host->resize(c.window, 600);
        EXPECT_EQ(host->drawerWidth(), c.drawer) << c.window;
    }
}

TEST_F(FluidDrawerTest, OpensAndClosesAndReportsAtOnce) {
    host->open();
    EXPECT_EQ(reports, QList<bool>{true});  // the bar leaves before the motion ends
    EXPECT_EQ(FluidDrawerHost::currentOpen(), host.get());
    step(1000);
    EXPECT_NEAR(host->progress(), 1, 1e-6);
    // The panel sits at the start edge: the right.
    EXPECT_EQ(panel->parentWidget()->geometry().right(), host->width() - 1);
    host->close();
    EXPECT_EQ(reports, (QList<bool>{true, false}));
    EXPECT_EQ(FluidDrawerHost::currentOpen(), nullptr);
    step(1000);
    EXPECT_EQ(host->progress(), 0);
}

TEST_F(FluidDrawerTest, DragsProjectAndOverstretchIsDamped) {
    const double w = host->drawerWidth();
    // A slow drag released before half way closes again.
    host->dragStart();
    // The start of a drag already counts as opening, before the drawer has moved. A drag that
    // falls back therefore reports a close as well.
    EXPECT_EQ(reports, QList<bool>{true});
    host->dragUpdate(w * 0.3);
    host->dragEnd(0);
    EXPECT_EQ(reports, (QList<bool>{true, false}));
    step(1000);
    EXPECT_EQ(host->progress(), 0);
    // A short fast fling opens it.
    host->dragStart();
    host->dragUpdate(w * 0.1);
    // A tenth of the way alone would fall back, as the slower release at 0.3 did. The speed at
    // release decides here.
    host->dragEnd(1500);
    step(1200);
    EXPECT_NEAR(host->progress(), 1, 1e-3);
    // Pulled further: at most 1.035 shown.
    host->dragStart();
    // The drawer starts fully open, so undamped this pull would show 1.6.
    host->dragUpdate(w * 0.6);
    EXPECT_LE(host->progress(), 1.035);
    EXPECT_GT(host->progress(), 1.0);
    host->dragEnd(0);
    step(1200);
    EXPECT_NEAR(host->progress(), 1, 1e-3);
}

TEST_F(FluidDrawerTest, ReducedMotionFadesWithoutOvershoot) {
    AppTheme::instance().reduceMotion = true;
    host->open();
    // Two frames past the fade's length, so that rounding to frames can't leave it just short of
    // its end. The comparison is exact, since a fade has no spring to settle.
    step(FluidDrawerHost::kReducedMs + 32);
    EXPECT_EQ(host->progress(), 1);
    host->close();
    step(FluidDrawerHost::kReducedMs + 32);
    EXPECT_EQ(host->progress(), 0);
}

TEST_F(FluidDrawerTest, TheFrameBlursWithTheOpeningAndNotWhenOpaque) {
    EXPECT_EQ(panel->blurSigma(), 0);
    host->open();
    step(1000);
    EXPECT_NEAR(panel->blurSigma(), 24, 1e-6);
    host->dragStart();
    host->dragUpdate(host->drawerWidth() * 0.5);  // overshoot
    // The blur follows the progress only up to 1: the stretched drawer is no more blurred than the
    // open one.
    EXPECT_NEAR(panel->blurSigma(), 24, 1e-6);
    host->dragEnd(0);
    AppTheme::instance().removeTransparency = true;  // at once, without reopening
    // No event runs between the switch and this check, so the panel must read the setting directly
    // or react to it at once.
    EXPECT_EQ(panel->blurSigma(), 0);
    EXPECT_TRUE(panel->isOpaque());
    AppTheme::instance().removeTransparency = false;
}

TEST_F(FluidDrawerTest, TheAppBarMenuOpensTheNearestDrawer) {
    FloatingAppBarOptions options;
    options.hasRail = false;
    auto* bar = new FloatingAppBar(options, host->content());
    auto* menu = qobject_cast<QAbstractButton*>(bar->menuButton());
    ASSERT_TRUE(menu);
    menu->click();
    EXPECT_EQ(reports, QList<bool>{true});
    FloatingAppBarOptions railOptions;
    railOptions.hasRail = true;
    FloatingAppBar railBar(railOptions);
    EXPECT_FALSE(railBar.menuButton());  // the rail has no menu button
}

TEST_F(FluidDrawerTest, ASearchFieldGoesToASecondRowUnderATitleOnNarrowWindows) {
    FloatingAppBarOptions options;
    options.title = new QLabel("العنوان");
    options.searchField = new QLabel("بحث");
    auto* bar = new FloatingAppBar(options, host->content());
    EXPECT_TRUE(bar->searchInSecondRow());
    EXPECT_GE(bar->searchPill()->geometry().top(), int(FloatingAppBar::kTopGap + FloatingAppBar::kBarHeight + 8));
}

TEST_F(FluidDrawerTest, ARemovedOpenHostStillReportsClosed) {
    host->open();
    // Destroying the host while open must send the closing report and clear the static record, or
    // currentOpen() would point at a deleted host.
    host.reset();
    EXPECT_EQ(reports, (QList<bool>{true, false}));
    EXPECT_EQ(FluidDrawerHost::currentOpen(), nullptr);
}

}  // namespace

TEST_F(FluidDrawerTest, ASwitchOfThemeWhileOpenRetakesTheScreenBehind) {
    AppTheme::instance().mode = ThemeMode::light;
    QCoreApplication::processEvents();
    auto* screen = new SurfaceScreen;
    auto* drawer = new QLabel("درج");
    // A second host beside the fixture's, with a screen that takes its colour from the theme at
    // each paint. It gets no report callback, so opening it must work without one.
    FluidDrawerHost live(drawer, screen, nullptr);
    live.setLayoutDirection(Qt::RightToLeft);
    live.resize(400, 700);
    live.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&live));
    const QPoint behind(20, 350);  // the screen's side, away from the panel at the right
    const auto shade = [&] { return live.grab().toImage().pixelColor(behind).lightness(); };
    live.open();
    step(1000);
    AppTheme::instance().mode = ThemeMode::dark;
    step(100);
    // The reading after a live switch is compared with that of a drawer reopened in the dark
    // theme, which surely shows the screen anew. An old picture kept behind the drawer would still
    // be light here.
    const int switched = shade();
    live.close();
    step(1000);
    live.open();
    step(1000);
    const int opened = shade();
    EXPECT_NEAR(switched, opened, 3) << "the screen behind the drawer shows the new theme";
    AppTheme::instance().mode = ThemeMode::light;
    QCoreApplication::processEvents();
}
