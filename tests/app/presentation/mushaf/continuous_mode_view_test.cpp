// The continuous mode on a manual clock: the column measures and placeholder estimates, the
// resolve budget (one slot a frame, none while fast), segments of real pages, and a scroll from
// page 1 to 604 at several font scales in which resolving pages never moves what is in view.

#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "tests/support/shots.h"

#include "app/presentation/mushaf/modes/continuous_block.widget.h"
#include "app/presentation/mushaf/modes/continuous_mode.view.h"
#include "app/presentation/mushaf/widgets/mushaf_frame_views.h"

#include <limits>

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace app;
using mushaf_testing::FakeReader;

TEST(ContinuousMeasures, ColumnAndPlaceholderFollowTheScale) {
    struct Case {
        double width, scale, column, placeholder;
    };
    const QList<Case> cases{
        {1000, 1.0, 680, 307000.0 / 680}, {1000, 1.5, 720, 307000 * 2.25 / 720},
        {1000, 2.5, 760, 307000 * 6.25 / 760}, {500, 1.0, 476, 307000.0 / 476},
        {1000, 0.5, 680, 120},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(mushafContinuousMeasure(c.width, c.scale), c.column) << c.width << " " << c.scale;
        EXPECT_NEAR(mushafContinuousPlaceholderHeight(c.width, c.scale), c.placeholder, 1e-9);
    }
    EXPECT_NEAR(mushafContinuousPlaceholderHeight(std::numeric_limits<double>::infinity(), 1.0), 307000.0 / 456, 1e-9);
}

namespace {

struct Continuous : ::testing::Test, mushaf_testing::ManualFrames {
    FakeReader reader;
    MushafOverlayInputs inputs;
    std::unique_ptr<ContinuousModeView> view;

    void SetUp() override { mushaf_testing::ShippedMushaf::instance(); }
    void TearDown() override {
        view.reset();
        drain();
    }
    void open(int page, double scale, QSize size = {800, 600}) {
        reader.page = page;
        view = std::make_unique<ContinuousModeView>(&reader, &inputs, scale);
        view->setLayoutDirection(Qt::RightToLeft);
        view->resize(size);
        view->show();
        run(32);
    }
    QScrollBar* bar() const { return view->list()->verticalScrollBar(); }
    // Frames until every built slot near the view shows its page (or real time runs out).
    void resolveAround() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 4000) {
            run(16);
            bool done = true;
            for (int p = 1; p <= 604 && done; ++p) {
                ContinuousSlot* s = view->slotAt(p);
                if (s->built() && (s->stale() || !(s->item() && s->item()->ready()))) done = false;
            }
            if (done) return;
        }
    }
};

}  // namespace

TEST_F(Continuous, OneSlotResolvesAFrameAndNoneWhileTheDragIsFast) {
    open(10, 1.0);
    run(16);
    // Slots near the view asked at once; the budget let them in one per frame.
    int resolved = 0;
    for (int p = 1; p <= 604; ++p) resolved += view->slotAt(p)->resolved();
    EXPECT_GE(resolved, 1);
    resolveAround();
    // A fast drag: slots that come into view stay placeholders, without a spinner.
    QWidget* target = view->list()->viewport();
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(400, 580));
    QPoint at(400, 580);
    for (int i = 0; i < 6; ++i) {
        at -= QPoint(0, 90);
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &move);
        clock.advance(16);
    }
    ASSERT_TRUE(view->gate().fast.peek());
    QList<ContinuousSlot*> waiting;
    for (int p = 1; p <= 604; ++p)
        if (view->slotAt(p)->built() && !view->slotAt(p)->resolved()) waiting.append(view->slotAt(p));
    ASSERT_FALSE(waiting.isEmpty());
    for (ContinuousSlot* s : waiting) EXPECT_FALSE(s->busy());
    // Held still: the gate settles, and the waiting slots resolve one per frame.
    auto count = [&] {
        int n = 0;
        for (ContinuousSlot* s : waiting) n += s->resolved();
        return n;
    };
    int last = count();
    EXPECT_EQ(last, 0);
    for (int frame = 0; frame < 20; ++frame) {
        clock.advance(16);
        const int now = count();
        EXPECT_LE(now - last, 1) << frame;
        last = now;
    }
    EXPECT_FALSE(view->gate().fast.peek());
    EXPECT_GE(last, std::min<int>(2, waiting.size()));
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    resolveAround();
    for (ContinuousSlot* s : waiting)
        if (s->built()) { EXPECT_TRUE(s->resolved()) << s->page(); }
}

