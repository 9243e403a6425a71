/*
 * Checks the building blocks of the interface: curves, springs, tinted icons, tickers, pagers,
 * wheel pickers, small animated widgets and scrolling containers. Most animated cases install a
 * virtual clock through a scoped guard and advance it in frames of 16 ms, so a tween can be
 * examined halfway and nothing depends on real time, apart from one test that returns to the
 * system clock on purpose. A second clock counts the callbacks requested from it, which shows
 * whether something out of sight still costs wake-ups. Input is sent as synthetic events, and
 * results are read from positions, geometry, pixels and signals.
 */
#include "platform/time/clock.h"
#include "platform/views/controls.h"
#include "platform/views/curves.h"
#include "platform/views/effects.h"
#include "platform/views/page_view.h"
#include "platform/views/scrolling.h"
#include "platform/views/spring.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <gtest/gtest.h>

#include <functional>

#include <QPainter>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>
#include <QCoreApplication>
#include <QScrollBar>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

// Each curve has to start at exactly 0, end at exactly 1 and not fall in between. The small
// tolerance in the loop absorbs rounding and nothing more.
TEST(CurvesTest, CubicBezierEndsAndShape) {
    for (const CubicBezier& c : {Curves::ease, Curves::easeOutCubic, Curves::easeInCubic, Curves::fastOutSlowIn}) {
        EXPECT_DOUBLE_EQ(c.transform(0), 0);
        EXPECT_DOUBLE_EQ(c.transform(1), 1);
        double prev = 0;
        for (double t = 0.05; t < 1; t += 0.05) {
            const double v = c.transform(t);
            EXPECT_GE(v, prev - 1e-9);
            prev = v;
        }
    }
    EXPECT_GT(Curves::easeOutCubic.transform(0.5), 0.8);  // fast start
    EXPECT_LT(Curves::easeInCubic.transform(0.5), 0.2);   // slow start
    // With its control points on the ends of the diagonal the curve is the identity, so the output
    // has to equal the input.
    EXPECT_NEAR(CubicBezier(0, 0, 1, 1).transform(0.37), 0.37, 1e-5);  // the straight line
    // The Qt curve made from the same shape may differ slightly, hence the wider tolerance.
    const QEasingCurve q = Curves::easeOutCubic.easing();
    EXPECT_NEAR(q.valueForProgress(0.5), Curves::easeOutCubic.transform(0.5), 0.02);
}

// Covers a spring that swings past its target (ratio below 1), one that is critically damped (1)
// and one that creeps in (above 1). They take different formulas in the mathematics of springs,
// but all three have to start at 0 and rest at 100.
TEST(SpringTest, SettlesAtTheTargetForEveryDamping) {
    for (double ratio : {0.5, 1.0, 2.0}) {
        SpringSimulation s(SpringDescription::withDampingRatio(1, 200, ratio), 0, 100, 0);
        EXPECT_NEAR(s.x(0), 0, 1e-9);
        EXPECT_NEAR(s.x(3), 100, 0.01) << ratio;
        EXPECT_TRUE(s.isDone(5)) << ratio;
        EXPECT_FALSE(s.isDone(0.01)) << ratio;
    }
    // An underdamped spring overshoots, a critically damped one does not.
    SpringSimulation bouncy(SpringDescription::withDampingRatio(1, 200, 0.3), 0, 100, 0);
    SpringSimulation firm(SpringDescription::withDampingRatio(1, 200, 1.0), 0, 100, 0);
    double maxB = 0, maxF = 0;
    // Sampled every hundredth of a second, so the true peak may fall between two samples; the
    // bound for the bouncy spring is far below the peak expected at such a low ratio.
    for (double t = 0; t < 2; t += 0.01) {
        maxB = std::max(maxB, bouncy.x(t));
        maxF = std::max(maxF, firm.x(t));
    }
    EXPECT_GT(maxB, 100.5);
    EXPECT_LE(maxF, 100.0001);
}

namespace {

// An icon file of 24 × 24 holding the given shapes, in dir.
QString writeIcon(const QTemporaryDir& dir, const QString& name, const QByteArray& shapes) {
    // An empty path stands for a file that could not be opened, so a caller has to test for it
    // before drawing. The file is closed, and so flushed, when the function returns; a reader may
    // open the path right after.
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>" + shapes + "</svg>");
    return path;
}

}  // namespace

