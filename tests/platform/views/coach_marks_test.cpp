// The coach-mark overlay over real widgets offscreen: the cut-out follows its target, a click on it
// moves on while the shade keeps its clicks, a control gone at its turn ends the tour, the skip
// control and Escape skip, the highlight's move runs on the clock, and the keys stay inside a
// running tour.

#include "platform/time/clock.h"
#include "platform/views/coach_marks.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace {

using navtest::settle;

class CoachMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(600, 500);
        a = new QLabel(QStringLiteral("a"), &window);
        a->setGeometry(40, 40, 100, 40);
        b = new QLabel(QStringLiteral("b"), &window);
        b->setGeometry(300, 300, 120, 60);
        window.show();
        settle();
    }

    CoachMarkStep step(QString id, QWidget* target, CoachShape shape = CoachShape::roundedRect) {
        CoachMarkStep s;
        s.id = std::move(id);
        QPointer<QWidget> t(target);
        s.target = [t]() -> QWidget* { return t; };
        s.shape = shape;
        CoachContent c;
        c.align = CoachAlign::bottom;
        c.builder = [this](CoachMarkController& coach) -> QWidget* {
            auto* next = new QPushButton(QStringLiteral("next"));
            QObject::connect(next, &QPushButton::clicked, next, [&coach] { coach.next(); });
            ++built;
            return next;
        };
        s.contents = {c};
        return s;
    }

    QPointer<CoachMarkOverlay> start(QList<CoachMarkStep> steps, bool reduceMotion = true) {
        CoachMarkOptions o;
        o.reduceMotion = reduceMotion;
        o.onSkip = [this] { ++skips; };
        o.onFinish = [this] { ++finishes; };
        QPointer<CoachMarkOverlay> overlay = new CoachMarkOverlay(std::move(steps), o, &window);
        overlay->start();
        settle();
        return overlay;
    }

    VirtualClock clock;
    ScopedClock useClock{clock};
    QWidget window;
    QLabel* a = nullptr;
    QLabel* b = nullptr;
    int built = 0, skips = 0, finishes = 0;
};

TEST_F(CoachMarksTest, TheCutOutSitsOnItsTargetAndItsContentBelowIt) {
    QPointer<CoachMarkOverlay> o = start({step("a", a), step("b", b, CoachShape::circle)});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->geometry(), window.rect());
    EXPECT_EQ(o->currentId(), "a");
    EXPECT_EQ(o->highlight(), QRectF(40, 40, 100, 40));
    ASSERT_EQ(o->blocks().size(), 1);
    EXPECT_GT(o->blocks().first()->y(), 80);  // below the target and its padding
    // A click on the shade changes nothing; one on the cut-out moves on.
    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(500, 100));
    settle();
    EXPECT_EQ(o->currentId(), "a");
    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(90, 60));
    settle();
    EXPECT_EQ(o->currentId(), "b");
    EXPECT_EQ(o->currentShape(), CoachShape::circle);
    EXPECT_EQ(built, 2);
    // The content's own button moves on; after the last step the overlay goes.
    QTest::mouseClick(qobject_cast<QPushButton*>(o->blocks().first()), Qt::LeftButton);
    settle();
    EXPECT_FALSE(o);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(skips, 0);
}

TEST_F(CoachMarksTest, AControlGoneAtItsTurnEndsTheTour) {
    QPointer<CoachMarkOverlay> o = start({step("a", a), step("b", b)});
    b->hide();
    o->next();
    settle();
    EXPECT_FALSE(o);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(built, 1);
    // A first control missing shows nothing at all.
    a->hide();
    QPointer<CoachMarkOverlay> none = start({step("a", a)});
    EXPECT_FALSE(none);
    EXPECT_EQ(built, 1);
}

