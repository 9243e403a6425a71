/*
 * Drives the launch splash through its sequence, rest, fade and end on a virtual clock, and checks
 * what it shows, what input it takes and when the screen below is painted. Whether the splash has
 * played, and the flag that it is playing, are held for the whole process, so they are reset
 * before a splash is expected to play again. Some cases use a bare overlay, while others stack it
 * over a small counting widget in a shown window, to see what gets through. Time passes only when
 * a case runs the clock, so a splash just shown stays on its first frame.
 */
#include "app/presentation/shared/launch/lens_splash.overlay.h"

#include "app/infrastructure/theme/app_theme.h"
#include "platform/time/clock.h"
#include "tests/app/infrastructure/support.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

using namespace app;

namespace {

class LensSplashTest : public ::testing::Test {
protected:
    // The theme and the played state outlive a case, so they are reset here and again in the
    // destructor. The clock members are already built when this body runs.
    LensSplashTest() {
        test::useBuildDataDir();
        test::resetTheme();
        LensSplashOverlay::resetPlayedForTests();
    }
    ~LensSplashTest() override {
        test::resetTheme();
        LensSplashOverlay::resetPlayedForTests();
    }
    // The last step is cut to what is left, so the total is exact: run(20) advances 16 and then 4.
    // It does not process Qt events itself, so cases that need queued work delivered do that
    // separately.
    void run(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) clock.advance(std::min<qint64>(16, ms - t));
    }
    // The overlay has no parent and belongs to the caller. Its size makes (200, 350), where the
    // cases tap, the middle.
    std::unique_ptr<LensSplashOverlay> shown() {
        auto o = std::make_unique<LensSplashOverlay>();
        o->resize(400, 700);
        o->show();
        return o;
    }
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
};

}  // namespace

