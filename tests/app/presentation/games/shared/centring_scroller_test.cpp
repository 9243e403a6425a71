// The strip that keeps its selected item in the middle: in both text directions, animated on the
// clock or at once under reduce motion, a strip that fits centred, no scroll without a selection,
// and items given after the strip is on screen counted at once.
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/games/shared/centring_scroller.h"
#include "platform/time/clock.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

using namespace app;

namespace {

constexpr int kChip = 80;

QList<QWidget*> chips(int n) {
    QList<QWidget*> out;
    for (int i = 0; i < n; ++i) {
        auto* w = new QWidget;
        w->setFixedSize(kChip, 30);
        out << w;
    }
    return out;
}

// The item's centre in the strip's own coordinates.
int centreInView(const CentringScroller& s, int index) {
    const QWidget* item = s.items().at(index);
    return item->mapTo(s.viewport(), item->rect().center()).x() + 1;
}

void frames(platform::VirtualClock& clock, int count) {
    for (int i = 0; i < count; ++i) {
        QCoreApplication::processEvents();
        clock.advance(16);
    }
    QCoreApplication::processEvents();
}

struct ReduceMotion {
    explicit ReduceMotion(bool on) { AppTheme::instance().reduceMotion = on; }
    ~ReduceMotion() { AppTheme::instance().reduceMotion = false; }
};

}  // namespace

TEST(CentringScrollerTest, TheSelectedItemComesToTheMiddleInBothDirections) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    ReduceMotion motion(false);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        CentringScroller strip;
        strip.setLayoutDirection(direction);
        strip.resize(300, 40);
        strip.show();
        strip.setItems(chips(12));
        frames(clock, 30);
        const int range = 12 * kChip + 11 * CentringScroller::kSpacing - 300;
        ASSERT_EQ(strip.widget()->width() - 300, range);
        // Nothing selected: the strip stays at its start end.
        EXPECT_EQ(strip.contentOffset(), direction == Qt::RightToLeft ? range : 0);
        EXPECT_FALSE(strip.centringOffset());

        strip.setSelected(6);
        QCoreApplication::processEvents();
        clock.advance(96);
        QCoreApplication::processEvents();
        EXPECT_TRUE(strip.isCentring());
        const int midway = strip.contentOffset();
        frames(clock, 30);
        ASSERT_TRUE(strip.centringOffset());
        EXPECT_EQ(strip.contentOffset(), *strip.centringOffset());
        EXPECT_NE(midway, strip.contentOffset()) << "animated, not a jump";
        EXPECT_NEAR(centreInView(strip, 6), 150, 1);

        // The end item comes only as far as the end of the strip.
        // (the right end: the last item left to right, the first right to left).
        strip.setSelected(direction == Qt::RightToLeft ? 0 : 11);
        frames(clock, 30);
        EXPECT_EQ(strip.contentOffset(), range);
    }
}

TEST(CentringScrollerTest, AStripThatFitsIsCentredAndReduceMotionJumps) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    CentringScroller fits;
    fits.resize(400, 40);
    fits.show();
    fits.setItems(chips(3), 1);
    frames(clock, 5);
    EXPECT_EQ(fits.contentOffset(), 0);
    EXPECT_NEAR(centreInView(fits, 1), 200, 1);

    ReduceMotion motion(true);
    CentringScroller strip;
    strip.resize(300, 40);
    strip.show();
    strip.setItems(chips(12), 8);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(strip.centringOffset());
    EXPECT_EQ(strip.contentOffset(), *strip.centringOffset()) << "at once, no frames";
    EXPECT_FALSE(strip.isCentring());
    EXPECT_NEAR(centreInView(strip, 8), 150, 1);
}

TEST(CentringScrollerTest, ANewNumberOfItemsCentresAgainAndTheSameSelectionDoesNotRestart) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    ReduceMotion motion(false);
    CentringScroller strip;
    strip.resize(300, 40);
    strip.show();
    strip.setItems(chips(12), 5);
    frames(clock, 30);
    const int centred = strip.contentOffset();
    EXPECT_NEAR(centreInView(strip, 5), 150, 1);

    // The learner drags the strip away; the same list and selection again leave it there.
    strip.horizontalScrollBar()->setValue(0);
    strip.setItems(strip.items(), 5);
    frames(clock, 30);
    EXPECT_EQ(strip.contentOffset(), 0);

    // One more item: the same index is centred again.
    QList<QWidget*> more = strip.items();
    more << chips(1);
    strip.setItems(more, 5);
    frames(clock, 30);
    EXPECT_EQ(strip.contentOffset(), centred);
    EXPECT_EQ(strip.items().size(), 13);
}
