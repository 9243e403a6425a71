/*
 * Runs the onboarding body on a virtual clock and checks its intro, input, jewel animations and
 * drawing. make() builds a three-page body whose actions log each call and move the index, and
 * landed() plays the intro to its end, before which keys and flings are ignored. Time passes only
 * through run(), while frames() handles the real Qt events; frames() comes first where the intro
 * plays, because its delay starts after the first frame. The number format and the geometry are
 * checked without a widget.
 */
#include "app/presentation/onboarding/widgets/jewels_onboarding.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/launch/lens_splash.overlay.h"
#include "app/presentation/onboarding/widgets/onboarding_controls.widget.h"
#include "app/presentation/onboarding/widgets/onboarding_scenes.painter.h"
#include "platform/time/clock.h"
#include "tests/app/infrastructure/support.h"

#include "tests/support/semantics_audit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace app;

namespace {

class JewelsOnboardingTest : public ::testing::Test {
protected:
    // The theme and the record of a played splash are shared by the whole process. They are reset
    // at both ends, so neither an earlier nor a later test is affected.
    JewelsOnboardingTest() {
        test::useBuildDataDir();
        test::resetTheme();
        LensSplashOverlay::resetPlayedForTests();
    }
    ~JewelsOnboardingTest() override {
        test::resetTheme();
        LensSplashOverlay::resetPlayedForTests();
    }
    // Moves the clock in steps of 16 ms, so that animations pass through their frames and aren't
    // carried over them in one jump. The last step is cut to fit: run(190) makes eleven steps of
    // 16 and one of 14.
    void run(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) clock.advance(std::min<qint64>(16, ms - t));
    }
    void frames() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // The body with its actions moving the index as the controller would.
    std::unique_ptr<JewelsOnboarding> make() {
        JewelsOnboarding::Actions a;
        // The actions look at body only when called, and body is set after the constructor
        // returns. On the last page next is logged but the index stays, so a test can still see
        // that it was asked for.
        a.next = [this] {
            calls << "next";
            if (body->index() < 2) body->setIndex(body->index() + 1);
        };
        a.previous = [this] {
            calls << "previous";
            if (body->index() > 0) body->setIndex(body->index() - 1);
        };
        a.goTo = [this](int i) {
            calls << QStringLiteral("goTo %1").arg(i);
            body->setIndex(i);
        };
        a.finish = [this] { calls << "finish"; };
        auto w = std::make_unique<JewelsOnboarding>(
            QList<OnboardingPageModel>{{"a", "b"}, {"c", "d"}, {"e", "f"}}, 0, a);
        body = w.get();
        w->resize(400, 760);
        w->show();
        w->activateWindow();
        w->setFocus();
        return w;
    }
    // The extra 32 ms are two frames of slack. A failed ASSERT in here leaves only this helper;
    // the calling test goes on.
    void landed() {
        frames();
        run(JewelsOnboarding::kBeginDelayMs + JewelsOnboarding::kSlotMs + 32);
        ASSERT_TRUE(body->isLanded());
    }
    void key(int k) { QTest::keyClick(body, Qt::Key(k)); }

    platform::VirtualClock clock;
    // Must be declared after clock, which it refers to: members are built in order and destroyed
    // in reverse.
    platform::ScopedClock scoped{clock};
    // Not owned. It points at the widget last made, which the test holds in its own unique_ptr.
    JewelsOnboarding* body = nullptr;
    QStringList calls;
};

}  // namespace

TEST_F(JewelsOnboardingTest, WithoutASplashTheMarkMovesAfterTheFirstFrameAndLands) {
    auto w = make();
    EXPECT_FALSE(w->isBegun());
    frames();
    // 190 ms is just short of the start delay and 210 is past it, so the two runs enclose the
    // moment at which the mark starts to move.
    run(190);
    EXPECT_FALSE(w->isBegun());
    run(20);
    EXPECT_TRUE(w->isBegun());
    EXPECT_FALSE(w->isLanded());
    run(JewelsOnboarding::kSlotMs + 16);
    EXPECT_TRUE(w->isLanded());
    run(JewelsOnboarding::kJewelForwardMs + 16);
    EXPECT_DOUBLE_EQ(w->jewelValue(MarkPart::green), 1.0);
}

TEST_F(JewelsOnboardingTest, WaitsForThePlayingSplash) {
    // The splash has to be showing before the body is made, so that the body finds it playing and
    // waits.
    auto splash = std::make_unique<LensSplashOverlay>();
    splash->resize(400, 760);
    splash->show();
    auto w = make();
    frames();
    EXPECT_TRUE(w->isWaiting());
    run(LensSplashOverlay::kSequenceMs + LensSplashOverlay::kFadeMs + 32);
    EXPECT_TRUE(splash->isDone());
    EXPECT_FALSE(w->isWaiting());
    EXPECT_FALSE(w->isBegun());  // 200 ms after the fade has ended
    run(JewelsOnboarding::kBeginDelayMs + 16);
    EXPECT_TRUE(w->isBegun());
}

