#include "platform/views/backdrop_group.h"

#include "platform/views/blur.h"
#include "tests/support/image_difference.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using platform::BackdropGroup;

// A page of stripes, a gradient and text: antialiased edges everywhere a capture could cut.
class Page : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(20, 120, 200));
        g.setColorAt(1, QColor(240, 160, 40));
        p.fillRect(rect(), g);
        p.setPen(QPen(QColor(255, 255, 255, 150), 3.5));
        for (int x = -height(); x < width(); x += 23) p.drawLine(QPointF(x + 0.3, 0), QPointF(x + height() + 0.3, height()));
        p.setPen(Qt::black);
        for (int y = 10; y < height(); y += 37) p.drawText(QPointF(7.5, y), QStringLiteral("نص يمر تحت الزجاج"));
    }
};

// A widget that counts the paints it gets while the group renders its capture.
class Far : public QWidget {
public:
    using QWidget::QWidget;
    int capturedPaints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        if (BackdropGroup::capturing()) ++capturedPaints;
        QPainter(this).fillRect(rect(), QColor(90, 200, 90, 160));
    }
};

// A glass surface; it paints nothing of its own, so that a render without it is the one under it.
class Glass : public QWidget {
public:
    using QWidget::QWidget;
};

// The backdrop under the glass as a render of the whole window gives it (the glass paints nothing).
QImage wholeWindowBackdrop(QWidget* window, QWidget* glass, double sigma) {
    const double k = BackdropGroup::kDownscale;
    const QSize full = window->size();
    const QSize small = (QSizeF(full) * k).toSize().expandedTo({1, 1});
    QImage capture(small, QImage::Format_ARGB32_Premultiplied);
    capture.fill(window->palette().color(QPalette::Window));
    {
        QPainter p(&capture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(double(small.width()) / full.width(), double(small.height()) / full.height());
        window->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QRect r(glass->mapTo(window, QPoint(0, 0)), glass->size());
    const QRect wanted = QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k).toAlignedRect();
    const int reach = platform::blurReach(sigma * k) + 1;
    const QRect region = wanted.adjusted(-reach, -reach, reach, reach) & capture.rect();
    QImage b = capture.copy(region);
    platform::blurImage(b, sigma * k);
    return BackdropGroup::drawnUp(b, wanted.translated(-region.topLeft()), glass->size());
}

void turn() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST(BackdropGroupTest, ACaptureOfWhatTheGlassShowsMatchesTheWholeWindowsAndLeavesTheRestUnpainted) {
    struct Case {
        const char* name;
        QSize window;
        QRect first, second;  // the second asks in the same turn, after the first's capture
        double sigma;
    };
    const Case cases[] = {
        {"a bar over a tall page", {403, 901}, {16, 6, 371, 47}, {}, 5},
        {"two pills far apart, odd sizes", {517, 703}, {9, 3, 45, 45}, {301, 611, 187, 41}, 20},
        {"a pane in the middle", {640, 480}, {121, 97, 250, 301}, {}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QWidget>();
        window->resize(c.window);
        auto* page = new Page(window.get());
        page->setGeometry(window->rect());
        auto* label = new QLabel(QStringLiteral("عنوان"), page);
        label->setGeometry(c.first.adjusted(10, 5, -10, -5));
        // In the bottom left corner, beyond what any of the glass shows and its blur reaches.
        auto* far = new Far(page);
        far->setGeometry(5, c.window.height() - 35, 60, 30);
        auto* first = new Glass(window.get());
        first->setGeometry(c.first);
        Glass* second = nullptr;
        if (!c.second.isEmpty()) {
            second = new Glass(window.get());
            second->setGeometry(c.second);
        }
        window->show();
        turn();

        const QImage expectedFirst = wholeWindowBackdrop(window.get(), first, c.sigma);
        const QImage expectedSecond = second ? wholeWindowBackdrop(window.get(), second, c.sigma) : QImage();
        far->capturedPaints = 0;
        BackdropGroup* group = BackdropGroup::of(window.get());
        // A first turn, where the second surface is still unknown when the first asks, and a
        // second turn, where the capture is made for both at once.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            EXPECT_LE(testing_support::greatestChannelDifference(group->backdropFor(first, c.sigma), expectedFirst), 2);
            if (second) { EXPECT_LE(testing_support::greatestChannelDifference(group->backdropFor(second, c.sigma), expectedSecond), 2); }
            turn();
        }
        EXPECT_EQ(far->capturedPaints, 0);
    }
}

namespace {

// A page under a bar of glass across its top, a small widget under the glass, shown.
struct BarOverPage {
    QWidget window;
    Far* under = nullptr;
    Glass* glass = nullptr;
    BarOverPage() {
        window.resize(400, 600);
        auto* page = new Page(&window);
        page->setGeometry(window.rect());
        under = new Far(page);
        under->setGeometry(20, 10, 100, 30);
        glass = new Glass(&window);
        glass->setGeometry(0, 0, 400, 48);
        window.show();
        turn();
    }
};

}  // namespace

TEST(BackdropGroupTest, AWidgetUnderTheGlassIsPaintedIntoTheCaptureOncePerTurn) {
    BarOverPage bar;
    Glass* glass = bar.glass;
    Far* under = bar.under;
    BackdropGroup* group = BackdropGroup::of(&bar.window);
    const int captures = group->captureCount();
    EXPECT_FALSE(group->backdropFor(glass, 5).isNull());
    EXPECT_FALSE(group->backdropFor(glass, 5).isNull());
    EXPECT_EQ(under->capturedPaints, 1);
    EXPECT_EQ(group->captureCount(), captures + 1);
    turn();
    EXPECT_FALSE(group->backdropFor(glass, 5).isNull());
    EXPECT_EQ(under->capturedPaints, 2);  // a new turn captures afresh
}

TEST(BackdropGroupTest, AFrameWhosePixelsUnderTheGlassDidNotChangeGetsTheSameBackdropWithoutABlur) {
    BarOverPage bar;
    QWidget& window = bar.window;
    Glass* glass = bar.glass;
    Far* under = bar.under;
    BackdropGroup* group = BackdropGroup::of(&window);
    const QImage first = group->backdropFor(glass, 5);
    ASSERT_FALSE(first.isNull());
    const int blurs = group->blurCount();
    turn();
    // Captured afresh, the same pixels: the same picture, not blurred again.
    const int captures = group->captureCount();
    EXPECT_EQ(group->backdropFor(glass, 5), first);
    EXPECT_EQ(group->captureCount(), captures + 1);
    EXPECT_EQ(group->blurCount(), blurs);
    // What lies under the glass changes: the backdrop follows it.
    under->setGeometry(200, 12, 150, 30);
    turn();
    const QImage moved = group->backdropFor(glass, 5);
    EXPECT_EQ(group->blurCount(), blurs + 1);
    EXPECT_NE(moved, first);
    EXPECT_LE(testing_support::greatestChannelDifference(moved, wholeWindowBackdrop(&window, glass, 5)), 2);
    // Another blur strength is its own picture.
    EXPECT_LE(testing_support::greatestChannelDifference(group->backdropFor(glass, 12), wholeWindowBackdrop(&window, glass, 12)), 2);
}

TEST(BackdropGroupTest, PixelsUnderTheGlassThatComeBackToAnEarlierPictureGetItWithoutABlur) {
    // A bar over sections switched back and forth: each section's pixels are blurred once.
    BarOverPage bar;
    QWidget& window = bar.window;
    Glass* glass = bar.glass;
    Far* under = bar.under;
    BackdropGroup* group = BackdropGroup::of(&window);
    const QRect first = under->geometry(), second(200, 12, 150, 30);
    QImage pictures[2];
    for (int i = 0; i < 2; ++i) {
        under->setGeometry(i ? second : first);
        turn();
        pictures[i] = group->backdropFor(glass, 5);
        ASSERT_FALSE(pictures[i].isNull());
    }
    ASSERT_NE(pictures[0], pictures[1]);
    const int blurs = group->blurCount();
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 2; ++i) {
            under->setGeometry(i ? second : first);
            turn();
            EXPECT_EQ(group->backdropFor(glass, 5), pictures[i]) << round << "," << i;
        }
    EXPECT_EQ(group->blurCount(), blurs);
    EXPECT_LE(testing_support::greatestChannelDifference(group->backdropFor(glass, 5), wholeWindowBackdrop(&window, glass, 5)), 2);
}