TEST(SvgIconTest, TintsCurrentColor) {
    QTemporaryDir dir;
    const QString path = writeIcon(dir, "box.svg", "<rect x='0' y='0' width='24' height='24' fill='currentColor'/>");
    ASSERT_FALSE(path.isEmpty());
    // The same path is asked for in two colours: a result kept by path alone would give the second
    // request the first colour.
    const QImage red = SvgIcon::pixmap(path, QColor(255, 0, 0), {24, 24}).toImage();
    const QImage blue = SvgIcon::pixmap(path, QColor(0, 0, 255), {24, 24}).toImage();
    EXPECT_EQ(QColor(red.pixel(12, 12)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(blue.pixel(12, 12)), QColor(0, 0, 255));
    // A file that doesn't exist gives a null pixmap instead of an empty picture of the size asked
    // for.
    EXPECT_TRUE(SvgIcon::pixmap(dir.filePath("missing.svg"), Qt::red, {24, 24}).isNull());
}

TEST(SvgIconTest, APaintedIconIsTheFilesPictureInEachColourAtWholePixelsAndBetween) {
    QTemporaryDir dir;
    const QString path = writeIcon(dir, "ring.svg", "<circle cx='12' cy='12' r='8' fill='none' stroke='currentColor' stroke-width='3'/>");
    ASSERT_FALSE(path.isEmpty());
    // A white canvas of 40 × 40 at a pixel ratio, drawn on by draw.
    const auto canvas = [](qreal dpr, const std::function<void(QPainter&)>& draw) {
        // The image has 40 × 40 logical units whatever the ratio, so at ratio 2 it holds 80 × 80
        // pixels. Setting the ratio before the painter starts lets the cases keep the same logical
        // rectangles.
        QImage image(QSize(40, 40) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        QPainter p(&image);
        draw(p);
        return image;
    };
    // What the file draws, rendered afresh for each case.
    const auto direct = [&](const QColor& color, const QRectF& rect, qreal dpr) {
        // The reference picture: a new renderer for each call, fed with the tinted file, so
        // nothing kept from an earlier paint can reach it.
        return canvas(dpr, [&](QPainter& p) {
            QSvgRenderer renderer(SvgIcon::tinted(path, color));
            // A painter starts without antialiasing, and the edges of the ring would differ from a
            // smooth drawing.
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p, rect);
        });
    };
    const auto painted = [&](const QColor& color, const QRectF& rect, qreal dpr) {
        return canvas(dpr, [&](QPainter& p) { SvgIcon::paint(p, path, color, rect); });
    };
    struct Case {
        QColor color;
        QRectF rect;
        qreal dpr;
    };
    // Two colours in one rectangle tell apart what is kept per colour, ratio 2 what is kept per
    // pixel size. The fourth case is translucent, and the last one lies between whole pixels in
    // both position and size.
    const Case cases[] = {{Qt::red, {8, 8, 24, 24}, 1},       {Qt::blue, {8, 8, 24, 24}, 1},  {Qt::red, {8, 8, 24, 24}, 2},
                          {QColor(0, 128, 0, 120), {4, 6, 20, 20}, 1}, {Qt::blue, {7.5, 8.25, 21.5, 21.5}, 1}};
    for (int round = 0; round < 2; ++round)  // the second round draws what the first kept
        for (const Case& c : cases) {
            const QImage want = direct(c.color, c.rect, c.dpr);
            const QImage got = painted(c.color, c.rect, c.dpr);
            // Holds the largest difference of a single channel over the whole picture, so one
            // wrong pixel is enough to fail. The canvas is opaque white, so a difference in alpha
            // shows up as one in colour and needs no comparison of its own.
            int worst = 0;
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x) {
                    const QColor a = want.pixelColor(x, y), b = got.pixelColor(x, y);
                    worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
                }
            // Two steps out of 255 leave room for rounding when colours are blended, but not for a
            // shifted edge or another tint.
            EXPECT_LE(worst, 2) << c.color.name(QColor::HexArgb).toStdString() << " at " << c.rect.x() << " dpr " << c.dpr;
        }
}