TEST_F(JewelsOnboardingTest, KeysAndFlingsActOnlyOnceLanded) {
    // Neither the key nor the fling is kept for later: the log is still empty before landing.
    auto w = make();
    key(Qt::Key_Left);
    w->fling(-500);
    EXPECT_TRUE(calls.isEmpty());
    landed();
    struct Case {
        int key;
        const char* call;
    } cases[] = {{Qt::Key_Left, "next"},      {Qt::Key_PageDown, "next"}, {Qt::Key_Right, "previous"},
                 {Qt::Key_PageUp, "previous"}, {Qt::Key_Return, "next"},   {Qt::Key_Enter, "next"}};
    // The keys take the index through 1, 2, 1, 0, 1 and 2. What is compared is the call, not the
    // page, so the limits at both ends don't matter.
    for (const auto& c : cases) {
        calls.clear();
        key(c.key);
        EXPECT_EQ(calls, QStringList{c.call}) << c.call;
    }
    // The speed must exceed 200 either way: 201 turns the page and exactly 200 doesn't. A negative
    // speed, to the left, means next, like the Left key.
    struct Fling {
        double v;
        QStringList calls;
    } flings[] = {{-201, {"next"}}, {201, {"previous"}}, {-200, {}}, {200, {}}, {0, {}}};
    for (const auto& f : flings) {
        calls.clear();
        w->fling(f.v);
        EXPECT_EQ(calls, f.calls) << f.v;
    }
}

TEST_F(JewelsOnboardingTest, ADragToTheLeftIsANext) {
    auto w = make();
    landed();
    QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(300, 400));
    for (int x = 280; x >= 200; x -= 20) {
        // 20 pixels every 16 ms is about 1250 pixels a second to the left. Without the clock step
        // the drag would take no time at all.
        clock.advance(16);
        // Built by hand so that the move carries the held left button, which marks it as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 400), w->mapToGlobal(QPointF(x, 400)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(w.get(), &move);
    }
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(200, 400));
    EXPECT_EQ(calls, QStringList{"next"});
}

TEST_F(JewelsOnboardingTest, DotsButtonAndSkip) {
    auto w = make();
    auto* next = w->findChild<OnboardingPrimaryButton*>();
    auto* skip = w->findChild<OnboardingSkipButton*>();
    auto* dot2 = w->findChild<OnboardingDot*>("onboardingDot2");
    ASSERT_TRUE(next && skip && dot2);
    landed();
    EXPECT_EQ(next->label(), QString::fromUtf8("متابعة"));
    QTest::mouseClick(dot2, Qt::LeftButton);
    // Dots and goTo count from 0, while the spoken name counts from 1, so dot 2 is read out as
    // page 3.
    EXPECT_EQ(calls, QStringList{"goTo 2"});
    EXPECT_EQ(next->label(), QString::fromUtf8("ابدأ الآن"));
    EXPECT_EQ(dot2->accessibleName(), QString::fromUtf8("صفحة 3"));
    calls.clear();
    // On the last page the button's text has changed but it still calls next. Finishing from there
    // is up to whoever supplies the action; only skip calls finish itself.
    QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(skip, Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{"next", "finish"}));
    calls.clear();
    skip->setFocus();
    QTest::keyClick(skip, Qt::Key_Space);
    EXPECT_EQ(calls, QStringList{"finish"});
}

TEST_F(JewelsOnboardingTest, AScreenReaderNamesEveryControlOfEachPage) {
    for (const QSize size : {QSize(400, 760), QSize(1400, 900)}) {
        auto w = make();
        w->resize(size);
        landed();
        for (int page = 0; page < 3; ++page) {
            body->setIndex(page);
            // The page is left to come to rest before the audit, so that it reads the finished
            // page and not one in motion.
            run(JewelsOnboarding::kSlotMs + 32);
            frames();
            const QString at = QStringLiteral("onboarding %1 page %2").arg(size.width()).arg(page + 1);
            testing_support::expectReadableScreen(w.get(), at);
        }
    }
}

TEST_F(JewelsOnboardingTest, PageChangeFliesTheJewelsWithADelay) {
    auto w = make();
    landed();
    run(JewelsOnboarding::kJewelForwardMs + 16);
    w->setIndex(1);
    // The new page's jewel starts 160 ms after the change. At 150 the green one is already on its
    // way back while the blue one hasn't moved.
    run(150);
    EXPECT_LT(w->jewelValue(MarkPart::green), 1.0);
    EXPECT_DOUBLE_EQ(w->jewelValue(MarkPart::blue), 0.0);
    w->setIndex(2);  // within the 160 ms: the blue run is dropped
    // The 200 ms on top cover the 160 ms delay and leave 40 spare, so the red jewel has surely
    // arrived.
    run(JewelsOnboarding::kJewelForwardMs + 200);
    EXPECT_DOUBLE_EQ(w->jewelValue(MarkPart::blue), 0.0);
    EXPECT_DOUBLE_EQ(w->jewelValue(MarkPart::green), 0.0);
    EXPECT_DOUBLE_EQ(w->jewelValue(MarkPart::red), 1.0);
}

