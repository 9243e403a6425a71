// The page mode on a manual clock: jumps, wheel turns and drags land on the right pages in every
// arrangement, skeletons only for slots never shown during a fast drag, the vertical list's page
// report and heights, and the idle warm-up and recording pass.

#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "tests/support/shots.h"

#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "app/presentation/mushaf/modes/page_mode.view.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace app;
using mushaf_testing::FakeReader;
using Arrangement = MushafPageArrangement;

namespace {

struct PageMode : ::testing::Test, mushaf_testing::ManualFrames {
    FakeReader reader;
    MushafOverlayInputs inputs;
    std::unique_ptr<PageModeView> view;

    void SetUp() override { mushaf_testing::ShippedMushaf::instance(); }
    void TearDown() override {
        view.reset();
        drain();
    }

    void open(Arrangement arrangement, int page, QSize size = {420, 700}, PageModeView::Options options = {}) {
        reader.page = page;
        view = std::make_unique<PageModeView>(&reader, &inputs, options);
        view->setLayoutDirection(Qt::RightToLeft);
        view->resize(size);
        view->setReadingLayout({arrangement, QSizeF(size), 0, 0});
        view->show();
        run(64);
    }
    void wheelDown() {
        QWidget* target = view->pager();
        QWheelEvent e(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &e);
    }
    // A mouse drag over the pager or list: steps of (dx, dy) one frame apart.
    void drag(QWidget* target, QPoint from, QPoint step, int steps, bool pause = false) {
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        QPoint at = from;
        for (int i = 0; i < steps; ++i) {
            at += step;
            QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(target, &move);
            clock.advance(16);
        }
        if (pause) clock.advance(200);  // held still: no fling
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    }
    // Page data and fonts in before a test that runs on virtual time only.
    static void preload(int from, int to) {
        auto& m = mushaf_testing::ShippedMushaf::instance();
        for (int p = from; p <= to; ++p) {
            m.fonts->loadNow(p);
            m.page(p);
        }
    }
    int pagerIndex() const { return view->pager()->currentPage(); }
};

}  // namespace