// Drawn as vectors, an icon parsed once per colour draws each colour it is asked for, again and
// again, the same as its first drawing.
TEST(SvgIconTest, ADrawnIconKeepsEachColourAcrossPaints) {
    QTemporaryDir dir;
    const QString path = writeIcon(dir, "disc.svg", "<circle cx='12' cy='12' r='9' fill='currentColor'/>");
    const auto drawn = [&](const QColor& c) {
        // Exactly the icon's own size and transparent at the start, so whatever has alpha
        // afterwards was drawn by the icon.
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        SvgIcon::paint(p, path, c, QRectF(0, 0, 24, 24));
        p.end();
        return image;
    };
    const QImage red = drawn(QColor(255, 0, 0));
    const QImage blue = drawn(QColor(0, 0, 255));
    EXPECT_EQ(QColor(red.pixel(12, 12)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(blue.pixel(12, 12)), QColor(0, 0, 255));
    // Red again after blue, compared as a whole image: one colour's drawing must not leave its
    // tint in the other's, nor shift a single pixel.
    EXPECT_EQ(drawn(QColor(255, 0, 0)), red);
    EXPECT_EQ(drawn(QColor(0, 0, 255)), blue);
    // The corner lies about 16 units from the centre, outside the radius of 9, so it stays
    // transparent. fromRgba() is needed here because a QColor made straight from a pixel value
    // drops its alpha.
    EXPECT_EQ(QColor::fromRgba(red.pixel(0, 0)).alpha(), 0);
}

// Gives each test its own virtual clock, installed for as long as the test runs. Widgets made in a
// test body are gone before the fixture's members, so the clock they were animated on outlives
// them.
class ViewsClockTest : public ::testing::Test {
protected:
    VirtualClock clock;
    // Declared after the clock it refers to: members are destroyed in reverse, so the clock is
    // uninstalled before it goes.
    ScopedClock scoped{clock};
    void run(qint64 ms) {
        // Advances in whole frames and rounds up, so run(150) moves ten frames, 160 ms. Time
        // limits in the tests have to leave room for up to 15 ms more than they name.
        for (qint64 t = 0; t < ms; t += 16) clock.advance(16);
    }
};

namespace {

// A virtual clock that counts the callbacks it is asked to run: the wake-ups a timer costs.
class CountingClock final : public Clock {
public:
    // Time is read from the inner clock too, so code that measures elapsed time agrees with the
    // callbacks it receives.
    qint64 elapsedMs() const override { return inner.elapsedMs(); }
    QDateTime now() const override { return inner.now(); }
    quint64 singleShot(qint64 ms, QObject* context, std::function<void()> fn) override {
        // Counted when a callback is requested, so one that is cancelled later still counts.
        ++scheduled;
        return inner.singleShot(ms, context, std::move(fn));
    }
    void cancel(quint64 id) override { inner.cancel(id); }
    // The tests advance this clock directly, while the code under test sees the counting one
    // around it. Callbacks run from here, and what they schedule next comes back through the
    // counter.
    VirtualClock inner;
    int scheduled = 0;
};

}  // namespace

// A ticker under a muted page sleeps instead of looking every frame, and the page's unmuting
// wakes it at once with the muted time left out.
TEST(TickerTest, AMutedTickerSleepsAndUnmutingWakesIt) {
    CountingClock clock;
    ScopedClock scoped{clock};
    QObject page;
    Ticker ticker(&page);
    QSignalSpy ticks(&ticker, &Ticker::tick);
    // Muted before it starts, and on the parent object instead of on the ticker: the ticker takes
    // the state from the page it belongs to.
    Ticker::setMuted(&page, true);
    ticker.start();
    for (int t = 0; t < 3000; t += 16) clock.inner.advance(16);
    EXPECT_EQ(ticks.count(), 0);
    // Three seconds of frames would be about 190 wake-ups.
    EXPECT_LE(clock.scheduled, 5);
    // A single millisecond is enough for the first tick, so waking doesn't wait for a full frame.
    // Its elapsed value has to stay below 100 although about 3000 ms have passed on the clock.
    Ticker::setMuted(&page, false);
    clock.inner.advance(1);
    ASSERT_EQ(ticks.count(), 1);
    EXPECT_LT(ticks.first().first().toLongLong(), 100);
    // One advance of 160 ms runs the frames that fall due on the way, about ten, not one late
    // tick.
    clock.inner.advance(160);
    EXPECT_GE(ticks.count(), 9);
    // Muted again, then stopped while asleep: unmuting starts nothing.
    Ticker::setMuted(&page, true);
    // Gives the ticker time to notice the muting and fall asleep; the count is taken after that,
    // so the last ticks before sleep don't disturb the comparison.
    clock.inner.advance(64);
    const int before = int(ticks.count());
    // Stopped before the unmuting, the order in which a forgotten wake-up would start it again.
    ticker.stop();
    Ticker::setMuted(&page, false);
    clock.inner.advance(500);
    EXPECT_EQ(ticks.count(), before);
}

// A ticker keeps running when the process clock changes under it (started again on the new
// clock): a test's virtual clock that goes while a tween runs must not leave it running for ever.
TEST(TickerTest, ARunningTweenMovesToTheNextClockAndEnds) {
    TweenRunner runner;
    QList<double> values;
    bool done = false;
    {
        // This clock lives no longer than the block, so it goes away while the tween is still
        // halfway.
        VirtualClock clock;
        ScopedClock scoped{clock};
        runner.run(Tween{0, 1, 200, Curves::linear}, [&](double v) { values << v; }, [&] { done = true; });
        // Half of the 200 ms on a linear curve puts the value near 0.5, so the tween is well short
        // of its end when the clock goes.
        clock.advance(100);
        ASSERT_FALSE(values.isEmpty());
        EXPECT_LT(values.last(), 0.6);
    }
    // Back on the system clock: the tween again, 200 ms.
    QElapsedTimer wall;
    // Real time from here on, so events have to be processed for timers to fire. The limit of 20
    // seconds merely keeps a tween that doesn't end from hanging the run.
    wall.start();
    while (!done && wall.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
    EXPECT_TRUE(done);
    EXPECT_FALSE(runner.isRunning());
    EXPECT_DOUBLE_EQ(values.last(), 1.0);

    // And from the system clock onto a virtual one: its frames drive the tween from then on.
    done = false;
    values.clear();
    // Sixty seconds long, so it can't finish in real time before the virtual clock is installed
    // below.
    runner.run(Tween{0, 1, 60000, Curves::linear}, [&](double v) { values << v; }, [&] { done = true; });
    VirtualClock clock;
    ScopedClock scoped{clock};
    // The full length plus one frame of 16 ms, so that the last frame falls at or after the end.
    clock.advance(60016);
    QCoreApplication::processEvents();
    EXPECT_TRUE(done);
    EXPECT_FALSE(runner.isRunning());
}

// Pages are 0.8 × 400 = 320 wide and the current one is centred, leaving 40 on either side. Page 1
// then starts at 40 + 320 = 360 left to right, and ends at 40 right to left. Since QRect::right()
// is the last pixel inside, one is added to get the edge.
TEST_F(ViewsClockTest, PagerPlacesPagesRightToLeftWithAViewportFraction) {
    PageView pager;
    pager.setLayoutDirection(Qt::RightToLeft);
    pager.resize(400, 200);
    for (int i = 0; i < 3; ++i) pager.addPage(new QLabel(QString::number(i)));
    pager.setViewportFraction(0.8);
    EXPECT_EQ(pager.pageRect(0), QRect(40, 0, 320, 200));     // centred
    EXPECT_EQ(pager.pageRect(1).right() + 1, 40);              // the next page peeks in at the left
    pager.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(pager.pageRect(1).left(), 360);
    pager.setLayoutDirection(Qt::RightToLeft);
    QList<int> changes;
    QObject::connect(&pager, &PageView::pageChanged, [&](int p) { changes << p; });
    pager.animateToPage(2);
    run(150);
    EXPECT_GT(pager.position(), 0.5);
    EXPECT_LT(pager.position(), 2.0);
    run(400);
    EXPECT_DOUBLE_EQ(pager.position(), 2.0);
    // Going from page 0 to 2 passes page 1 without reporting it; a listener hears of the
    // destination alone.
    EXPECT_EQ(changes, QList<int>{2});
}

// A press and a release at the same spot are no drag, yet the press halts the turn between two
// pages. The release then has to finish it: below half way back to page 0, beyond it on to page 1.
TEST_F(ViewsClockTest, ATapThatStopsATurningPagerLetsItSettleOnTheNearestPage) {
    PageView pager;
    pager.setLayoutDirection(Qt::RightToLeft);
    pager.resize(400, 200);
    for (int i = 0; i < 3; ++i) pager.addPage(new QLabel(QString::number(i)));
    pager.show();
    QList<int> changes;
    QObject::connect(&pager, &PageView::pageChanged, [&](int p) { changes << p; });
    const struct {
        qint64 afterMs;
        int settles;
    } cases[] = {{40, 0}, {200, 1}};  // stopped early it goes back, late it goes on
    for (const auto& c : cases) {
        pager.jumpToPage(0);
        changes.clear();
        pager.animateToPage(1);
        // Rounded to frames, 40 becomes 48 ms and 200 becomes 208 ms. The two assertions below
        // make sure the turn is really under way at that moment.
        run(c.afterMs);
        const double stopped = pager.position();
        ASSERT_GT(stopped, 0.0);
        ASSERT_LT(stopped, 1.0);
        QTest::mousePress(&pager, Qt::LeftButton, {}, QPoint(200, 100));
        QTest::mouseRelease(&pager, Qt::LeftButton, {}, QPoint(200, 100));
        run(400);
        EXPECT_DOUBLE_EQ(pager.position(), double(c.settles)) << c.afterMs;
        EXPECT_EQ(pager.currentPage(), c.settles) << c.afterMs;
        // The whole rectangle is compared, so a pager that reports the right page but stays a few
        // pixels off would still fail.
        EXPECT_EQ(pager.pageRect(c.settles), QRect(0, 0, 400, 200)) << c.afterMs;
    }
}

// A pager that makes pages ahead: two on each side while it rests, none during a turn, and the
// pages a turn left behind go once it rests again.
TEST_F(ViewsClockTest, APagerMakesPagesAheadOnlyWhileItRests) {
    PageView pager;
    pager.resize(400, 200);
    pager.setViewportFraction(0.8);
    QList<int> made;
    // Pages come from a function on demand; made records the order in which they were asked for.
    pager.setItemBuilder(12, [&](int i) -> QWidget* {
        made << i;
        return new QLabel(QString::number(i));
    });
    pager.setPrebuild(2);
    pager.show();
    // Lists the pages that exist at the moment. page() gives null for one that hasn't been built
    // or has been let go.
    const auto builtPages = [&] {
        QList<int> out;
        for (int i = 0; i < pager.count(); ++i)
            if (pager.page(i)) out << i;
        return out;
    };
    // At 0.8 of the width the neighbour peeks in, so page 1 counts as showing and can't wait for a
    // rest.
    EXPECT_EQ(builtPages(), (QList<int>{0, 1}));  // what shows, at once
    run(400);
    EXPECT_EQ(builtPages(), (QList<int>{0, 1, 2}));
    QList<int> ahead;
    // Connected before the jump and not cleared after it. Its equality with made further down
    // shows that pages built because they are in view are not reported as built ahead.
    QObject::connect(&pager, &PageView::pageBuilt, [&](int i) { ahead << i; });
    // The jump needs pages 6 to 8 at once, since both neighbours peek in. Clearing made afterwards
    // leaves the two outer ones, 5 and 9, to be seen coming in during the rest.
    pager.jumpToPage(7);
    made.clear();
    run(400);
    EXPECT_EQ(builtPages(), (QList<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(made, (QList<int>{9, 5}));  // the next page before the previous one
    EXPECT_EQ(ahead, made);
    // A turn brings its pages in made: nothing is built or let go until the pager rests.
    made.clear();
    // The turn to page 8 shows pages from 7 to 9, all there already, so no frame of it has to pay
    // for building one.
    pager.animateToPage(8);
    for (int t = 0; t < 300 && pager.scrolling(); t += 16) {
        clock.advance(16);
        EXPECT_TRUE(made.isEmpty()) << t;
        EXPECT_EQ(builtPages(), (QList<int>{5, 6, 7, 8, 9})) << t;
    }
    EXPECT_FALSE(pager.scrolling());
    run(400);
    // Resting on page 8, two on each side means 6 to 10: page 5 is dropped and page 10 is the
    // single new one.
    EXPECT_EQ(builtPages(), (QList<int>{6, 7, 8, 9, 10}));
    EXPECT_EQ(made, QList<int>{10});
}

// A page made ahead comes hidden, is prepared a step a rest step until it says it is ready, and
// shows in the step after; one a turn brings into view first shows at once.
TEST_F(ViewsClockTest, APageMadeAheadIsPreparedInStepsBeforeItShows) {
    struct Case {
        int stepsToReady;
        bool turnFirst;
    };
    // Ready at the first step, ready at the third, and a page with steps still missing when a turn
    // needs it.
    for (const Case c : {Case{1, false}, Case{3, false}, Case{3, true}}) {
        SCOPED_TRACE(c.stepsToReady);
        SCOPED_TRACE(c.turnFirst);
        PageView pager;
        pager.resize(400, 200);
        pager.setViewportFraction(0.8);
        pager.setItemBuilder(12, [](int i) -> QWidget* { return new QLabel(QString::number(i)); });
        QHash<QWidget*, int> steps;
        // The callback gets one page and returns whether it is ready; false asks to be called
        // again in a later step. The hash starts a page it hasn't met at 0, so the first call
        // counts as 1.
        pager.setPrebuild(2, [&](QWidget* page) {
            EXPECT_TRUE(page->isHidden());
            return ++steps[page] >= c.stepsToReady;
        });
        pager.show();
        ASSERT_EQ(pager.page(2), nullptr);
        // Rest until the page beyond the neighbour is made: hidden, once prepared.
        for (int t = 0; t < 400 && !pager.page(2); t += 16) clock.advance(16);
        ASSERT_TRUE(pager.page(2));
        EXPECT_TRUE(pager.page(2)->isHidden());
        // The step that makes the page also prepares it once, so a page ready at its first step is
        // still hidden here and shows in the following one.
        EXPECT_EQ(steps.value(pager.page(2)), 1);
        if (c.turnFirst) {
            // Turning to page 1 makes page 2 the peeking neighbour. It has had one of its three
            // steps, and must show anyway instead of leaving a gap.
            pager.animateToPage(1);
            clock.advance(16);
            EXPECT_FALSE(pager.page(2)->isHidden());
            continue;
        }
        int hiddenSteps = 1;
        for (int t = 0; t < 400 && pager.page(2)->isHidden(); t += 16) {
            clock.advance(16);
            hiddenSteps = steps.value(pager.page(2));
        }
        EXPECT_FALSE(pager.page(2)->isHidden());
        // Equal, not just at least: once a page has said it is ready it isn't prepared again. With
        // three steps the count goes 1, 2, 3, and the page shows without a fourth call.
        EXPECT_EQ(hiddenSteps, c.stepsToReady);
    }
}

// Rounded to frames the checks fall at 4912, 5520 and 16128 ms. With a turn about every 5000 ms
// that is before the first, after the first and after the third, which goes from page 2 back to 0.
TEST_F(ViewsClockTest, CarouselAdvancesAndIndicatorFollows) {
    Carousel c;
    c.resize(300, 200);
    for (int i = 0; i < 3; ++i) c.addPage(new QLabel(QString::number(i)));
    c.setAutoPlay(5000);
    run(4900);
    EXPECT_EQ(c.pager()->currentPage(), 0);
    run(600);
    EXPECT_EQ(c.pager()->currentPage(), 1);
    EXPECT_EQ(c.indicator()->current(), 1);
    run(10600);
    EXPECT_EQ(c.pager()->currentPage(), 0);  // wraps after the last
}

TEST_F(ViewsClockTest, WheelPickerSnapsToTheNearestItem) {
    WheelPicker w({"١", "٢", "٣", "٤", "٥", "٦"});
    w.resize(120, 200);
    w.show();
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(60, 100));
    // From y 100 to y 5 is 95 pixels, and at 40 pixels an item that is 2.375 items. On release the
    // nearest whole item is 2.
    QTest::mouseMove(&w, QPoint(60, 100 - 40 * 2 - 15));  // 2.4 items up
    EXPECT_NEAR(w.position(), 2.375, 0.01);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(60, 100 - 40 * 2 - 15));
    run(300);
    EXPECT_EQ(w.selectedIndex(), 2);
    EXPECT_DOUBLE_EQ(w.position(), 2.0);
    w.setFocus();
    // End goes to the last of the six items, index 5; the keyboard takes the same animated way, so
    // time has to run before the check.
    QTest::keyClick(&w, Qt::Key_End);
    run(300);
    EXPECT_EQ(w.selectedIndex(), 5);
}

TEST_F(ViewsClockTest, WheelPickerReportsItsScrollFromTheFirstMoveUntilItSettles) {
    WheelPicker w({"١", "٢", "٣", "٤", "٥", "٦"});
    w.resize(120, 200);
    w.show();
    QList<bool> reports;
    QObject::connect(&w, &WheelPicker::scrollStarted, [&] { reports.append(true); });
    QObject::connect(&w, &WheelPicker::scrollEnded, [&] { reports.append(false); });
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(60, 100));
    // Holding the wheel already counts as scrolling, before the pointer has moved.
    EXPECT_TRUE(w.isScrolling());
    QTest::mouseMove(&w, QPoint(60, 20));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_TRUE(w.isScrolling());  // still settling on its item
    run(300);
    EXPECT_FALSE(w.isScrolling());
    // One pair for the drag and the settling together: the release must not end one scroll and
    // begin another.
    EXPECT_EQ(reports, (QList<bool>{true, false}));
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_Up);
    EXPECT_TRUE(w.isScrolling());
    run(300);
    EXPECT_FALSE(w.isScrolling());
    // The key press adds a pair of its own, a start and an end.
    EXPECT_EQ(reports.size(), 4);
    w.setSelectedIndex(0);  // a jump without animation reports nothing
    EXPECT_EQ(reports.size(), 4);
}