TEST_F(CoachMarksTest, TheSkipControlAndEscapeSkip) {
    QPointer<CoachMarkOverlay> o = start({step("a", a), step("b", b)});
    ASSERT_TRUE(o && o->skipButton()->isVisible());
    QTest::mouseClick(o->skipButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(o);
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(finishes, 0);
    o = start({step("a", a)});
    QTest::keyClick(o, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(o);
    EXPECT_EQ(skips, 2);
}

TEST_F(CoachMarksTest, TheHighlightMovesOnTheClockUnlessMotionIsReduced) {
    QPointer<CoachMarkOverlay> o = start({step("a", a), step("b", b)}, /*reduceMotion=*/false);
    clock.advance(CoachMarkOverlay::kMoveMs);
    settle();
    EXPECT_EQ(o->highlight(), QRectF(40, 40, 100, 40));
    o->next();
    settle();
    clock.advance(CoachMarkOverlay::kMoveMs / 2);
    settle();
    const QRectF mid = o->highlight();
    EXPECT_GT(mid.left(), 40);
    EXPECT_LT(mid.left(), 300);
    clock.advance(CoachMarkOverlay::kMoveMs);
    settle();
    EXPECT_EQ(o->highlight(), QRectF(300, 300, 120, 60));
    o->stop();
    settle();
    // Reduced: the end state at once.
    o = start({step("b", b)}, /*reduceMotion=*/true);
    EXPECT_EQ(o->highlight(), QRectF(300, 300, 120, 60));
}

TEST_F(CoachMarksTest, AStepOnAFixedRectangleNeedsNoControl) {
    CoachMarkStep area;
    area.id = QStringLiteral("area");
    area.area = [](QSize s) { return QRectF(s.width() / 2.0 - 90, s.height() * 0.42 - 45, 180, 90); };
    QPointer<CoachMarkOverlay> o = start({area});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->highlight(), QRectF(210, 165, 180, 90));
}

}  // namespace

namespace {

class CoachMarksKeysTest : public CoachMarksTest {};

TEST_F(CoachMarksKeysTest, TheKeysStayInsideTheTourAndEscapeIsItsOwn) {
    // Controls of the screen below that could take the keys, and a window-wide Escape shortcut.
    auto* below = new QPushButton(QStringLiteral("below"), &window);
    below->setGeometry(20, 440, 100, 30);
    below->show();
    int shortcutFired = 0;
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(escape, &QShortcut::activated, &window, [&] { ++shortcutFired; });
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    below->setFocus();
    settle();

    // Two buttons in the step's content; the second is its default.
    CoachMarkStep s = step("a", a);
    s.contents.first().builder = [](CoachMarkController&) -> QWidget* {
        auto* row = new QWidget;
        auto* later = new QPushButton(QStringLiteral("later"), row);
        later->setObjectName(QStringLiteral("later"));
        auto* next = new QPushButton(QStringLiteral("next"), row);
        next->setObjectName(QStringLiteral("next"));
        next->setProperty("coachDefault", true);
        next->move(100, 0);
        row->resize(200, 40);
        return row;
    };
    QPointer<CoachMarkOverlay> o = start({s, step("b", b)});
    ASSERT_TRUE(o);
    auto* next = o->findChild<QPushButton*>(QStringLiteral("next"));
    auto* later = o->findChild<QPushButton*>(QStringLiteral("later"));
    ASSERT_TRUE(next && later);
    EXPECT_EQ(QApplication::focusWidget(), next);

    // Focus taken away comes back; Tab and Shift+Tab go round the tour's own controls only.
    below->setFocus();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), next);
    QSet<QWidget*> reached;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
        EXPECT_TRUE(o->isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_TRUE(reached.contains(later));
    EXPECT_TRUE(reached.contains(o->skipButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(o->isAncestorOf(QApplication::focusWidget()));

    // Escape skips the tour, before the window's own Escape can take it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(shortcutFired, 0);
    EXPECT_FALSE(o);
}

TEST_F(CoachMarksKeysTest, ABlockThatChoosesNotToShowLeavesTheOthersInTheirPlaces) {
    CoachMarkStep s = step("a", a);
    CoachContent none;
    none.align = CoachAlign::custom;
    none.customRect = [](QSize, QRectF) { return QRect(0, 0, 10, 10); };
    none.builder = [](CoachMarkController&) -> QWidget* { return nullptr; };
    s.contents.prepend(none);
    QPointer<CoachMarkOverlay> o = start({s});
    ASSERT_TRUE(o);
    ASSERT_EQ(o->blocks().size(), 1);
    // The remaining block is placed by its own rule (below the target), not by the missing one's.
    EXPECT_GT(o->blocks().first()->y(), 80);
    EXPECT_NE(o->blocks().first()->geometry(), QRect(0, 0, 10, 10));
}

}  // namespace
