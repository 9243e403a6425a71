#pragma once
// Shared set-up of the infrastructure tests: the data folder of the build, a clean theme, and a
// count of a widget's repaints.

#include "app/infrastructure/theme/app_theme.h"

#include "tests/support/event_loop.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>
#include "test_dirs.h"

namespace app::test {

inline void useBuildDataDir() { qputenv("TAVREL_DATA_DIR", testdirs::data().toUtf8()); }

// Puts the app-wide theme state back to its defaults.
inline void resetTheme() {
    auto& t = AppTheme::instance();
    t.transitionMs = 0;
    t.mode = ThemeMode::system;
    t.platformDark = false;
    t.removeTransparency = false;
    t.reduceMotion = false;
    t.transitionMs = 0;
    t.mode = ThemeMode::system;  // applied at once
}

// Counts the paint events of the widgets it is installed on.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Moves the pointer from the window's corner onto `w` and away again: `w` must repaint each
// time, look otherwise while hovered, and look as before once the pointer left.
inline void expectRepaintsAsThePointerComesAndGoes(QWidget* window, QWidget* w) {
    QTest::mouseMove(window, {4, 4});
    testing_support::settleEvents(3);
    const QImage bare = w->grab().toImage();
    PaintCounter paints;
    w->installEventFilter(&paints);

    QTest::mouseMove(w, w->rect().center());
    testing_support::settleEvents(3);
    ASSERT_TRUE(w->underMouse());
    EXPECT_GT(paints.count, 0) << "the pointer came and the widget kept its old look";
    EXPECT_NE(w->grab().toImage(), bare);

    paints.count = 0;
    QTest::mouseMove(window, {4, 4});
    testing_support::settleEvents(3);
    ASSERT_FALSE(w->underMouse());
    EXPECT_GT(paints.count, 0) << "the pointer left and the widget kept its hovered look";
    EXPECT_EQ(w->grab().toImage(), bare);
    w->removeEventFilter(&paints);
}

}  // namespace app::test