TEST_F(ViewsClockTest, WheelPickerKeepsItsSelectionWithinNewItems) {
    WheelPicker w({"1", "2", "3", "4", "5", "6", "7"});
    w.resize(120, 200);
    w.show();
    w.setSelectedIndex(6);
    // Attached after the selection was set, so it counts changes caused by new items and nothing
    // earlier.
    QSignalSpy changed(&w, &WheelPicker::selectedIndexChanged);
    const struct {
        int count;
        // The cases build on each other in one picker: 6 is cut to 2 by three items, stays 2 with
        // five, falls to 0 with one, and remains 0 with none and with four. A selection that was
        // cut isn't restored when the list grows again.
        int selected;
    } cases[] = {{3, 2}, {5, 2}, {1, 0}, {0, 0}, {4, 0}};
    for (const auto& c : cases) {
        QStringList items;
        for (int i = 1; i <= c.count; ++i) items << QString::number(i);
        w.setItems(items);
        EXPECT_EQ(w.count(), c.count);
        EXPECT_EQ(w.selectedIndex(), c.selected) << c.count;
        EXPECT_DOUBLE_EQ(w.position(), c.selected) << c.count;
    }
    EXPECT_EQ(changed.count(), 0);  // the owner chooses what comes next
    // The list now has four items, so 99 ends at index 3 and -5 at 0: an index out of range is cut
    // to the nearest end, not refused.
    w.setSelectedIndex(99);
    EXPECT_EQ(w.selectedIndex(), 3);
    w.setSelectedIndex(-5);
    EXPECT_EQ(w.selectedIndex(), 0);
    // With no items there is no last index; End must leave the selection at 0 and not go to -1.
    WheelPicker empty({});
    empty.setSelectedIndex(2);
    empty.setFocus();
    QTest::keyClick(&empty, Qt::Key_End);
    EXPECT_EQ(empty.selectedIndex(), 0);
}

