#pragma once
// Input as a user gives it: a press, the event loop running (timers fire, focus moves, animations
// step), then the release, each sent through the widget's window as the window system does, so
// that whatever lies on top of the point gets it. A click sent as one event pair cannot see a
// control that drops its press when the focus moves meanwhile.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testing_support {

// Pause between press and release of a click, and between the steps of a drag.
inline constexpr int kClickPauseMs = 90;
inline constexpr int kDragStepMs = 16;

namespace detail {
inline QWindow* windowOf(QWidget* widget) {
    QWidget* top = widget->window();
    if (!top->isVisible()) top->show();
    QWindow* window = top->windowHandle();
    if (window && !window->isExposed()) (void)QTest::qWaitForWindowExposed(window);
    return window;
}
inline QPoint inWindow(QWidget* widget, QPoint pos) {
    return widget->mapTo(widget->window(), pos.isNull() ? widget->rect().center() : pos);
}
// A widget just added to a shown layout is shown and placed a few turns of the loop later; a
// user aims only at what is on screen. Turns the loop (a second at most) until the widget is
// visible and is what lies under the point, then gives the point. Past the second the point is
// given anyway, for a test that presses on purpose where something covers the widget.
inline QPoint aimAt(QWidget* widget, QPoint pos) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPoint at = inWindow(widget, pos);
        QWidget* under = widget->window()->childAt(at);
        if (!under) under = widget->window();
        const bool onTop = under == widget || widget->isAncestorOf(under);
        if ((widget->isVisible() && onTop) || waited.elapsed() > 1000) return at;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
}  // namespace detail

// Presses at pos (the widget's centre when null), lets the event loop run for pauseMs, releases.
inline void userClick(QWidget* widget, QPoint pos = {}, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = {}, int pauseMs = kClickPauseMs) {
    QWindow* window = detail::windowOf(widget);
    const QPoint at = detail::aimAt(widget, pos);
    QTest::mouseMove(window, at);
    QTest::mousePress(window, button, modifiers, at);
    QTest::qWait(pauseMs);
    QTest::mouseRelease(window, button, modifiers, at);
    QApplication::processEvents();
}

// Presses at from, moves to to in steps with the event loop running between them, releases.
inline void userDrag(QWidget* widget, QPoint from, QPoint to, int steps = 8, Qt::MouseButton button = Qt::LeftButton,
                     int stepMs = kDragStepMs) {
    QWindow* window = detail::windowOf(widget);
    const QPoint a = detail::inWindow(widget, from);
    const QPoint b = detail::inWindow(widget, to);
    QTest::mouseMove(window, a);
    QTest::mousePress(window, button, {}, a);
    QTest::qWait(stepMs);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = a + (b - a) * i / steps;
        // QTest's window move carries no buttons; a move with the button held is what a drag is.
        QMouseEvent move(QEvent::MouseMove, p, window->mapToGlobal(p), Qt::NoButton, button, {});
        QApplication::sendEvent(window, &move);
        QTest::qWait(stepMs);
    }
    QTest::mouseRelease(window, button, {}, b);
    QApplication::processEvents();
}

// The three steps of a press held by hand, for a test that looks between them: the press (the
// event loop then runs), a move with the button held (the loop runs a frame), the release.
inline void userPress(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* window = detail::windowOf(widget);
    const QPoint at = detail::aimAt(widget, pos);
    QTest::mouseMove(window, at);
    QTest::mousePress(window, button, {}, at);
    QTest::qWait(kDragStepMs);
}
inline void userMoveHeld(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* window = detail::windowOf(widget);
    const QPoint at = detail::inWindow(widget, pos);
    QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, button, {});
    QApplication::sendEvent(window, &move);
    QTest::qWait(kDragStepMs);
}
inline void userRelease(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* window = detail::windowOf(widget);
    QTest::mouseRelease(window, button, {}, detail::inWindow(widget, pos));
    QApplication::processEvents();
}

// Presses at the first point, drags through each of the others in turn (stepsPerLeg moves a
// leg, the event loop running between them) and releases at the last.
inline void userTrace(QWidget* widget, const QList<QPoint>& points, int stepsPerLeg = 4, Qt::MouseButton button = Qt::LeftButton) {
    if (points.isEmpty()) return;
    userPress(widget, points.first(), button);
    for (qsizetype k = 1; k < points.size(); ++k)
        for (int i = 1; i <= stepsPerLeg; ++i)
            userMoveHeld(widget, points.at(k - 1) + (points.at(k) - points.at(k - 1)) * i / stepsPerLeg, button);
    userRelease(widget, points.last(), button);
}

// A key pressed and released on the focused window, with the event loop running between, as
// a keyboard types it. Without a scan code it goes the window system's way (shortcuts included);
// with one (the key's place, an X11 key code, which chords go by) it goes to the focused widget
// with that code, as an Arabic layout's key does: event filters see it, QShortcut does not.
inline void userKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {},
                    quint32 nativeScanCode = 0, quint32 nativeVirtualKey = 0) {
    QWindow* window = detail::windowOf(widget);
    if (nativeScanCode == 0) {
        QTest::keyPress(window, key, modifiers);
        QTest::qWait(30);
        QTest::keyRelease(window, key, modifiers);
        QApplication::processEvents();
        return;
    }
    auto focused = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : widget->window(); };
    QKeyEvent overrideEvent(QEvent::ShortcutOverride, key, modifiers, nativeScanCode, nativeVirtualKey, 0, text);
    QApplication::sendEvent(focused(), &overrideEvent);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, nativeScanCode, nativeVirtualKey, 0, text);
    QApplication::sendEvent(focused(), &press);
    QTest::qWait(30);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, nativeScanCode, nativeVirtualKey, 0, text);
    QApplication::sendEvent(focused(), &release);
    QApplication::processEvents();
}

}  // namespace testing_support
