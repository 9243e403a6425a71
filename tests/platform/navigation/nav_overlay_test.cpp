// Dialog and sheet routes, the barrier, snack bars, the global overlay and transitions.
#include "nav_test_support.h"

#include "platform/accessibility/semantics.h"
#include "platform/navigation/nav_parts.h"
#include "platform/time/clock.h"

#include <QAccessible>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace navtest;
using platform::Nav;

namespace {

// A label with a size hint chosen by the test, so the expected geometry can be worked out by hand.
// Its text doubles as its object name, which is how the tests find it with findChild.
class Sized : public QLabel {
public:
    Sized(const QString& text, QSize hint) : QLabel(text), hint_(hint) { setObjectName(text); }
    QSize sizeHint() const override { return hint_; }
    // Left public so that a test can change the hint of content already on show; the change counts
    // once updateGeometry() is called.
    QSize hint_;
};

class NavOverlay : public NavFixture {
protected:
    // The root has to be shown here, because isVisible() is false for a child of a hidden window
    // and the visibility checks below would mean nothing.
    void SetUp() override {
        NavFixture::SetUp();
        nav().setRoutes({page("/main"), page("/a")});
        nav().push("/main");
        root->show();
        settle();
    }
    // Returns the first visible barrier in child order, or null when there is none. That is the
    // right one as long as a single dialog is open, as in the tests that call it.
    platform::Barrier* topBarrier() {
        auto barriers = root->findChildren<platform::Barrier*>();
        for (auto* b : barriers) {
            if (b->isVisible()) return b;
        }
        return nullptr;
    }
};

TEST_F(NavOverlay, BottomSheetFlagFollowsTheSheet) {
    EXPECT_FALSE(nav().isBottomSheetOpen());
    // Records the flag at every change. Pushing /a over the sheet and popping it again must add no
    // entry, so the list ends as just true and then false.
    QList<bool> seen;
    platform::ever(nav().isBottomSheetOpen, root.get(), [&] { seen << nav().isBottomSheetOpen.peek(); });
    auto result = resultOf(nav().showBottomSheet([] { return new Sized("sheet", {300, 200}); }));
    EXPECT_TRUE(nav().isBottomSheetOpen());
    EXPECT_EQ(nav().current().kind, platform::RouteKind::BottomSheet);
    nav().push("/a");  // a page over the sheet: the sheet is still open below
    EXPECT_TRUE(nav().isBottomSheetOpen());
    // The first pop takes away /a, so its result does not reach the sheet. The second closes the
    // sheet and hands "picked" to whoever awaited it.
    nav().pop();
    nav().pop(QString("picked"));
    EXPECT_FALSE(nav().isBottomSheetOpen());
    settle();
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    ASSERT_TRUE(result->value);
    EXPECT_EQ(result->value->toString(), "picked");
}

TEST_F(NavOverlay, SheetSitsAtTheBottomWithItsOwnHeightOverTheVisiblePage) {
    platform::SheetOptions options;
    // The sheet takes the full allowed width, not its hint of 300. In a root of 480 by 800 it is
    // centred at x = (480 - 400) / 2 = 40, and its top is at 800 - 200 = 600.
    options.maxWidth = 400;
    nav().showBottomSheet([] { return new Sized("sheet", {300, 200}); }, options);
    QWidget* sheet = root->findChild<QWidget*>("sheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->geometry(), QRect(40, 600, 400, 200));
    EXPECT_TRUE(root->findChild<QWidget*>("/main")->isVisible());  // the page stays under the barrier

    // Capped at its fraction of the root.
    nav().pop();
    // The hint of 2000 is cut to nine tenths of the root's height: 0.9 * 800 = 720.
    nav().showBottomSheet([] { return new Sized("tall", {300, 2000}); });
    EXPECT_EQ(root->findChild<QWidget*>("tall")->geometry().height(), 720);
}

TEST_F(NavOverlay, BarrierTapDismissesWithNoResult) {
    auto result = resultOf(nav().showDialog([] { return new Sized("dialog", {200, 100}); }));
    QWidget* dialog = root->findChild<QWidget*>("dialog");
    ASSERT_TRUE(dialog);
    // x = (480 - 200) / 2 = 140 and y = (800 - 100) / 2 = 350.
    EXPECT_EQ(dialog->geometry(), QRect(140, 350, 200, 100));  // centred
    EXPECT_TRUE(nav().isDialogOpen());
    // A tap on the dialog itself does not dismiss it.
    QTest::mouseClick(dialog, Qt::LeftButton);
    EXPECT_TRUE(nav().isDialogOpen());
    platform::Barrier* barrier = topBarrier();
    ASSERT_TRUE(barrier);
    // The point (10, 10) lies well outside the dialog, whose rectangle starts at (140, 350), so
    // the barrier gets the tap.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(nav().isDialogOpen());
    EXPECT_EQ(nav().current().name, "/main");
    settle();
    // The awaiting side must be resumed even when nothing was picked: a value has arrived, but it
    // is an invalid QVariant.
    ASSERT_TRUE(result->value);
    EXPECT_FALSE(result->value->isValid());
    EXPECT_EQ(root->findChild<QWidget*>("dialog"), nullptr);
}

TEST_F(NavOverlay, ANonDismissibleBarrierKeepsTheDialog) {
    platform::DialogOptions options;
    options.barrierDismissible = false;
    nav().showDialog([] { return new Sized("dialog", {200, 100}); }, options);
    // Both ways of dismissing are tried, the tap on the barrier and the Escape key, and the one
    // flag must block them both.
    QTest::mouseClick(topBarrier(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(root->findChild<QWidget*>("dialog"), Qt::Key_Escape);
    EXPECT_TRUE(nav().isDialogOpen());
}

TEST_F(NavOverlay, EscapeClosesADismissibleSheet) {
    nav().showBottomSheet([] {
        auto* w = new Sized("sheet", {300, 200});
        w->setFocusPolicy(Qt::StrongFocus);
        return w;
    });
    // The window is made active first, since a widget gains keyboard focus only inside the active
    // window.
    root->activateWindow();
    QWidget* sheet = root->findChild<QWidget*>("sheet");
    sheet->setFocus();
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(nav().isBottomSheetOpen());
}

TEST_F(NavOverlay, ContentClosesItsOwnRouteWithAResult) {
    auto result = resultOf(nav().showDialog([] {
        auto* ok = new QPushButton("ok");
        ok->setObjectName("ok");
        // The button is also the context object of the connection, so the lambda cannot run after
        // the button is gone. The route is looked up from the button itself, so the content needs
        // no route id.
        QObject::connect(ok, &QPushButton::clicked, ok, [ok] { Nav::instance().closeRouteOf(ok, true); });
        return ok;
    }));
    // Closing from the button's own click: the button is deleted only after the click returns.
    QTest::mouseClick(root->findChild<QPushButton*>("ok"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(result->value);
    EXPECT_TRUE(result->value->toBool());
    EXPECT_EQ(root->findChild<QPushButton*>("ok"), nullptr);
}

TEST_F(NavOverlay, SnackBarsQueueAndShowOneAtATime) {
    // Time moves only through advance(), which lets the test check a bar's life to the
    // millisecond. The clock is declared before the scope that installs it, so it is destroyed
    // after it.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    nav().showSnackBar("الأول");
    platform::SnackBar second;
    second.message = "الثاني";
    second.durationMs = platform::SnackBar::kLongMs;
    nav().showSnackBar(second);
    nav().showSnackBar("الثالث");
    // Looks the bar up afresh on each call, because every message may have a widget of its own. An
    // empty string means that no bar is showing.
    auto text = [&] {
        auto* w = nav().currentSnackBar();
        auto* l = w ? w->findChild<QLabel*>() : nullptr;
        return l ? l->text() : QString();
    };
    EXPECT_EQ(text(), "الأول");
    // The first message went straight on screen, so just the other two are waiting.
    EXPECT_EQ(nav().queuedSnackBars(), 2);
    // At the bottom of the root, centred, at most 560 wide, right to left.
    QWidget* bar = nav().currentSnackBar();
    // QRect::bottom() is y + height - 1, hence the extra 1 beside the margin of 16.
    EXPECT_EQ(bar->geometry().bottom(), root->height() - 1 - 16);
    // A margin of 16 on both sides leaves 448, which is under the cap of 560, so here the root
    // decides the width.
    EXPECT_EQ(bar->geometry().width(), 480 - 32);
    EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);

    // One millisecond short of its time the first bar is still there; the next millisecond ends it
    // and brings up the second.
    clock.advance(platform::SnackBar::kShortMs - 1);
    settle();
    EXPECT_EQ(text(), "الأول");
    clock.advance(1);
    settle();
    EXPECT_EQ(text(), "الثاني");
    clock.advance(platform::SnackBar::kShortMs);
    settle();
    EXPECT_EQ(text(), "الثاني");  // a long one
    // The second bar has already been up for kShortMs, so this remainder brings it exactly to
    // kLongMs. Its time starts when it appears, not when it was queued.
    clock.advance(platform::SnackBar::kLongMs - platform::SnackBar::kShortMs);
    settle();
    EXPECT_EQ(text(), "الثالث");
    nav().closeSnackBar();
    settle();
    EXPECT_FALSE(nav().isSnackBarOpen());
}

TEST_F(NavOverlay, SnackBarActionRunsAndCloses) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    int undo = 0;
    platform::SnackBar bar;
    bar.message = "حُذفت الملاحظة";
    bar.actionLabel = "تراجع";
    bar.action = [&] { ++undo; };
    nav().showSnackBar(bar);
    nav().showSnackBar("بعدها");
    // The click must do three things: run the action once, close this bar and let the waiting one
    // take its place.
    QTest::mouseClick(nav().currentSnackBar()->findChild<QPushButton*>(), Qt::LeftButton);
    settle();
    EXPECT_EQ(undo, 1);
    ASSERT_TRUE(nav().currentSnackBar());
    EXPECT_EQ(nav().currentSnackBar()->findChild<QLabel*>()->text(), "بعدها");
    // Clearing takes effect at once, with no settle() before the checks.
    nav().clearSnackBars();
    EXPECT_FALSE(nav().isSnackBarOpen());
    EXPECT_EQ(nav().queuedSnackBars(), 0);
}

TEST_F(NavOverlay, ASwipeDismissesTheSnackBar) {
    nav().showSnackBar("اسحب");
    QWidget* bar = nav().currentSnackBar();
    const QPoint start = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    // Built by hand so that it carries the left button as held down, which is what makes the move
    // a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(30, 0)), bar->mapToGlobal(QPointF(start + QPoint(30, 0))),
                     Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(bar, &move);
    EXPECT_EQ(bar->x(), 16 + 30);  // it follows the finger
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(30, 0));
    EXPECT_TRUE(nav().isSnackBarOpen());  // too short: it snaps back
    EXPECT_EQ(bar->x(), 16);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    // No move event comes between press and release, so the release position alone has to count. A
    // drag of 30 pixels is too short, while 200 to the left is enough.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(-200, 0));
    settle();
    EXPECT_FALSE(nav().isSnackBarOpen());
}

TEST_F(NavOverlay, ASheetFollowsItsContentsSize) {
    Sized* content = nullptr;
    nav().showBottomSheet([&] { return content = new Sized("sheet", {300, 200}); });
    ASSERT_TRUE(content);
    EXPECT_EQ(content->height(), 200);
    content->hint_ = QSize(300, 320);
    // Qt posts the layout request instead of handling it on the spot, so the sheet has its new
    // place only after settle(). The top moves up to 800 - 320 = 480 and the bottom edge stays
    // where it was.
    content->updateGeometry();
    settle();
    EXPECT_EQ(content->geometry(), QRect(0, 480, 480, 320));
}

TEST_F(NavOverlay, FocusComesBackToWhereItWas) {
    auto* field = new QPushButton("field");
    field->setObjectName("field");
    field->setFocusPolicy(Qt::StrongFocus);
    auto* screen = new QWidget;
    field->setParent(screen);
    // The screen is built beforehand so that the test can keep a pointer to the field in it; the
    // builder just hands it over.
    nav().addRoute(platform::Page{"/form", [screen] { return screen; }, nullptr, std::nullopt});
    nav().push("/form");
    root->activateWindow();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    nav().showDialog([] {
        auto* b = new QPushButton("in dialog");
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    });
    // Opening the dialog must take the focus away, or the check after the pop would pass without
    // anything having been restored.
    EXPECT_NE(QApplication::focusWidget(), field);
    nav().pop();
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(NavOverlay, TheKeyboardStaysInsideADialog) {
    auto* screen = new QWidget;
    auto* field = new QPushButton("field", screen);
    field->setFocusPolicy(Qt::StrongFocus);
    nav().addRoute(platform::Page{"/form", [screen] { return screen; }, nullptr, std::nullopt});
    nav().push("/form");
    root->activateWindow();
    QPushButton* inside = nullptr;
    nav().showDialog([&] {
        inside = new QPushButton("inside");
        inside->setFocusPolicy(Qt::StrongFocus);
        return inside;
    });
    field->setFocus();  // what a Tab past the dialog's last control would do
    // The focus is sent back to the dialog within the setFocus() call itself, with no settle() in
    // between.
    EXPECT_TRUE(inside->hasFocus());
    nav().pop();
    // The hold on the focus has to end with the dialog, so the same call now succeeds.
    field->setFocus();
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(NavOverlay, OverlayStaysAboveRoutesAndFollowsTheSize) {
    auto* overlay = new QWidget;
    nav().insertOverlay(overlay);
    EXPECT_EQ(overlay->geometry(), root->rect());
    nav().push("/a");
    nav().showDialog([] { return new Sized("dialog", {100, 100}); });
    // Qt paints siblings in child order, so the last child is the one on top. Both a page and a
    // dialog have been added since the overlay, and neither may end up above it.
    EXPECT_EQ(root->children().last(), overlay);  // top of the stacking order
    root->resize(600, 900);
    EXPECT_EQ(overlay->geometry(), root->rect());
    delete overlay;
    // If the navigator still held the deleted overlay, raising it over the new route would touch
    // freed memory.
    nav().push("/a");  // a removed overlay is forgotten
}

TEST_F(NavOverlay, AScreenFindsItsOwnRouteUnderADialog) {
    nav().push("/a", 5);
    QWidget* a = root->findChild<QWidget*>("/a");
    nav().showDialog([] { return new Sized("dialog", {100, 100}); }, {.argument = 9});
    // The dialog is the top route, so arguments() gives its 9. The page below is asked through its
    // own widget and still answers 5, and currentPage() looks past the dialog to /a.
    EXPECT_EQ(nav().arguments().toInt(), 9);
    EXPECT_EQ(nav().routeOf(a).argument.toInt(), 5);
    EXPECT_EQ(nav().currentPage().name, "/a");
    EXPECT_FALSE(nav().routeOf(nullptr).isValid());
}

TEST_F(NavOverlay, TransitionsRunAndCanBeCutShort) {
    nav().setAnimationsEnabled(true);
    int settled = 0;
    QObject::connect(&nav(), &Nav::transitionsSettled, root.get(), [&] { ++settled; });
    nav().push("/a");
    EXPECT_TRUE(nav().isTransitioning());
    QWidget* a = root->findChild<QWidget*>("/a");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->isVisible());  // a picture of it slides in
    // The old page has to stay visible while the new one comes in, or there would be nothing
    // behind the moving picture.
    EXPECT_TRUE(root->findChild<QWidget*>("/main")->isVisible());
    auto* layer = root->findChild<platform::SurfaceLayer*>();
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->entering());
    // Jumps to the end state without waiting for the clock: the real page replaces its picture,
    // /main is hidden and the signal is sent once.
    nav().finishTransitions();
    EXPECT_FALSE(nav().isTransitioning());
    EXPECT_EQ(settled, 1);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(root->findChild<QWidget*>("/main")->isVisible());

    nav().pop();
    // The page below is back from the start of the closing, since the leaving picture uncovers it
    // as it goes.
    EXPECT_TRUE(root->findChild<QWidget*>("/main")->isVisible());
    nav().finishTransitions();
    settle();
    EXPECT_EQ(root->findChild<QWidget*>("/a"), nullptr);
}

TEST_F(NavOverlay, ADialogDrawsItsCustomTransitionOverAFadingBarrier) {
    nav().setAnimationsEnabled(true);
    QList<qreal> progress;
    QRect target;
    platform::DialogOptions options;
    options.barrierColor = QColor(0, 0, 0, 200);
    // The callback gets the dialog's final rectangle and the progress t, and works out the
    // position itself. At t = 0 the picture is drawn 40 pixels below its place, and at t = 1
    // exactly on it.
    options.transition = platform::Transition::custom(
        [&](QPainter& p, const QPixmap& picture, const QRect& where, qreal t) {
            progress << t;
            target = where;
            p.drawPixmap(where.translated(0, int((1 - t) * 40)), picture);
        },
        180);
    nav().showDialog([] { return new Sized("dialog", {200, 100}); }, options);
    auto* layer = root->findChild<platform::SurfaceLayer*>();
    ASSERT_TRUE(layer);
    // Grabbing paints the layer once, so the callback must have been called exactly once, with
    // progress 0.
    const QImage first = layer->grab().toImage();
    ASSERT_EQ(progress, QList<qreal>{0.0});
    EXPECT_EQ(target, QRect(140, 350, 200, 100));
    // The pixel at (5, 5) is outside the dialog, so it shows the barrier alone. Its alpha of 200
    // is reached gradually and must still be 0 in the first frame.
    EXPECT_EQ(qAlpha(first.pixel(5, 5)), 0);  // the barrier starts clear
    layer->finish();
    EXPECT_TRUE(root->findChild<QWidget*>("dialog")->isVisible());
    EXPECT_TRUE(topBarrier() != nullptr);
}

TEST_F(NavOverlay, ARouteClosesInItsOwnDuration) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    nav().setAnimationsEnabled(true);
    platform::DialogOptions options;
    // Opening takes 650 ms and closing 380 ms. With different lengths, a closing that used the
    // opening time by mistake would still be running when the test expects it to be over.
    options.transition = platform::Transition::fade(650).closingIn(380);
    EXPECT_EQ(options.transition.closingMs(), 380);
    EXPECT_EQ(platform::Transition::fade(200).closingMs(), 200);  // the same both ways unless told
    nav().showDialog([] { return new Sized("dialog", {200, 100}); }, options);
    auto* opening = root->findChild<platform::SurfaceLayer*>();
    ASSERT_TRUE(opening);
    // Frames come every 16 ms on the clock: the last one before 650 leaves it on its way.
    clock.advance(640);
    EXPECT_TRUE(nav().isTransitioning());
    EXPECT_GT(opening->progress(), 0.0);
    EXPECT_LT(opening->progress(), 1.0);
    // Frame 40 falls at 640 ms and frame 41 at 656 ms, the first one past 650, so the opening ends
    // there.
    clock.advance(16);
    EXPECT_FALSE(nav().isTransitioning());
    settle();
    nav().pop();
    platform::SurfaceLayer* closing = nullptr;
    // Picks the layer by its direction instead of taking the first one found, so a leftover
    // opening layer cannot be mistaken for it.
    for (auto* l : root->findChildren<platform::SurfaceLayer*>())
        if (!l->entering()) closing = l;
    ASSERT_TRUE(closing);
    // The same count for closing: frame 23 falls at 368 ms, still before 380, and frame 24 at 384
    // ms ends it.
    clock.advance(368);
    EXPECT_TRUE(nav().isTransitioning());
    EXPECT_GT(closing->progress(), 0.0);
    EXPECT_LT(closing->progress(), 1.0);
    clock.advance(16);
    EXPECT_FALSE(nav().isTransitioning());
    settle();
    EXPECT_EQ(root->findChild<QWidget*>("dialog"), nullptr);
}

// A transition runs on the platform clock along its curve, and reaches its end there.
TEST_F(NavOverlay, ATransitionFollowsItsCurveOnTheClock) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    nav().setAnimationsEnabled(true);
    platform::DialogOptions options;
    options.transition = platform::Transition::fade(320);
    // With a linear curve the progress equals the share of time passed, so 160 of 320 ms must give
    // 0.5. Both are multiples of the 16 ms frame, so a frame falls exactly there.
    options.transition.curve = QEasingCurve::Linear;
    nav().showDialog([] { return new Sized("dialog", {200, 100}); }, options);
    auto* layer = root->findChild<platform::SurfaceLayer*>();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->progress(), 0.0);
    clock.advance(160);
    EXPECT_NEAR(layer->progress(), 0.5, 1e-3);
    clock.advance(160);
    EXPECT_FALSE(nav().isTransitioning());
    EXPECT_TRUE(root->findChild<QWidget*>("dialog")->isVisible());
    // Going out it eases in, as it did before: a quarter of the way it is still nearly whole.
    nav().pop();
    platform::SurfaceLayer* closing = nullptr;
    for (auto* l : root->findChildren<platform::SurfaceLayer*>())
        if (!l->entering()) closing = l;
    ASSERT_TRUE(closing);
    clock.advance(80);
    // Closing runs from 1 down to 0 and eases in even though the opening curve was set to linear.
    // At 80 of 320 ms the cubic gives 0.25 cubed, about 0.016, so the progress is about 0.984.
    EXPECT_NEAR(closing->progress(), 1.0 - QEasingCurve(QEasingCurve::InCubic).valueForProgress(0.25), 1e-3);
    clock.advance(240);
    settle();
    EXPECT_EQ(root->findChild<QWidget*>("dialog"), nullptr);
}

