// The page view's two arrangements: a width-fitted page scrolls inside its slot down to its
// footer, and both arrangements keep the side inset they are given.

#include "tests/support/shots.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_service.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace app;

namespace {

std::unique_ptr<MushafPageWidget> pageView(MushafOverlayInputs& inputs, int page, MushafPageWidget::Options options,
                                           QSize size) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    m.fonts->loadNow(page);
    m.page(page);
    auto view = std::make_unique<MushafPageWidget>(page, &inputs, options);
    view->resize(size);
    view->grab();  // lays the grid out
    return view;
}

// The centre of a word in the view's coordinates, from the view's own line rectangles.
std::optional<QPointF> centreOf(const MushafPageWidget& view, const QString& wordKey, bool widthFit) {
    const auto& model = view.boundModel();
    const auto& layouts = MushafLayoutCache::instance().layoutsFor(model);
    const QRectF grid = view.gridRect();
    const MushafGridGeometry g = MushafGridGeometry::resolve(grid.size(), layouts, model->lines.size(), widthFit);
    for (int i = 0; i < model->lines.size(); ++i)
        for (int r = 0; r < model->lines[i].runs.size(); ++r)
            if (model->lines[i].runs[r].wordKey == wordKey) {
                const QRectF box = layouts.at(i)->boxFor(r);
                const LineFit& fit = *g.fits[i];
                return QPointF(box.center().x() * fit.scale + fit.dx, box.center().y() * fit.scale + fit.dy) +
                       g.lineRects[i].topLeft() + grid.topLeft();
            }
    return std::nullopt;
}

// How much of a rectangle of the picture differs from the paper colour.
double inkIn(const QImage& image, const QRectF& rect, const QColor& paper) {
    int ink = 0, all = 0;
    for (int y = int(rect.top()); y < int(rect.bottom()); ++y)
        for (int x = int(rect.left()); x < int(rect.right()); ++x, ++all) {
            const QColor c = image.pixelColor(x, y);
            ink += std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) +
                       std::abs(c.blue() - paper.blue()) > 90;
        }
    return all ? double(ink) / all : 0;
}

}  // namespace

TEST(MushafPageScroll, AWidthFittedPageIsAsTallAsItsLinesAndScrollsToItsFooter) {
    MushafOverlayInputs inputs;
    MushafPageWidget::Options options;
    options.scrollable = true;
    options.sideInset = 20;
    const QSize slot(700, 560);
    auto view = pageView(inputs, 3, options, slot);
    QScrollArea* scroll = view->scrollArea();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(view->boundModel());
    EXPECT_TRUE(scroll->isVisible() || !view->isVisible());
    const int lines = view->boundModel()->lines.size();

    // The grid is the lines' own height at the inner width, between the header and the footer.
    const int columnWidth = scroll->widget()->width();
    const double inner = columnWidth - 2 * (20 + 32) - 8;
    const double lineHeight = 195 * inner / 1676 * 1.06;
    const MushafPageFrameLayout top = view->frameRects();
    EXPECT_DOUBLE_EQ(top.grid.left(), 20 + 32);
    EXPECT_DOUBLE_EQ(top.grid.width(), columnWidth - 2 * (20 + 32));
    EXPECT_NEAR(top.grid.height(), lines * lineHeight, 1.0);
    EXPECT_NEAR(scroll->widget()->height(), 30 + lines * lineHeight + 52, 1.0);
    EXPECT_DOUBLE_EQ(top.grid.top(), top.header.bottom());
    EXPECT_GE(top.footer.top(), top.grid.bottom() - 1);
    ASSERT_EQ(view->lineRects().size(), lines);
    for (const QRectF& r : view->lineRects()) EXPECT_LE(r.bottom(), top.grid.height() + 0.5);

    // Taller than its slot: it scrolls, and at its end the footer sits at the slot's bottom.
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_GT(top.footer.bottom(), slot.height());
    const auto firstWord = centreOf(*view, "2:6:1", true);
    ASSERT_TRUE(firstWord);
    ASSERT_TRUE(view->hitTestWord(*firstWord));
    EXPECT_EQ(view->hitTestWord(*firstWord)->run.wordKey, "2:6:1");

    // A wheel turn on the page moves it.
    QWheelEvent wheel(QPointF(350, 300), QPointF(350, 300), QPoint(0, 0), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);

    bar->setValue(bar->maximum());
    const MushafPageFrameLayout end = view->frameRects();
    EXPECT_NEAR(end.footer.bottom(), scroll->viewport()->height(), 1.0);
    EXPECT_LE(end.footer.bottom(), slot.height());
    EXPECT_NEAR(end.grid.top(), top.grid.top() - bar->maximum(), 0.5);

    // The last line's words are hit where they are now drawn.
    const auto& model = view->boundModel();
    QString lastWord;
    for (int i = lines - 1; i >= 0 && lastWord.isEmpty(); --i)
        if (!model->lines[i].runs.isEmpty()) lastWord = model->lines[i].runs.front().wordKey;
    const auto lastCentre = centreOf(*view, lastWord, true);
    ASSERT_TRUE(lastCentre);
    EXPECT_LT(lastCentre->y(), slot.height());
    ASSERT_TRUE(view->hitTestWord(*lastCentre));
    EXPECT_EQ(view->hitTestWord(*lastCentre)->run.wordKey, lastWord);

    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(testing_support::saveShot(shot, "page-3-width-fitted-end.png"));
    // The footer's page number and the last line are painted inside the slot.
    const QColor paper = model->theme.preset.background();
    EXPECT_GT(inkIn(shot, mushafPageNumberBox(end.footer, 3), paper), 0.05);
    const QRectF lastLine = view->lineRects().back().translated(end.grid.topLeft());
    EXPECT_GT(inkIn(shot, lastLine, paper), 0.02);
}