TEST_F(Continuous, SegmentsFollowThePageLines) {
    struct Case {
        int page;
        QStringList kinds;  // h: surah header, b: basmala, t: text block
    };
    // Page 1: the header and Al-Fatiha (its basmala is its first verse); page 2: header, basmala,
    // verses; page 604: three surahs, each header, basmala and verses.
    const QStringList three{"h", "b", "t", "h", "b", "t", "h", "b", "t"};
    for (const Case& c : QList<Case>{{1, {"h", "t"}}, {2, {"h", "b", "t"}}, {604, three}}) {
        open(c.page, 1.0, {1000, 700});
        resolveAround();
        ContinuousSlot* slot = view->slotAt(c.page);
        ASSERT_TRUE(slot->item() && slot->item()->ready()) << c.page;
        QStringList kinds;
        for (QWidget* s : slot->item()->segments())
            kinds << (qobject_cast<ContinuousBlock*>(s) ? "t" : dynamic_cast<MushafSurahHeader*>(s) ? "h" : "b");
        EXPECT_EQ(kinds, c.kinds) << c.page;
        // At scale 1 in a window 1000 wide the text column is 680 wide, 160 from each side.
        const QWidget* block = slot->item()->blocks().front();
        EXPECT_EQ(block->width(), 680);
        EXPECT_EQ(block->x(), 160);
    }
    // No divider after the last page: its item ends with its last segment.
    open(604, 1.0);
    resolveAround();
    ContinuousPageItem* last = view->slotAt(604)->item();
    ASSERT_TRUE(last && last->ready());
    EXPECT_FALSE(last->hasDivider());
    ASSERT_TRUE(view->slotAt(603)->item());
    EXPECT_TRUE(view->slotAt(603)->item()->hasDivider());
}

TEST_F(Continuous, ABlockHighlightsItsOwnVersesAndHitsItsWords) {
    inputs.selectedVerse = QString("2:8");
    open(3, 1.0);
    resolveAround();
    ContinuousBlock* block = view->slotAt(3)->item()->blocks().front();
    ASSERT_GE(block->lines().size(), 2u);
    double shown = 0;
    for (int i = 0; i < int(block->lines().size()); ++i)
        shown = std::max(shown, block->overlayState()->lineListenable(i).peek().verseIntensities.value("2:8", 0));
    EXPECT_DOUBLE_EQ(shown, 1.0);  // a fresh block's first highlight shows at once
    inputs.selectedVerse = QString("3:1");  // on another page: nothing here
    run(300);
    for (int i = 0; i < int(block->lines().size()); ++i)
        EXPECT_TRUE(block->overlayState()->lineListenable(i).peek().verseIntensities.isEmpty());
    // Across the middle of the first line, points hit words of the page.
    const double lh = ContinuousBlock::kLineHeight * 24;
    int hits = 0;
    for (int x = 0; x < block->width(); x += 4)
        if (const auto hit = block->hitTest(QPointF(x, lh / 2))) {
            ++hits;
            EXPECT_TRUE(hit->run.verseKey.startsWith("2:")) << hit->run.verseKey.toStdString();
        }
    EXPECT_GT(hits, 20);
    EXPECT_FALSE(block->hitTest(QPointF(block->width() / 2.0, -5)).has_value());
}

