#pragma once
// The app's scroll behaviour: touch, pen and trackpad drag a scroll view; the mouse does not,
// except in paged views that opt in (MouseDragScrollConfiguration).

#include <QSet>

class QAbstractScrollArea;
class QWidget;

namespace app {

enum class PointerKind { mouse, touch, stylus, invertedStylus, trackpad, unknown };

struct AppScrollBehavior {
    // Every pointer kind except the mouse.
    static const QSet<PointerKind>& pointerDragDevices();
    static const QSet<PointerKind>& dragDevicesFor(const QWidget*) { return pointerDragDevices(); }
    static bool dragsWith(PointerKind kind) { return pointerDragDevices().contains(kind); }
    // Lets touch drag the scroll area (kinetic scrolling through QScroller).
    static void apply(QAbstractScrollArea* area);
};

struct MouseDragScrollConfiguration {
    // Adds the mouse to the drag devices of this scroll area (once).
    static void apply(QAbstractScrollArea* area);
    static bool mouseDrags(const QAbstractScrollArea* area);
};

}  // namespace app