TEST_F(ViewsClockTest, WheelPickerNotchesAddUpAndTheDrumBendsItsRows) {
    QStringList items;
    for (int i = 1; i <= 30; ++i) items << QString::number(i);
    WheelPicker w(items);
    w.setItemHeight(45);
    // The height of 225 fits five rows of 45, so the middle row is centred at 112.5.
    w.resize(100, 225);
    w.show();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent down(QPointF(50, 100), w.mapToGlobal(QPointF(50, 100)), {}, {0, -120}, Qt::NoButton, {},
                         Qt::ScrollUpdate, false);
        QApplication::sendEvent(&w, &down);
        // Three frames, 48 ms, between notches, so the next one can arrive while the wheel is
        // still moving. Notches have to add to the target, not to the position reached so far, or
        // three of them would end short of item 3.
        run(40);
    }
    EXPECT_EQ(w.targetIndex(), 3);
    run(300);
    EXPECT_EQ(w.selectedIndex(), 3);
    // Flat rows one item apart; on a drum of twice the height they close up away from the middle.
    EXPECT_DOUBLE_EQ(*w.itemCenterY(4) - *w.itemCenterY(3), 45);
    w.setDiameterRatio(2, 0.005);
    // On the drum rows further from the middle are turned more away from the viewer, so the gap
    // from 4 to 5 is smaller than the one from 3 to 4. The middle row itself doesn't move.
    const double near = *w.itemCenterY(4) - *w.itemCenterY(3);
    const double far = *w.itemCenterY(5) - *w.itemCenterY(4);
    EXPECT_LT(near, 45);
    EXPECT_LT(far, near);
    EXPECT_DOUBLE_EQ(*w.itemCenterY(3), 112.5);
    // Item 20 is 17 rows from the middle. A row that can't be seen has no centre, so a caller has
    // to test the result before reading it.
    EXPECT_FALSE(w.itemCenterY(20).has_value());  // behind the drum
    QList<std::pair<int, bool>> painted;
    w.setItemPainter([&](QPainter&, const QRectF&, int index, bool selected) { painted.append({index, selected}); });
    // grab() paints at once, which calls the item painter before the checks below.
    w.grab();
    EXPECT_TRUE(painted.contains(std::make_pair(3, true)));
    EXPECT_TRUE(painted.contains(std::make_pair(2, false)));
    EXPECT_TRUE(painted.contains(std::make_pair(4, false)));
    // A tap on the item below the middle picks it, read off the drum.
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(50, int(*w.itemCenterY(4))));
    run(300);
    EXPECT_EQ(w.selectedIndex(), 4);
}