TEST_F(JewelsOnboardingTest, ReduceMotionStartsLandedAndChangesAtOnce) {
    // Set before the body is made, because it decides how the body starts. There is no run() in
    // this test: the values must be right without any time passing.
    AppTheme::instance().reduceMotion = true;
    auto w = make();
    EXPECT_TRUE(w->isLanded());
    EXPECT_DOUBLE_EQ(w->slotValue(), 1.0);
    EXPECT_DOUBLE_EQ(w->jewelValue(MarkPart::green), 1.0);
    key(Qt::Key_Left);
    EXPECT_DOUBLE_EQ(w->jewelValue(MarkPart::green), 0.0);
    EXPECT_DOUBLE_EQ(w->jewelValue(MarkPart::blue), 1.0);
}

// Commas go between groups of three digits and the minus sign isn't counted as a digit, so -12
// stays as it is and -1654 becomes "-1,654".
TEST(CountUp, FormatsAndCounts) {
    struct Case {
        int value;
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1654, "1,654"}, {1000000, "1,000,000"}, {-1654, "-1,654"}, {-12, "-12"}};
    for (const auto& c : cases) EXPECT_EQ(CountUp::format(c.value), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(CountUp::shownAt(854, 0.3), 0);  // still within the first 650 ms
    EXPECT_EQ(CountUp::shownAt(854, 1.0), 854);
    EXPECT_GT(CountUp::shownAt(854, 0.7), 0);
}

TEST(OnboardingGeometry, CappedBaseAndSkipInset) {
    const auto g = OnboardingGeometry::of({1200, 900});
    // The base stops at 430 however wide the window is, and the marks are sized from it: 0.542 of
    // 430 is about 233, and in the slot 0.654 of that, about 152.
    EXPECT_DOUBLE_EQ(g.base, 430);
    EXPECT_NEAR(g.introMark.width(), 0.542 * 430, 1e-9);
    EXPECT_NEAR(g.slotMark.width(), 0.654 * 0.542 * 430, 1e-9);
    EXPECT_NEAR(g.slotMark.center().y(), 100, 1e-9);
    // In a wide window the skip button keeps to the centred column: (1200 - 430) / 2 + 22 is 407,
    // and at 600 it is 107. One pixel narrower, at 599, only the margin of 22 is left.
    EXPECT_DOUBLE_EQ(g.skipEnd, (1200 - 430) / 2.0 + 22);
    EXPECT_DOUBLE_EQ(OnboardingGeometry::of({600, 800}).skipEnd, 107);
    EXPECT_DOUBLE_EQ(OnboardingGeometry::of({599, 800}).skipEnd, 22);
    const auto s = OnboardingGeometry::of({400, 760});
    EXPECT_DOUBLE_EQ(s.textTop, 760 - 222);
    // The stage is centred between the lower edge of the tag line, 18.72 below its top, and the
    // top of the text, here 760 - 222 = 538.
    EXPECT_DOUBLE_EQ(s.stageCy, (s.slotTagTop + 18.72 + s.textTop) / 2);
    EXPECT_EQ(s.stageOf(MarkPart::blue).centre, QPointF(200, s.stageCy + 12));
    EXPECT_DOUBLE_EQ(s.stageOf(MarkPart::green).scale, 10.5 * s.slotMarkScale);
}

TEST_F(JewelsOnboardingTest, PagesLookFinished) {
    auto w = make();
    landed();
    QTemporaryDir dir;
    // When this variable names a folder, the images are kept there as well; the temporary folder
    // disappears with the test.
    const QString keep = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    for (int page = 0; page < 3; ++page) {
        // Page 0 is already showing, so only the later pages need a key press.
        if (page) key(Qt::Key_Left);
        run(2000);
        const QImage shot = w->grab().toImage();
        const QString name = QStringLiteral("onboarding-%1.png").arg(page);
        EXPECT_TRUE(shot.save(dir.filePath(name)));
        if (!keep.isEmpty()) shot.save(keep + QLatin1Char('/') + name);
        // The page's jewel has flown out to stand behind its scene.
        EXPECT_DOUBLE_EQ(w->jewelValue(jewelOfPage(page)), 1.0);
        const QColor jewel = jewelColor(jewelOfPage(page), AppTheme::instance().current());
        const OnboardingGeometry& g = w->stageGeometry();
        // Distances from the stage's centre, one for each page, at spots where the jewel shows
        // past the scene. The 12 in the second is the amount by which the blue jewel sits below
        // the centre.
        const double offsets[] = {-90, 50 + 12, 0};  // above the card, below the root, the gap between gates
        const QColor seen = shot.pixelColor(QPointF(g.cx(), g.stageCy + offsets[page]).toPoint());
        // Adds up the differences in red, green and blue. The limit of 90, out of a possible 765,
        // leaves room for shading but not for a jewel that isn't there.
        const int distance = std::abs(seen.red() - jewel.red()) + std::abs(seen.green() - jewel.green()) +
                             std::abs(seen.blue() - jewel.blue());
        EXPECT_LT(distance, 90) << page << " " << seen.name().toStdString();
    }
}