// A snack bar slides in and out on the platform clock; with reduced motion it is in place at once.
TEST_F(NavOverlay, ASnackBarSlidesOnTheClockUnlessMotionIsReduced) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    root->show();
    settle();
    nav().setAnimationsEnabled(true);
    platform::SnackBar bar;
    bar.message = QStringLiteral("محفوظ");
    bar.durationMs = 4000;
    bar.animationMs = 250;
    nav().showSnackBar(bar);
    QWidget* shown = nav().currentSnackBar();
    ASSERT_TRUE(shown);
    // The y of the bar at rest. It is worked out from the bar's actual height, which depends on
    // the font.
    const int rest = root->height() - bar.margin - shown->height();
    EXPECT_GT(shown->y(), rest);  // below its place, coming up
    // The slide lasts 250 ms, and 256 is the first 16 ms frame past it.
    clock.advance(256);
    EXPECT_EQ(shown->y(), rest);
    // The 4000 ms count from the moment the bar is shown, so the 256 already spent sliding in are
    // part of them. The bar still exists after this step, because it has yet to slide out.
    clock.advance(4000 - 256);  // its time is up: it slides away
    EXPECT_TRUE(nav().currentSnackBar());
    clock.advance(256);
    settle();
    EXPECT_FALSE(nav().currentSnackBar());

    nav().setReduceMotion(true);
    nav().showSnackBar(bar);
    settle();
    shown = nav().currentSnackBar();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->y(), root->height() - bar.margin - shown->height());
    // Without motion there is no slide out to wait for, so the bar is gone as soon as its 4000 ms
    // are over.
    clock.advance(4000);
    settle();
    EXPECT_FALSE(nav().currentSnackBar());
}