TEST_F(ViewsClockTest, ToggleAnimatesItsThumb) {
    // A switch that isn't shown has nobody to animate for, so its thumb goes to the end at once,
    // without the clock moving.
    ToggleSwitch hidden;
    hidden.setChecked(true);
    EXPECT_DOUBLE_EQ(hidden.thumbPosition(), 1.0);
    ToggleSwitch t;
    t.show();
    t.click();
    EXPECT_TRUE(t.isChecked());
    // At 80 ms the thumb is on its way, though the checked state changed with the click. The state
    // doesn't wait for the animation.
    run(80);
    EXPECT_GT(t.thumbPosition(), 0.0);
    EXPECT_LT(t.thumbPosition(), 1.0);
    run(200);
    EXPECT_DOUBLE_EQ(t.thumbPosition(), 1.0);
}

TEST_F(ViewsClockTest, ConfettiFallsAndEnds) {
    QWidget host;
    host.resize(400, 400);
    ConfettiBurst burst(&host);
    // A fixed seed makes the random particles the same in each run, so the height reached can be
    // checked.
    burst.setSeed(7);
    bool finished = false;
    QObject::connect(&burst, &ConfettiBurst::finished, [&] { finished = true; });
    burst.fire(QPointF(200, 300), 40, 1000);
    EXPECT_EQ(burst.particles().size(), 40u);
    run(200);
    double minY = 1e9;
    for (const auto& p : burst.particles()) minY = std::min(minY, p.pos.y());
    // y grows downwards, so a smaller value than the 300 it was fired from means at least one
    // piece has gone up.
    EXPECT_LT(minY, 300);  // thrown upwards
    // Together with the first run this makes 1120 ms, past the duration of 1000.
    run(900);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(burst.isRunning());
}