TEST_F(PageMode, JumpsLandOnTheRightPagesInEveryArrangement) {
    struct Case {
        Arrangement arrangement;
        int target;
        bool animate;
        int index;     // pager index, or the list's first row
        int reported;  // the page the view reports back
    };
    const QList<Case> cases{
        {Arrangement::single, 50, true, 49, 50},     {Arrangement::single, 7, false, 6, 7},
        {Arrangement::spread, 10, true, 4, 9},       {Arrangement::spread, 604, false, 301, 603},
        {Arrangement::widthFit, 300, true, 299, 300}, {Arrangement::vertical, 120, true, 119, 120},
        {Arrangement::vertical, 33, false, 32, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        open(c.arrangement, 1);
        reader.reports.clear();
        reader.jump(c.target, c.animate);
        if (c.animate) {
            EXPECT_FALSE(view->scrollIdle());
        }
        run(400);
        if (c.arrangement == Arrangement::vertical) {
            EXPECT_EQ(view->list()->firstVisibleIndex(), c.index);
        } else {
            EXPECT_EQ(pagerIndex(), c.index);
        }
        ASSERT_FALSE(reader.reports.isEmpty());
        EXPECT_EQ(reader.reports.back(), c.reported);
        EXPECT_NE(view->slotFor(c.target), nullptr);
        run(300);
        EXPECT_TRUE(view->scrollIdle());
    }
}

TEST_F(PageMode, AJumpBeforeTheViewAttachesOpensThere) {
    reader.jump(77, false);  // no view yet: held, and the current page moves at once
    EXPECT_EQ(reader.page.peek(), 77);
    open(Arrangement::spread, 77);
    EXPECT_EQ(pagerIndex(), 38);
    EXPECT_NE(view->slotFor(77), nullptr);
    EXPECT_NE(view->slotFor(78), nullptr);
}

TEST_F(PageMode, WheelTurnsByThePageStepOfEachArrangement) {
    struct Case {
        Arrangement arrangement;
        int step;
    };
    for (const Case& c : QList<Case>{{Arrangement::single, 1}, {Arrangement::spread, 2}, {Arrangement::widthFit, 1}}) {
        open(c.arrangement, 11);
        EXPECT_EQ(view->pageStep(), c.step);
        EXPECT_FALSE(view->scrollScreenful(true).has_value());
        wheelDown();
        run(400);
        EXPECT_EQ(reader.page.peek(), 11 + c.step);
        wheelDown();  // one notch per turn, after the cooldown
        run(400);
        EXPECT_EQ(reader.page.peek(), 11 + 2 * c.step);
    }
}

TEST_F(PageMode, DragsTurnTowardsTheLeftInRightToLeftReading) {
    for (Arrangement a : {Arrangement::single, Arrangement::spread, Arrangement::widthFit}) {
        open(a, 21);
        // A swipe from left to right brings the next page.
        drag(view->pager(), QPoint(100, 300), QPoint(15, 0), 10);
        run(400);
        EXPECT_EQ(reader.page.peek(), a == Arrangement::spread ? 23 : 22);
        drag(view->pager(), QPoint(300, 300), QPoint(-15, 0), 10);
        run(400);
        EXPECT_EQ(reader.page.peek(), 21);
        // A short drag springs back.
        drag(view->pager(), QPoint(200, 300), QPoint(5, 0), 4);
        run(400);
        EXPECT_EQ(reader.page.peek(), 21);
    }
    open(Arrangement::vertical, 21);
    drag(view->list()->viewport(), QPoint(200, 650), QPoint(0, -40), 15, true);  // 600 px up
    run(100);
    EXPECT_EQ(reader.page.peek(), 22);
    EXPECT_TRUE(view->scrollIdle() || view->gate().settling());
}

TEST_F(PageMode, AWidthFittedPageScrollsItselfBeforeTheWheelTurnsIt) {
    preload(4, 7);
    open(Arrangement::widthFit, 5, {1000, 500}, {});
    view->setReadingLayout({Arrangement::widthFit, QSizeF(1000, 500), 61.76, 0});
    run(200);
    MushafPageSlot* slot = view->slotFor(5);
    ASSERT_NE(slot, nullptr);
    QScrollArea* scroll = slot->pageView()->scrollArea();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    int notches = 0;
    // Each notch goes to the page's own scroll first; only at its end does the pager turn.
    while (reader.page.peek() == 5 && notches < 100) {
        QWidget* target = scroll->viewport();
        QWheelEvent e(QPointF(500, 250), target->mapToGlobal(QPointF(500, 250)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &e);
        ++notches;
        run(300);
        if (reader.page.peek() == 5) {
            EXPECT_FALSE(view->gate().active.peek());  // a nested scroll is not the pager's
        }
    }
    EXPECT_GT(notches, 1);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
    EXPECT_EQ(reader.page.peek(), 6);
}

TEST_F(PageMode, AFastDragShowsSkeletonsOnlyForSlotsNeverShown) {
    open(Arrangement::single, 100);
    ASSERT_NE(view->slotFor(101), nullptr);
    EXPECT_FALSE(view->slotFor(101)->showsSkeleton());
    QTest::mousePress(view->pager(), Qt::LeftButton, {}, QPoint(10, 300));
    QPoint at(10, 300);
    for (int i = 0; i < 12; ++i) {  // 100 px a frame: far above 1.75 widths a second
        at += QPoint(100, 0);
        QMouseEvent move(QEvent::MouseMove, at, view->pager()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->pager(), &move);
        clock.advance(16);
    }
    EXPECT_TRUE(view->gate().fast.peek());
    ASSERT_NE(view->slotFor(101), nullptr);
    EXPECT_FALSE(view->slotFor(101)->showsSkeleton());  // it showed its page before
    // Page 102 came in with the first move, before the gate knew the drag was fast; 103 and 104
    // came in later.
    for (int p : {103, 104}) {
        ASSERT_NE(view->slotFor(p), nullptr) << p;
        EXPECT_TRUE(view->slotFor(p)->showsSkeleton()) << p;
    }
    QTest::mouseRelease(view->pager(), Qt::LeftButton, {}, at);
    run(400);
    EXPECT_FALSE(view->gate().fast.peek());
    for (int p : {103, 104}) {
        if (auto* slot = view->slotFor(p)) {
            EXPECT_FALSE(slot->showsSkeleton()) << p;
        }
    }
    // The same slots stay pages in a later fast drag.
    MushafPageSlot* kept = view->slotFor(reader.page.peek());
    ASSERT_NE(kept, nullptr);
    drag(view->pager(), QPoint(300, 300), QPoint(-60, 0), 3);
    EXPECT_FALSE(kept->showsSkeleton());
    run(400);
}

TEST_F(PageMode, TheVerticalListReportsTheMostlyVisiblePage) {
    open(Arrangement::vertical, 5, {800, 600});
    platform::IndexedList* list = view->list();
    // 800 wide with no inset: pages of 800 x 1.32 + 82, dividers of 30 between them.
    EXPECT_EQ(list->item(0)->height(), 1138 + 30);
    EXPECT_EQ(list->item(603)->height(), 1138);  // no divider below page 604
    const int top = list->item(9)->y();
    struct Case {
        int into;  // pixels into page 10's row
        int reported;
    };
    // 928: page 10 shows 240 of 600 (40 %), page 11 the rest; 868: exactly half each, the upper wins.
    for (const Case& c : QList<Case>{{0, 10}, {928, 11}, {868, 10}, {1100, 11}}) {
        list->verticalScrollBar()->setValue(top + c.into);
        EXPECT_EQ(reader.page.peek(), c.reported) << c.into;
    }
    // Screenful scrolls move 0.9 of the view's height.
    const int before = list->verticalScrollBar()->value();
    auto scrolled = view->scrollScreenful(true);
    ASSERT_TRUE(scrolled.has_value());
    run(400);
    EXPECT_EQ(list->verticalScrollBar()->value(), before + 540);
    // A narrow, tall window: every page is at least the view's height.
    open(Arrangement::vertical, 5, {400, 1000});
    EXPECT_EQ(view->list()->item(0)->height(), 1000 + 30);
}

TEST_F(PageMode, ChangingTheArrangementBuildsAFreshPagerAtTheCurrentPage) {
    open(Arrangement::spread, 40, {1000, 700});
    EXPECT_EQ(view->pageStep(), 2);
    EXPECT_EQ(view->pager()->objectName(), "pager-true-false");
    view->setReadingLayout({Arrangement::single, QSizeF(1000, 700), 0, 0});
    run(32);
    EXPECT_EQ(view->pager()->objectName(), "pager-false-false");
    EXPECT_EQ(pagerIndex(), 39);
    EXPECT_EQ(view->pageStep(), 1);
    view->setReadingLayout({Arrangement::spread, QSizeF(1000, 700), 0, 0});
    run(32);
    view->setReadingLayout({Arrangement::vertical, QSizeF(1000, 700), 0, 0});
    run(32);
    EXPECT_EQ(view->pageStep(), 1);  // even though the last pager was a spread
    EXPECT_EQ(view->list()->firstVisibleIndex(), 39);
}

TEST_F(PageMode, IdleWarmUpFollowsTheReadingDirection) {
    struct Case {
        Arrangement arrangement;
        int from, page;
        QList<int> settled, warmed;
    };
    const QList<Case> cases{
        {Arrangement::single, 1, 1, {1}, {1, 3}},
        {Arrangement::single, 12, 10, {10}, {10, 8, 12}},
        {Arrangement::spread, 603, 603, {603, 604}, {603, 604}},
        {Arrangement::spread, 604, 604, {604}, {604}},
    };
    for (const Case& c : cases) {
        open(c.arrangement, c.from);
        if (c.page != c.from) reader.jump(c.page, false);
        run(400);
        EXPECT_EQ(view->lastSettled(), c.settled) << c.page;
        EXPECT_EQ(view->lastWarmed(), c.warmed) << c.page;
    }
}

TEST_F(PageMode, RecordingRecordsAroundTheCurrentPageAndGivesUpAfterFiveDeferrals) {
    preload(197, 203);
    open(Arrangement::single, 200);
    run(1500);
    EXPECT_FALSE(view->recordingPending());
    for (int p : {200, 201, 202, 199}) EXPECT_NE(view->rasters().lookup(p), nullptr) << p;
    // A new window size drops every picture and records them again, the current page first.
    view->resize(430, 700);
    view->setReadingLayout({Arrangement::single, QSizeF(430, 700), 0, 0});
    EXPECT_EQ(view->rasters().size(), 0u);
    run(1500);
    EXPECT_NE(view->rasters().lookup(200), nullptr);

    // With no picture environment every step defers: one try and four retries 300 ms apart.
    view.reset();
    reader.page = 300;
    view = std::make_unique<PageModeView>(&reader, &inputs);
    run(300);
    EXPECT_TRUE(view->recordingPending());
    run(1300);
    EXPECT_FALSE(view->recordingPending());
    EXPECT_EQ(view->rasterRetries(), 5);
}

TEST_F(PageMode, ScreenshotsOfEachArrangement) {
    struct Case {
        Arrangement arrangement;
        QSize size;
        const char* name;
    };
    for (const Case& c : QList<Case>{{Arrangement::single, {420, 700}, "single.png"},
                                     {Arrangement::spread, {900, 700}, "spread.png"},
                                     {Arrangement::widthFit, {1000, 600}, "width-fit.png"},
                                     {Arrangement::vertical, {500, 900}, "vertical.png"}}) {
        open(c.arrangement, 2, c.size);
        // The width-fitted column keeps its side inset (1000 wide: (1000 - 64 - 812.48) / 2).
        if (c.arrangement == Arrangement::widthFit) view->setReadingLayout({c.arrangement, QSizeF(c.size), 61.76, 0});
        run(600);
        if (c.arrangement == Arrangement::vertical) {
            view->list()->verticalScrollBar()->setValue(view->list()->item(1)->y() - 200);
            run(200);
        }
        const QImage shot = view->grab().toImage();
        EXPECT_TRUE(testing_support::saveShot(shot, c.name));
    }
}