TEST_F(NavOverlay, ReduceMotionShowsTheEndStateAtOnce) {
    nav().setAnimationsEnabled(true);
    nav().setReduceMotion(true);
    nav().push("/a");
    EXPECT_TRUE(root->findChild<QWidget*>("/a")->isVisible());
    // No layer may be created at all, even though animations are enabled: reduced motion wins over
    // that setting.
    EXPECT_EQ(root->findChild<platform::SurfaceLayer*>(), nullptr);
}

}  // namespace

TEST_F(NavOverlay, WhatLiesUnderADialogIsOutOfWhatAScreenReaderReadsUntilItCloses) {
    QWidget* page = root->findChild<QWidget*>("/main");
    ASSERT_TRUE(page);
    // Checked before the dialog opens, so that the change seen later is known to come from the
    // dialog.
    EXPECT_FALSE(platform::isHiddenFromSemantics(page));
    nav().showDialog([] { return new Sized("dialog", {200, 100}); });
    settle();
    QWidget* dialog = root->findChild<QWidget*>("dialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(platform::isHiddenFromSemantics(page));
    EXPECT_FALSE(platform::isHiddenFromSemantics(dialog));
    // Closing through the barrier must undo the hiding as well, or the page would stay silent to a
    // screen reader for good.
    QTest::mouseClick(topBarrier(), Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    EXPECT_FALSE(platform::isHiddenFromSemantics(page));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page)->text(QAccessible::Name), QStringLiteral("/main"));
}