TEST_F(ViewsClockTest, ShimmerSweeps) {
    QWidget screen;
    auto* s = new Shimmer(new QLabel("..."), &screen);
    s->setPeriodMs(1000);
    screen.show();
    run(250);
    // Sixteen frames are 256 ms of a period of 1000, so the phase is about a quarter.
    EXPECT_NEAR(s->phase(), 0.25, 0.05);
}

// A loading skeleton left on a screen that is out of sight (another screen over it, a tab not
// shown) has nothing to draw: it wakes nothing until it is shown again, and then sweeps.
TEST(ShimmerTest, AShimmerOutOfSightWakesNothingAndSweepsOnceShown) {
    enum class Hide { neverShown, screenHidden, shimmerHidden };
    for (Hide hide : {Hide::neverShown, Hide::screenHidden, Hide::shimmerHidden}) {
        SCOPED_TRACE(int(hide));
        // A clock of its own for each case, so neither the count nor the time carries over.
        CountingClock clock;
        ScopedClock scoped{clock};
        QWidget screen;
        auto* s = new Shimmer(new QLabel("..."), &screen);
        s->setPeriodMs(1000);
        if (hide != Hide::neverShown) {
            screen.show();
            for (int t = 0; t < 100; t += 16) clock.inner.advance(16);
            ASSERT_TRUE(s->isSweeping());
            (hide == Hide::screenHidden ? static_cast<QWidget*>(&screen) : s)->hide();
        }
        // Taken after the hiding, so what the sweep scheduled while visible is left out of the
        // difference.
        const int before = clock.scheduled;
        for (int t = 0; t < 1000; t += 16) clock.inner.advance(16);
        EXPECT_EQ(clock.scheduled - before, 0);
        EXPECT_FALSE(s->isSweeping());
        screen.show();
        // Showing the screen doesn't bring back a child that was hidden by itself, so the shimmer
        // is shown too; in the other cases this call changes nothing.
        s->show();
        for (int t = 0; t < 250; t += 16) clock.inner.advance(16);
        EXPECT_TRUE(s->isSweeping());
        EXPECT_GT(clock.scheduled - before, 10);
        // The sweep starts anew: had it gone on from the 112 ms before the hiding, the phase would
        // be near 0.37 and outside the tolerance.
        EXPECT_NEAR(s->phase(), 0.25, 0.05);
    }
}

TEST(IndexedListTest, ScrollsToAnIndexWithVariableHeights) {
    IndexedList list;
    list.resize(200, 300);
    for (int i = 0; i < 50; ++i) {
        auto* row = new QLabel(QString::number(i));
        // Heights repeat as 20, 35, 50 and 65, so a position can't be found by multiplying an
        // index by one height.
        row->setFixedHeight(20 + (i % 4) * 15);
        list.addItem(row);
    }
    list.show();
    // Lets the layout settle first; before that the scroll bar may not have its range and would
    // cut the values set below.
    QApplication::processEvents();
    int top = 0;
    // Seven rounds of 170 and then 20 + 35 make 1245. All 50 rows are 2095 high, so there is
    // enough below row 30 for it to reach the top of the view.
    for (int i = 0; i < 30; ++i) top += 20 + (i % 4) * 15;
    list.scrollToIndex(30);
    EXPECT_EQ(list.verticalScrollBar()->value(), top);
    EXPECT_EQ(list.firstVisibleIndex(), 30);
    list.scrollToIndex(30, IndexedList::Align::end);
    // The row's bottom edge meets the bottom of the viewport. The viewport's height is used and
    // not the list's, since a frame may take part of it.
    EXPECT_EQ(list.verticalScrollBar()->value(), top + list.item(30)->height() - list.viewport()->height());
    const int before = list.verticalScrollBar()->value();
    list.scrollToIndex(29, IndexedList::Align::nearest);  // already visible: no move
    EXPECT_EQ(list.verticalScrollBar()->value(), before);
}