TEST_F(Continuous, ScrollsFromTheFirstPageToTheLastWithoutAVisibleJump) {
    for (double scale : {0.5, 1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        open(1, scale);
        resolveAround();
        QList<int> pages;
        for (int p = 1; p < 604; p += 29) pages << p;
        pages << 604;
        for (int p : pages) {
            // Into the page's row, as a reader's scroll would bring it.
            const QWidget* row = view->list()->item(p - 1);
            bar()->setValue(row->y() + row->height() / 3);
            const int anchor = view->list()->firstVisibleIndex();
            ASSERT_GE(anchor, 0);
            const int offset = view->list()->item(anchor)->y() - bar()->value();
            QElapsedTimer t;
            t.start();
            bool settled = false;
            while (!settled && t.elapsed() < 4000) {
                run(16);
                // Rows above grow or shrink as they resolve; what is in view stays where it was.
                ASSERT_EQ(view->list()->item(anchor)->y() - bar()->value(), offset) << "page " << p;
                settled = true;
                for (int q = std::max(1, p - 3); q <= std::min(604, p + 3); ++q) {
                    ContinuousSlot* s = view->slotAt(q);
                    if (s->built() && !(s->item() && s->item()->ready())) settled = false;
                }
            }
            EXPECT_EQ(reader.page.peek(), anchor + 1);
        }
        // The end of the list: once the last pages are measured, the last page is in view.
        bar()->setValue(bar()->maximum());
        resolveAround();
        bar()->setValue(bar()->maximum());
        run(32);
        EXPECT_EQ(view->list()->positions().back().index, 603);
    }
}

TEST_F(Continuous, ChangingTheScaleRebuildsResolvedPagesAtTheNewSize) {
    open(50, 1.0);
    resolveAround();
    ContinuousSlot* slot = view->slotAt(50);
    ASSERT_TRUE(slot->resolved());
    const int before = slot->height();
    view->setFontScale(2.0);
    EXPECT_TRUE(slot->resolved());
    resolveAround();
    ASSERT_TRUE(slot->item()->ready());
    EXPECT_GT(slot->height(), before * 2);
    EXPECT_EQ(view->pageStep(), 1);
}

TEST_F(Continuous, Screenshots) {
    for (double scale : {1.0, 2.0}) {
        open(2, scale, {700, 900});
        resolveAround();
        EXPECT_TRUE(testing_support::saveShot(view->grab().toImage(), QString("continuous-%1.png").arg(scale)));
    }
    open(187, 1.0, {700, 900});
    resolveAround();
    bar()->setValue(view->list()->item(186)->y() + 500);
    resolveAround();
    EXPECT_TRUE(testing_support::saveShot(view->grab().toImage(), "continuous-187.png"));
}

TEST_F(Continuous, ATextSizeStepResizesAtMostOneRowAFrameAndFarPagesWhenTheyComeNear) {
    open(50, 1.0);
    resolveAround();
    const auto heights = [&] {
        QList<int> out;
        for (int p = 1; p <= 604; ++p) out << view->slotAt(p)->height();
        return out;
    };
    const auto changed = [](const QList<int>& a, const QList<int>& b) {
        int n = 0;
        for (int i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };
    // A drag of the slider: several steps, each in a frame of its own.
    QList<int> before = heights();
    for (double scale : {1.1, 1.2, 1.3, 1.4}) {
        view->setFontScale(scale);
        const QList<int> now = heights();
        EXPECT_LE(changed(before, now), 1) << scale;
        before = now;
        run(16);
        const QList<int> framed = heights();
        EXPECT_LE(changed(before, framed), 1) << scale;
        before = framed;
    }
    resolveAround();
    // The pages in view are at the last size; the far ones keep theirs until they are built.
    const int shown = view->list()->firstVisibleIndex() + 1;
    ASSERT_TRUE(view->slotAt(shown)->resolved());
    EXPECT_FALSE(view->slotAt(shown)->stale());
    EXPECT_FALSE(view->slotAt(400)->built());
    const int far = view->slotAt(400)->height();
    bar()->setValue(view->list()->item(399)->y());
    resolveAround();
    ContinuousSlot* near = view->slotAt(400);
    ASSERT_TRUE(near->item() && near->item()->ready());
    EXPECT_GT(near->height(), far);
    EXPECT_EQ(near->height(), near->item()->heightForWidth(near->width()));
}

TEST_F(Continuous, ATextSizeStepDrawsTheLinesInViewOnThreads) {
    open(50, 1.0, {700, 900});
    resolveAround();
    view->setFontScale(1.6);
    resolveAround();
    const QImage shot = view->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The lines at the new size were drawn on threads and kept: none was filled from its glyphs
    // by the paint itself.
    int drawn = 0, lines = 0;
    const int first = view->list()->firstVisibleIndex() + 1;
    for (int page = first; page <= first + 1; ++page) {
        ContinuousSlot* slot = view->slotAt(page);
        ASSERT_TRUE(slot->item() && slot->item()->ready()) << page;
        for (ContinuousBlock* block : slot->item()->blocks())
            for (const LineLayoutPtr& layout : block->lineLayouts()) {
                ++lines;
                drawn += layout->drawnOnUiThread();
            }
    }
    ASSERT_GT(lines, 0);
    EXPECT_EQ(drawn, 0);
}

// A drag of the text size, a step a frame: no frame draws the text of a page (each page at the
// new size is drawn on threads while the old one stays shown), at most one page is made again a
// frame, and once the drag rests the pages in view show the last size, their text as drawn.
TEST_F(Continuous, ADragOfTheTextSizeDrawsNoPageTextInAFrame) {
    open(50, 1.0, {700, 900});
    resolveAround();
    ASSERT_FALSE(view->grab().isNull());
    const auto items = [&] {
        QList<ContinuousPageItem*> out;
        for (int p = 1; p <= 604; ++p) out << view->slotAt(p)->item();
        return out;
    };
    const auto replaced = [](const QList<ContinuousPageItem*>& a, const QList<ContinuousPageItem*>& b) {
        int n = 0;
        for (int i = 0; i < a.size(); ++i) n += a[i] && b[i] && a[i] != b[i];
        return n;
    };
    QList<ContinuousPageItem*> before = items();
    for (double scale : {1.1, 1.2, 1.3, 1.4, 1.5, 1.6}) {
        SCOPED_TRACE(scale);
        view->setFontScale(scale);
        for (int frame = 0; frame < 3; ++frame) {
            const qint64 drawn = mushafLineTextsDrawnInPaints();
            run(16);
            ASSERT_FALSE(view->grab().isNull());
            EXPECT_EQ(mushafLineTextsDrawnInPaints() - drawn, 0) << frame;
            const QList<ContinuousPageItem*> now = items();
            EXPECT_LE(replaced(before, now), 1) << frame;
            before = now;
        }
    }
    resolveAround();
    const qint64 drawn = mushafLineTextsDrawnInPaints();
    ASSERT_FALSE(view->grab().isNull());
    EXPECT_EQ(mushafLineTextsDrawnInPaints() - drawn, 0);
    const int first = view->list()->firstVisibleIndex() + 1;
    for (int page = first; page <= first + 1; ++page) {
        ContinuousSlot* slot = view->slotAt(page);
        ASSERT_TRUE(slot->item() && slot->item()->ready()) << page;
        EXPECT_FALSE(slot->stale()) << page;
        EXPECT_EQ(slot->pending(), nullptr) << page;
        EXPECT_DOUBLE_EQ(slot->item()->fontScale(), 1.6) << page;
        EXPECT_EQ(slot->height(), slot->item()->heightForWidth(slot->width())) << page;
    }
}

// Pages that shrink to a smaller text size bring the pages after them into view without a scroll:
// those show their text too.
TEST_F(Continuous, PagesThatShrinkBringTheNextOnesInWithTheirText) {
    open(1, 2.5, {560, 900});
    resolveAround();
    view->setFontScale(1.0);
    // Each page that comes in resolves in a frame of its own after the one before it.
    for (int i = 0; i < 6; ++i) {
        resolveAround();
        run(32);
    }
    const QRect shown = view->list()->viewport()->rect();
    int inView = 0;
    for (int p = 1; p <= 604; ++p) {
        ContinuousSlot* slot = view->slotAt(p);
        const QRect at(slot->mapTo(view->list()->viewport(), QPoint(0, 0)), slot->size());
        if (!at.intersects(shown)) continue;
        ++inView;
        EXPECT_TRUE(slot->built()) << p;
        EXPECT_TRUE(slot->item() && slot->item()->ready()) << p;
    }
    EXPECT_GE(inView, 3);
}