TEST(MushafPageScroll, BothArrangementsKeepTheirSideInset) {
    struct Case {
        bool scrollable;
        double sideInset;
        double edge;  // the grid's distance from each side
    };
    for (const Case c : {Case{false, 0, 6}, Case{false, 40, 46}, Case{true, 0, 32}, Case{true, 40, 72}}) {
        SCOPED_TRACE(testing::Message() << "scrollable " << c.scrollable << " inset " << c.sideInset);
        MushafOverlayInputs inputs;
        MushafPageWidget::Options options;
        options.scrollable = c.scrollable;
        options.sideInset = c.sideInset;
        auto view = pageView(inputs, 50, options, QSize(520, 800));
        ASSERT_TRUE(view->boundModel());
        const double width = c.scrollable ? view->scrollArea()->widget()->width() : view->width();
        const QRectF grid = view->gridRect();
        EXPECT_DOUBLE_EQ(grid.left(), c.edge);
        EXPECT_DOUBLE_EQ(grid.right(), width - c.edge);
        // Every line stays inside the inset grid.
        for (int i = 0; i < view->lineRects().size(); ++i) {
            const QRectF r = view->lineRects()[i];
            EXPECT_DOUBLE_EQ(r.width(), grid.width()) << "line " << i;
        }
    }
}

namespace {

// Holds every thread of the global pool, so that work handed to it (a font file's read) waits
// until this lets go.
struct HeldPool {
    QSemaphore started, release;
    int count = QThreadPool::globalInstance()->maxThreadCount();
    HeldPool() {
        for (int i = 0; i < count; ++i)
            QThreadPool::globalInstance()->start([this] {
                started.release();
                release.acquire();
            });
        started.acquire(count);
    }
    void letGo() {
        release.release(count);
        count = 0;
    }
    ~HeldPool() {
        if (count) letGo();
        QThreadPool::globalInstance()->waitForDone();
    }
};

// A window of a small landscape screen holding a width-fitted page view in a pane, the pane
// hidden at first as a screen's is while it is being built.
struct SmallWindow {
    QWidget window;
    QWidget* pane = nullptr;
    MushafOverlayInputs inputs;
    MushafPageWidget* view = nullptr;

    SmallWindow() {
        window.resize(630, 450);
        pane = new QWidget(&window);
        pane->setGeometry(window.rect());
        pane->hide();
        window.show();
    }
    void build(int page) {
        MushafPageWidget::Options options;
        options.scrollable = true;
        view = new MushafPageWidget(page, &inputs, options, pane);
        view->setGeometry(pane->rect());
    }
    QImage render(double dpr) {
        QImage image(qRound(630 * dpr), qRound(450 * dpr), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::black);
        pane->render(&image);
        return image;
    }
    // The visible part of the scrolled page, in the image's pixels.
    QRectF visiblePage(double dpr) const {
        const QRect r(view->scrollArea()->mapTo(pane, QPoint(0, 0)), view->scrollArea()->size());
        return QRectF(r.topLeft() * dpr, r.size() * dpr);
    }
};

}  // namespace

// A width-fitted page whose font comes in while its pane is hidden, after the pane was laid out
// for a snapshot, is laid out for its lines at once and pictures its header and lines as a page
// whose model was at hand from the start.
TEST(MushafPageScroll, APageWhoseFontComesLateToAHiddenPanePaintsItsLines) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    constexpr int page = 3;
    for (const double dpr : {2.0, 1.0}) {
        SCOPED_TRACE(testing::Message() << dpr << "x");
        m.fonts->loadNow(page);
        m.page(page);
        QImage readyImage;
        QRectF readyPage;
        {
            SmallWindow ready;
            ready.build(page);
            ASSERT_TRUE(ready.view->boundModel());
            readyImage = ready.render(dpr);
            readyPage = ready.visiblePage(dpr);
        }
        const QColor paper = m.pages->notifier(page).peek()->theme.preset.background();
        const double reference = inkIn(readyImage, readyPage, paper);
        ASSERT_GT(reference, 0.01);

        // The page's font let go: more recent fonts push it out of the service's few.
        m.fonts->onPageSettled(600);
        for (int p = 500; p < 500 + MushafFontService::kKeptFonts; ++p) m.fonts->loadNow(p);
        ASSERT_FALSE(m.fonts->isReady(page));
        SmallWindow late;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&late.window));
        {
            HeldPool pool;
            late.build(page);
            // A snapshot of the hidden pane (as a screen's transition takes one) lays its views
            // out; a corner only, as the raster engine fills large areas on the pool.
            late.pane->grab(QRect(0, 0, 8, 8));
            ASSERT_FALSE(late.view->boundModel()) << "the font is still to be read";
            pool.letGo();
        }
        ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return late.view->boundModel() != nullptr; }, 60000));
        testing_support::settleEvents();
        const QWidget* column = late.view->scrollArea()->widget();
        EXPECT_GT(column->height(), late.view->scrollArea()->height()) << "laid out for the lines that came";
        EXPECT_EQ(column->height(), column->heightForWidth(column->width()));
        const QImage lateImage = late.render(dpr);
        EXPECT_GT(inkIn(lateImage, late.visiblePage(dpr), paper), 0.8 * reference);
        testing_support::saveShot(lateImage, dpr > 1 ? "page-3-late-font-small-window-2x.png"
                                                      : "page-3-late-font-small-window.png");
    }
}
