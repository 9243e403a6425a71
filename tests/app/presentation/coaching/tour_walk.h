#pragma once
// Walks a tour over a real screen as a user does: the menu entry that starts it chosen with the
// mouse or the keyboard, each step's buttons clicked or pressed, and checks that a step's
// cut-out lies on its control and that no content block covers it.

#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/presentation/shared/coaching/flow_tutorial.h"
#include "tests/support/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tour_testing {

enum class By { mouse, keyboard };

inline const char* name(By by) { return by == By::mouse ? "mouse" : "keyboard"; }

// Runs queued calls and deferred deletions; turn advances the test's clock between rounds.
inline void settle(const std::function<void()>& turn = {}) {
    for (int i = 0; i < 6; ++i) {
        if (turn) turn();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Opens the bar's "more" menu and chooses the entry with that label; false when it is missing.
inline bool chooseMenuEntry(app::FloatingAppBar* bar, const QString& label, By by, const std::function<void()>& turn = {}) {
    if (!bar || !bar->moreButton()) return false;
    auto* more = qobject_cast<QAbstractButton*>(bar->moreButton());
    if (!more) return false;
    if (by == By::mouse) {
        QTest::mouseClick(more, Qt::LeftButton);
    } else {
        more->setFocus(Qt::TabFocusReason);
        QTest::keyClick(more, Qt::Key_Space);
    }
    settle(turn);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return false;
    QAction* wanted = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == label) wanted = a;
    if (!wanted) {
        menu->close();
        settle(turn);
        return false;
    }
    if (by == By::mouse) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(wanted).center());
    } else {
        for (int i = 0; i < menu->actions().size() + 1 && menu->activeAction() != wanted; ++i) QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() != wanted) return false;
        QTest::keyClick(menu, Qt::Key_Return);
    }
    settle(turn);
    return true;
}

// A button of the running step's content, by object name.
inline QPushButton* stepButton(const char* objectName) {
    auto* o = app::currentCoachOverlay();
    if (!o) return nullptr;
    for (QWidget* b : o->blocks())
        if (auto* found = b->findChild<QPushButton*>(QString::fromLatin1(objectName))) return found;
    return nullptr;
}

// Presses a step's button: a click, or the keyboard on the focused control (the step focuses its
// "next" button; Tab moves to "later").
inline bool pressStepButton(const char* objectName, By by, const std::function<void()>& turn = {}) {
    QPushButton* b = stepButton(objectName);
    if (!b) return false;
    if (by == By::mouse) {
        QTest::mouseClick(b, Qt::LeftButton);
    } else {
        for (int i = 0; i < 6 && QApplication::focusWidget() && QApplication::focusWidget() != b; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() != b) {
            ADD_FAILURE() << "the keyboard cannot reach " << objectName << "; focus on "
                          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"))
                          << "; active window "
                          << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none") << " "
                          << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : std::string());
            return false;
        }
        QTest::keyClick(b, Qt::Key_Return);
    }
    settle(turn);
    return true;
}

// The confirmation of a tour seen before, answered by click or by Tab and Space.
inline bool answerSeenDialog(QWidget* window, bool yes, By by, const std::function<void()>& turn = {}) {
    auto* b = window->findChild<QPushButton*>(yes ? QStringLiteral("confirm.yes") : QStringLiteral("confirm.no"));
    if (!b || !b->isVisible()) return false;
    if (by == By::mouse) {
        QTest::mouseClick(b, Qt::LeftButton);
    } else {
        for (int i = 0; i < 8 && QApplication::focusWidget() != b; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        if (QApplication::focusWidget() != b)
            ADD_FAILURE() << "the keyboard cannot reach the dialog's button; focus on "
                          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
        if (QApplication::focusWidget() != b) return false;
        QTest::keyClick(b, Qt::Key_Space);
    }
    settle(turn);
    return true;
}

// The running step's cut-out is on its control (when it has one), inside the window, and no
// content block overlaps it; every label of the content has the height its text needs.
inline void expectStepLooksRight(const QWidget* control, const QString& tag) {
    auto* o = app::currentCoachOverlay();
    ASSERT_TRUE(o) << tag.toStdString();
    const QRectF cut = o->targetRect();
    if (control) {
        const QPoint at = o->mapFrom(o->window(), control->mapTo(control->window(), QPoint(0, 0)));
        EXPECT_EQ(cut, QRectF(QRect(at, control->size()))) << tag.toStdString();
    }
    EXPECT_TRUE(QRectF(o->rect()).contains(cut)) << tag.toStdString() << " cut-out off screen";
    for (QWidget* b : o->blocks()) {
        const QRectF block(b->geometry());
        const QRectF overlap = block.intersected(cut);
        EXPECT_TRUE(overlap.width() < 1 || overlap.height() < 1) << tag.toStdString() << " a block covers the control";
        for (QLabel* l : b->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->text().isEmpty() || !l->wordWrap()) continue;
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << tag.toStdString() << " clipped: " << l->text().toStdString();
        }
    }
}

inline void shoot(QWidget* window, const QString& fileName) {
    EXPECT_TRUE(testing_support::saveShot(window->grab(), fileName)) << fileName.toStdString();
}

}  // namespace tour_testing