TEST_F(LensSplashTest, PlaysOnceThenFadesAndReportsPlaying) {
    // Declared before the scope object, so it is destroyed after it and the connection is cut
    // while the list still exists.
    QList<bool> seen;
    QObject scope;  // the flag outlives the case
    QObject::connect(&LensSplashOverlay::playing(), &platform::RxBase::changed, &scope,
                     [&] { seen << LensSplashOverlay::playing().peek(); });
    auto splash = shown();
    EXPECT_TRUE(LensSplashOverlay::playing().peek());
    // Half of the 2400 ms sequence, so the value should be near 0.5.
    run(1200);
    EXPECT_GT(splash->sequenceValue(), 0.4);
    EXPECT_LT(splash->sequenceValue(), 0.6);
    EXPECT_FALSE(splash->isFading());
    // Now at 2450 ms: the sequence has ended and the fade has begun, but is not over.
    run(1250);
    EXPECT_TRUE(splash->isFading());
    // Once fading, the overlay no longer takes the mouse, so a click goes to what lies under it.
    EXPECT_TRUE(splash->testAttribute(Qt::WA_TransparentForMouseEvents));
    run(400);
    EXPECT_TRUE(splash->isDone());
    EXPECT_FALSE(splash->isVisible());
    EXPECT_FALSE(LensSplashOverlay::playing().peek());
    // The flag changed exactly twice, on at the start and off at the end, with no flicker between.
    EXPECT_EQ(seen, (QList<bool>{true, false}));

    // A second overlay in the same process shows nothing and leaves the flag alone.
    auto second = shown();
    EXPECT_TRUE(second->isDone());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(LensSplashTest, ATapSkipsFromTheCurrentFrame) {
    auto splash = shown();
    run(500);
    // Kept to show that the fade starts from this frame and does not jump to the finished mark
    // first.
    const double at = splash->sequenceValue();
    QTest::mouseClick(splash.get(), Qt::LeftButton, {}, QPoint(200, 350));
    EXPECT_TRUE(splash->isFading());
    run(200);
    EXPECT_DOUBLE_EQ(splash->sequenceValue(), at);  // the sequence stopped where it was
    EXPECT_GT(splash->fadeValue(), 0.3);
    run(200);
    EXPECT_TRUE(splash->isDone());
    EXPECT_FALSE(LensSplashOverlay::playing().peek());
}

namespace {

// The screen below the splash: counts the presses and the keys that reach it.
class InputCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int keys = 0;

protected:
    // Neither handler calls the base, which would ignore the event, so the press stays accepted
    // here and does not travel on to the parent window.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// A shown window as the app stacks it: the splash, not yet played, over a focused screen.
struct SplashStage {
    // Owns the other two as its children, so the raw pointers are good for as long as the stage
    // lives.
    QWidget window;
    InputCounter* below = nullptr;
    LensSplashOverlay* splash = nullptr;

    SplashStage() {
        // Must come before the overlay is built, because a splash that has already played in this
        // process shows nothing. The cases build several stages in a loop.
        LensSplashOverlay::resetPlayedForTests();
        window.resize(400, 700);
        below = new InputCounter(&window);
        below->setGeometry(window.rect());
        below->setFocusPolicy(Qt::StrongFocus);
        // Created after the screen, so as a later sibling it is stacked above it.
        splash = new LensSplashOverlay(&window);
        splash->setGeometry(window.rect());
        window.show();
        below->setFocus();
    }
};

}  // namespace

TEST_F(LensSplashTest, AKeyInItsWindowSkipsFromTheFirstFrameAndGoesNoFurther) {
    struct Case {
        Qt::Key key;
        bool skips;
    };
    // An ordinary key skips the splash and is swallowed. A modifier on its own does not skip and
    // goes through to the screen below.
    for (const Case& c : {Case{Qt::Key_Space, true}, Case{Qt::Key_Escape, true}, Case{Qt::Key_A, true},
                          Case{Qt::Key_Shift, false}, Case{Qt::Key_Control, false}}) {
        SplashStage stage;
        auto* below = stage.below;
        auto* splash = stage.splash;
        QCoreApplication::processEvents();
        // The first frame: nothing of the sequence has run yet.
        EXPECT_EQ(splash->sequenceValue(), 0) << c.key;
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // Sent to the screen below and not to the splash, as a focused widget would get it. The
        // splash has to catch it on the way.
        QCoreApplication::sendEvent(below, &press);
        QCoreApplication::processEvents();
        QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(below, &release);
        EXPECT_EQ(splash->isFading(), c.skips) << c.key;
        // Only presses are counted, so the release sent above adds nothing: 0 when the splash took
        // the key, 1 when it let it pass.
        EXPECT_EQ(below->keys, c.skips ? 0 : 1) << c.key;
        if (!c.skips) continue;
        // The 20 ms are a margin past the nominal end of the fade.
        run(LensSplashOverlay::kFadeMs + 20);
        EXPECT_TRUE(splash->isDone()) << c.key;
        // Gone, it lets the keys through again.
        QKeyEvent after(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(below, &after);
        EXPECT_EQ(below->keys, 1) << c.key;
    }
}

// As the app stacks it: above the first screen, in a shown window whose first frame is the
// splash alone. A click or a key given through the window on that frame skips it at once, and
// neither reaches the screen below until the splash is gone.
TEST_F(LensSplashTest, AClickOrAKeyOnTheFirstFrameSkipsItAndReachesNothingBelow) {
    enum class Input { click, key };
    for (Input input : {Input::click, Input::key}) {
        SCOPED_TRACE(input == Input::click ? "click" : "key");
        SplashStage stage;
        QWidget& window = stage.window;
        auto* below = stage.below;
        auto* splash = stage.splash;
        QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
        // Rendering into an image produces the first frame without waiting for the window system
        // or moving the clock.
        window.render(&frame);
        ASSERT_EQ(splash->sequenceValue(), 0) << "the first frame";
        ASSERT_TRUE(splash->coversBelow());
        // The input is given to the window, not to a chosen child, so the stacking decides who
        // receives it. The same input is used again once the splash is gone.
        auto give = [&] {
            if (input == Input::click) testing_support::userClick(&window, QPoint(200, 350));
            else testing_support::userKey(&window, Qt::Key_Space);
        };
        give();
        EXPECT_TRUE(splash->isFading());
        EXPECT_EQ(splash->sequenceValue(), 0) << "it fades from the frame it showed";
        EXPECT_EQ(below->presses + below->keys, 0);
        run(LensSplashOverlay::kFadeMs + 20);
        EXPECT_TRUE(splash->isDone());
        EXPECT_FALSE(LensSplashOverlay::playing().peek());
        give();
        // Either kind of input adds one to one of the two counters, so the sum is 1 in both
        // rounds.
        EXPECT_EQ(below->presses + below->keys, 1) << "gone, it lets the input through";
    }
}

TEST_F(LensSplashTest, ReduceMotionHoldsTheFinalFrameThenFades) {
    // Set before the splash is shown, so it opens on the final frame with the value already 1.
    AppTheme::instance().reduceMotion = true;
    auto splash = shown();
    EXPECT_DOUBLE_EQ(splash->sequenceValue(), 1.0);
    // The hold ends between 440 and 460 ms: still resting at the first check, fading at the
    // second.
    run(440);
    EXPECT_FALSE(splash->isFading());
    run(20);
    EXPECT_TRUE(splash->isFading());
    run(400);
    EXPECT_TRUE(splash->isDone());
}

TEST_F(LensSplashTest, RemovedBeforeTheEndClearsPlaying) {
    auto splash = shown();
    run(300);
    // The flag is not a member of the widget, so destroying the splash in the middle of its
    // sequence has to clear it. Otherwise it would stay on with nothing playing.
    splash.reset();
    EXPECT_FALSE(LensSplashOverlay::playing().peek());
}

namespace {

// A screen below the splash that counts its paints.
class CountingScreen : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

TEST_F(LensSplashTest, TheScreenBelowIsPaintedOnlyOnceTheSequenceRestsAndBeforeTheFade) {
    struct Case {
        bool reduceMotion;
        qint64 coveredUntil;  // still covering at this time
        qint64 paintedBy;     // painted below, not yet fading
    };
    // In the normal case the screen is still covered 40 ms before the rest and uncovered 20 ms
    // after it. With reduced motion there is no sequence to wait for, so it is covered at time 0
    // and uncovered by 40 ms.
    for (const Case& c : {Case{false, LensSplashOverlay::kRestMs - 40, LensSplashOverlay::kRestMs + 20},
                          Case{true, 0, 40}}) {
        LensSplashOverlay::resetPlayedForTests();
        AppTheme::instance().reduceMotion = c.reduceMotion;
        QWidget window;
        window.resize(400, 700);
        auto* below = new CountingScreen(&window);
        below->setGeometry(window.rect());
        auto* splash = new LensSplashOverlay(&window);
        splash->setGeometry(window.rect());
        window.show();
        QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
        // Gives the paints caused by one render alone, since showing the window may have added
        // others. It is 0 while the splash covers the screen and 1 afterwards.
        const auto paintsOfAFrame = [&] {
            const int before = below->paints;
            window.render(&frame);
            return below->paints - before;
        };
        EXPECT_TRUE(splash->coversBelow()) << c.reduceMotion;
        EXPECT_EQ(paintsOfAFrame(), 0) << "the first frame draws the splash alone";
        run(c.coveredUntil);
        EXPECT_EQ(paintsOfAFrame(), 0) << c.reduceMotion;
        run(c.paintedBy - c.coveredUntil);
        // run() only moves the clock, so queued work is delivered here before the state is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(splash->coversBelow()) << c.reduceMotion;
        EXPECT_FALSE(splash->isFading()) << c.reduceMotion;
        EXPECT_EQ(paintsOfAFrame(), 1) << c.reduceMotion;
        // The next round and the code after it share this setting.
        AppTheme::instance().reduceMotion = false;
    }
}

TEST_F(LensSplashTest, ATapUncoversTheScreenBelowAsTheFadeStarts) {
    auto splash = shown();
    run(300);
    EXPECT_TRUE(splash->coversBelow());
    QTest::mouseClick(splash.get(), Qt::LeftButton, {}, QPoint(200, 350));
    EXPECT_TRUE(splash->isFading());
    EXPECT_FALSE(splash->coversBelow());
    // A fading splash lets the screen show through. Were it still marked as opaque, Qt could leave
    // out painting what lies behind it.
    EXPECT_FALSE(splash->testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST_F(LensSplashTest, SceneIsCappedAtASideOf430AndCentred) {
    // The side is the shorter edge, held to 430 at most: 400 by 700 gives 400, and 1200 by 900
    // gives 430. The second argument decides the final tint, 0.08 when true and 0.06 when false.
    const auto small = LensSplashOverlay::sceneFor({400, 700}, false);
    EXPECT_DOUBLE_EQ(small.side, 400);
    const auto big = LensSplashOverlay::sceneFor({1200, 900}, true);
    EXPECT_DOUBLE_EQ(big.side, 430);
    EXPECT_EQ(big.centre, QPointF(600, 450));
    EXPECT_NEAR(big.markRect.width(), 0.542 * 430, 1e-9);
    EXPECT_NEAR(big.markRect.center().x(), 600, 1e-9);
    EXPECT_NEAR(big.lensRadius, 0.52 * 0.788 * 430, 1e-9);
    EXPECT_DOUBLE_EQ(big.finalTint, 0.08);
    EXPECT_DOUBLE_EQ(small.finalTint, 0.06);
    // The disc lands on the mark's circle.
    EXPECT_TRUE(big.markRect.contains(big.circleTarget));
    // The mark's width is 0.542 × 430 = 233.06. Divided by 90 that is about 2.59 per unit of the
    // mark, so a radius of 19.09 units comes to about 49.4.
    EXPECT_NEAR(big.circleRadius, 0.542 * 430 / 90 * 19.09, 0.2);
}

TEST_F(LensSplashTest, FramesLookFinished) {
    // Without the calligraphy image the frames below would say nothing about the finished mark.
    ASSERT_FALSE(LensSplashOverlay::calligraphy().isNull());
    auto splash = shown();
    QTemporaryDir dir;
    // When this variable names a folder, the frames are saved there as well, since the temporary
    // folder is deleted at the end of the case.
    const QString keep = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    for (int ms : {400, 800, 300, 500, 400}) {  // 400, 1200, 1500, 2000, 2400
        run(ms);
        const QImage frame = splash->grab().toImage();
        // The name carries the place in the sequence, so a value of 0.5 gives splash-1200.png.
        const QString name = QStringLiteral("splash-%1.png").arg(int(splash->sequenceValue() * 2400));
        frame.save(dir.filePath(name));
        if (!keep.isEmpty()) frame.save(keep + QLatin1Char('/') + name);
    }
    // The finished mark: the red part's ink shows at its place in the mark.
    const auto scene = LensSplashOverlay::sceneFor(splash->size(), false);
    // Taken at 2400 ms, after the sequence and before the fade, so the colour is unblended and can
    // be compared exactly.
    const QImage last = splash->grab().toImage();
    const QPointF red = scene.markRect.topLeft() + QPointF(76.5, 99.5) * scene.markScale;
    EXPECT_EQ(last.pixelColor(red.toPoint()), AppTheme::instance().current().appColors.danger);
}

TEST_F(LensSplashTest, TheFirstFrameIsItsBackgroundAlone) {
    // Before the sequence moves the lens is closed and no part of the mark has grown.
    for (const bool dark : {false, true}) {
        // Without this the second theme's splash would count as already played and show nothing.
        LensSplashOverlay::resetPlayedForTests();
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        auto splash = shown();
        ASSERT_EQ(splash->sequenceValue(), 0);
        const QImage frame = splash->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb background = AppTheme::instance().current().appColors.background.rgba();
        // Counts the pixels that differ and does not stop at the first, so a failure tells how
        // much was drawn.
        int others = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) others += frame.pixel(x, y) != background;
        EXPECT_EQ(others, 0) << (dark ? "dark" : "light");
    }
}