TEST(AutoSizeTextTest, ShrinksUntilTheTextFits) {
    AutoSizeText t("نص طويل جداً لا يتسع في هذا العرض الضيق");
    t.setSizeRange(6, 30);
    t.resize(80, 40);
    t.show();
    QApplication::processEvents();
    EXPECT_LT(t.fittedSize(), 30);
    EXPECT_GE(t.fittedSize(), 6);
    QFont f = t.font();
    // Two outcomes are right: the text fits the width of 80, or the size has reached its lower
    // limit of 6 and the text may still be too wide.
    EXPECT_TRUE(t.fittedSize() == 6 || QFontMetricsF(f).horizontalAdvance(t.text()) <= 80);
}

TEST(DraggableSheetTest, DragChangesTheExtentWithinItsBounds) {
    QWidget host;
    host.resize(300, 800);
    // The fractions are the extent at the start, the smallest and the largest, all of the
    // available height: half of 800 gives the hint of 400. Values outside the bounds are cut to
    // the nearer one.
    DraggableSheet sheet(new QLabel("محتوى"), 0.5, 0.25, 0.75, &host);
    sheet.setAvailableHeight(800);
    EXPECT_EQ(sheet.sizeHint().height(), 400);
    sheet.setExtent(0.9);
    EXPECT_DOUBLE_EQ(sheet.extent(), 0.75);
    sheet.setExtent(0.1);
    EXPECT_DOUBLE_EQ(sheet.extent(), 0.25);
}

// A sheet that follows its extent refits its surface, the child of the root it was given, to the
// root's bottom edge; a window above that root is left alone.
TEST(DraggableSheetTest, ASheetFollowingItsExtentRefitsItsSurfaceToTheRootsBottom) {
    QWidget window;
    // The window is 100 higher than the root inside it, so a surface fitted to the window's bottom
    // would show up as wrong.
    window.resize(300, 900);
    auto* root = new QWidget(&window);
    root->setGeometry(0, 0, 300, 800);
    auto* surface = new QWidget(root);
    auto* column = new QVBoxLayout(surface);
    // The margin of 10 above the sheet belongs to the surface, so its height is the sheet's plus
    // 10. At the start that is 410, placed at 390 to end at 800.
    column->setContentsMargins(0, 10, 0, 0);
    auto* sheet = new DraggableSheet(new QLabel("محتوى"), 0.5, 0.25, 0.75);
    sheet->setAvailableHeight(800);
    sheet->setFixedHeight(sheet->sizeHint().height());
    column->addWidget(sheet);
    surface->setGeometry(0, 390, 300, 410);
    sheet->followExtent(root);
    window.show();
    QCoreApplication::processEvents();
    sheet->setExtent(0.75);
    // 0.75 of 800 is 600, with the margin 610. The bottom edge stays at 800, so the top moves up
    // to 190; at 0.25 the surface is 210 high and starts at 590.
    EXPECT_EQ(surface->geometry(), QRect(0, 800 - 610, 300, 610));
    EXPECT_EQ(root->geometry(), QRect(0, 0, 300, 800));
    sheet->setExtent(0.25);
    EXPECT_EQ(surface->geometry(), QRect(0, 800 - 210, 300, 210));

    // Without a root the surface stays as it is.
    auto* loose = new DraggableSheet(new QLabel("محتوى"), 0.5, 0.25, 0.75, surface);
    loose->setAvailableHeight(800);
    loose->followExtent(nullptr);
    const QRect before = surface->geometry();
    loose->setExtent(0.75);
    EXPECT_EQ(surface->geometry(), before);
}

// The arrow keys follow the reading direction: left means forward right to left and back left to
// right. Page Down and Page Up mean forward and back in both. Other keys give 0, which a caller
// can take as "not a page key", Home included.
TEST(PageStepForKeyTest, FollowsTheReadingDirection) {
    struct Case {
        int key;
        Qt::LayoutDirection direction;
        int step;
    };
    for (const Case& c : {Case{Qt::Key_Left, Qt::RightToLeft, 1}, Case{Qt::Key_Right, Qt::RightToLeft, -1},
                          Case{Qt::Key_Left, Qt::LeftToRight, -1}, Case{Qt::Key_Right, Qt::LeftToRight, 1},
                          Case{Qt::Key_PageDown, Qt::RightToLeft, 1}, Case{Qt::Key_PageUp, Qt::RightToLeft, -1},
                          Case{Qt::Key_PageDown, Qt::LeftToRight, 1}, Case{Qt::Key_PageUp, Qt::LeftToRight, -1},
                          Case{Qt::Key_Home, Qt::RightToLeft, 0}, Case{Qt::Key_Up, Qt::LeftToRight, 0},
                          Case{Qt::Key_Return, Qt::RightToLeft, 0}}) {
        SCOPED_TRACE(testing::Message() << c.key << " " << int(c.direction));
        EXPECT_EQ(pageStepForKey(c.key, c.direction), c.step);
    }
}
