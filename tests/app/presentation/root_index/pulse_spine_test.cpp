// The pulse spine over a real scroll view offscreen, on the virtual clock: when it shows, how
// many ticks a strip holds, what a drag and a release do to the list and the bubble, and how
// the levels fold into a group's mastery.
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/root_index/widgets/index_motion.h"
#include "app/presentation/root_index/widgets/pulse_spine.h"
#include "platform/time/clock.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace app;

namespace {

QList<PulseSpineSection> sectionsOf(int n) {
    QList<PulseSpineSection> out;
    for (int i = 0; i < n; ++i) out << PulseSpineSection{QString::number(i + 1), QStringLiteral("حرف %1").arg(i + 1), 3, (i % 4) / 3.0};
    return out;
}

void send(QWidget* w, QEvent::Type type, double y, Qt::MouseButtons buttons) {
    const QPointF at(w->width() / 2.0, y);
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class PulseSpineTest : public ::testing::Test {
protected:
    void SetUp() override { haptics = 0; indexHapticListener() = [this](HapticImpact) { ++haptics; }; }
    void TearDown() override {
        indexHapticListener() = {};
        host.reset();
    }
    // A list of rows 64 high, one per section, in a host of the given height.
    IndexPulseSpineHost* make(int sections, int height, int rowHeight = 64) {
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        content->setFixedSize(300, sections * rowHeight);
        area->setWidget(content);
        host = std::make_unique<IndexPulseSpineHost>(area, area, sectionsOf(sections));
        host->resize(320, height);
        host->show();
        QApplication::processEvents();
        clock.advance(50);
        QApplication::processEvents();
        this->area = area;
        return host.get();
    }
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    std::unique_ptr<IndexPulseSpineHost> host;
    QScrollArea* area = nullptr;
    int haptics = 0;
};

}  // namespace

TEST_F(PulseSpineTest, TheStripShowsFromSixSectionsAndTakesTheListsScrollbar) {
    make(5, 400);
    EXPECT_FALSE(host->showsStrip());
    EXPECT_FALSE(host->strip()->isVisible());
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    make(6, 400);
    EXPECT_TRUE(host->showsStrip());
    EXPECT_TRUE(host->strip()->isVisible());
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(host->tickCount(), 6);
    EXPECT_EQ(host->strip()->width(), int(IndexPulseSpineHost::kStripWidth));
    // At the end edge: the left in a right-to-left layout.
    host->setLayoutDirection(Qt::RightToLeft);
    host->resize(321, 400);
    QApplication::processEvents();
    EXPECT_EQ(host->strip()->x(), 0);
    EXPECT_EQ(host->strip()->y(), int(IndexPulseSpineHost::kStripInset));
}

TEST_F(PulseSpineTest, TickCountsAndRangesFollowTheStripsHeight) {
    struct Case {
        int sections;
        double height;
        int ticks;
    };
    for (const Case& c : {Case{30, 400, 30}, Case{250, 400, 100}, Case{250, 6, 2}, Case{6, 900, 6}, Case{0, 400, 0}})
        EXPECT_EQ(spineTickCount(c.sections, c.height), c.ticks) << c.sections << " over " << c.height;
    // 100 ticks over 250 sections: the ranges partition the sections, 2 or 3 each.
    int next = 0;
    for (int i = 0; i < 100; ++i) {
        const auto [a, b] = spineTickRange(i, 100, 250);
        EXPECT_EQ(a, next);
        EXPECT_TRUE(b - a == 2 || b - a == 3) << i;
        next = b;
    }
    EXPECT_EQ(next, 250);
    // The bubble of tick i names section i when every tick holds one section.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(spineSectionForTick(i, 6, 6), i);
    EXPECT_EQ(spineSectionForTick(1, 2, 250), 249);
    EXPECT_EQ(spineSectionForTick(0, 1, 5), 0);
    // A host 412 high (a strip of 400) over 250 sections has 100 ticks.
    make(250, 412);
    EXPECT_EQ(host->tickCount(), 100);
}

TEST_F(PulseSpineTest, ADragAlongOneTickJumpsOnceAndTheBubbleGoes450msAfterRelease) {
    make(30, 412);  // 30 ticks of 400 / 30 px
    QWidget* strip = host->strip();
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    int jumps = 0;
    QObject::connect(bar, &QScrollBar::valueChanged, [&] { ++jumps; });
    const double cell = strip->height() / 30.0;
    const double y = cell * 10 + 2;  // tick 10
    send(strip, QEvent::MouseButtonPress, y, Qt::LeftButton);
    EXPECT_EQ(haptics, 1);
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(bar->value(), int(std::lround(10.0 / 29 * bar->maximum())));
    send(strip, QEvent::MouseMove, y + cell / 2, Qt::LeftButton);  // still tick 10
    send(strip, QEvent::MouseMove, y + cell * 0.7, Qt::LeftButton);
    EXPECT_EQ(haptics, 1);
    EXPECT_EQ(jumps, 1);
    ASSERT_TRUE(host->bubble.peek());
    EXPECT_TRUE(host->bubble.peek()->visible);
    EXPECT_EQ(host->bubble.peek()->tick, 10);
    EXPECT_EQ(host->activeTick.peek(), 10);
    testing_support::saveShot(host->grab(), "spine_scrub.png");
    send(strip, QEvent::MouseButtonRelease, y + cell * 0.7, Qt::NoButton);
    EXPECT_EQ(haptics, 1);
    clock.advance(449);
    EXPECT_TRUE(host->bubble.peek()->visible);
    clock.advance(1);
    EXPECT_FALSE(host->bubble.peek()->visible);
    EXPECT_EQ(host->bubble.peek()->tick, 10);  // it fades where it stood
    // The next tick down: one more click and one more jump.
    send(strip, QEvent::MouseButtonPress, cell * 11 + 2, Qt::LeftButton);
    EXPECT_EQ(haptics, 2);
    EXPECT_EQ(jumps, 2);
    send(strip, QEvent::MouseButtonRelease, cell * 11 + 2, Qt::NoButton);
}

TEST_F(PulseSpineTest, HoveringNamesARowWithoutMovingTheListAndALongPressScrubs) {
    make(30, 412);
    QWidget* strip = host->strip();
    QScrollBar* bar = area->verticalScrollBar();
    send(strip, QEvent::MouseMove, strip->height() * 0.9, Qt::NoButton);
    ASSERT_TRUE(host->bubble.peek());
    EXPECT_EQ(host->bubble.peek()->tick, 27);
    EXPECT_EQ(bar->value(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip, &leave);
    clock.advance(300);
    send(strip, QEvent::MouseMove, strip->height() * 0.5, Qt::NoButton);  // back within 450 ms: kept
    clock.advance(300);
    EXPECT_TRUE(host->bubble.peek()->visible);
    // A press held 120 ms: a medium click on top of the first scrub's selection click.
    send(strip, QEvent::MouseButtonPress, 20, Qt::LeftButton);
    EXPECT_EQ(haptics, 1);
    clock.advance(IndexPulseSpineHost::kLongPressMs);
    EXPECT_EQ(haptics, 2);
    send(strip, QEvent::MouseMove, strip->height() - 1, Qt::LeftButton);
    EXPECT_EQ(bar->value(), bar->maximum());
    send(strip, QEvent::MouseButtonRelease, strip->height() - 1, Qt::NoButton);
    EXPECT_EQ(host->activeTick.peek(), 29);
}

TEST_F(PulseSpineTest, AListThatFitsKeepsTheFirstTickAndEveryJumpGoesToTheTop) {
    make(6, 900, 20);  // 120 px of rows in a 900 px view
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    host->jumpTo(5);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_EQ(host->activeTick.peek(), 0);
}

TEST_F(PulseSpineTest, LevelsFoldIntoAGroupsMastery) {
    const auto level = [](std::optional<QString> root, std::optional<double> l) {
        ProgressLevel p;
        p.root = std::move(root);
        p.level = l;
        return p;
    };
    const QHash<QString, double> map = spineLevelsMap(QList<ProgressLevel>{
        level("كتب", 4), level("علم", 2), level(QString(), 3), level(std::nullopt, 3), level("كرم", 0.5), level("قرأ", std::nullopt),
        level("علم", 1)});
    EXPECT_EQ(map.size(), 4);  // rootless entries skipped
    EXPECT_EQ(map.value("علم"), 1);  // the later entry wins
    EXPECT_EQ(map.value("قرأ"), 0);
    EXPECT_TRUE(spineLevelsMap(std::nullopt).isEmpty());
    struct Case {
        QList<RootModel> roots;
        double mastery;
    };
    const QList<Case> cases{
        {{}, 0},
        {{{"كتب", {}, 1}, {"علم", {}, 1}}, (4.0 / 3 + 1.0 / 3) / 2},
        {{{"كتب", {}, 1}}, 1},                                    // 4/3 clamped only as a mean
        {{{"كرم", {}, 1}, {"علم", {}, 1}, {"غيب", {}, 1}}, 0.5 / 3 / 3 + 1.0 / 3 / 3},  // familiar counts 1/6
        {{{"غيب", {}, 1}}, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(spineMasteryOf(c.roots, map), c.mastery, 1e-9);
    const QHash<QString, double> two{{"ا", 4}, {"ب", 2}};
    EXPECT_DOUBLE_EQ(spineMasteryOf({{"ا", {}, 1}, {"ب", {}, 1}}, two), 1.0);
}

TEST_F(PulseSpineTest, WithReducedMotionTheBubbleShowsAndHidesAtOnce) {
    AppTheme::instance().reduceMotion = true;
    make(30, 412);
    host->hoverAt(50, host->strip()->height());
    EXPECT_TRUE(host->bubble.peek()->visible);
    host->hideBubbleSoon();
    clock.advance(IndexPulseSpineHost::kHideMs);
    EXPECT_FALSE(host->bubble.peek()->visible);
    AppTheme::instance().reduceMotion = false;
}
