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

// A left-button drag anywhere over the area, its rows and controls included, scrolls it. A press
// and release without a drag still reach the control under them; once a mostly vertical drag
// starts, that control gets its release away from itself (so it does not act) and the drag
// scrolls. A control that drags itself (a slider, or one marked with keepOwnDrag) keeps its drag.
struct MouseDragScroll {
    static constexpr double kSlop = 8;  // pixels before a press becomes a drag
    // Once per area; the scrolling stops with the area.
    static void apply(QAbstractScrollArea* area);
    static bool applied(const QAbstractScrollArea* area);
    static void keepOwnDrag(QWidget* control);
};

}  // namespace app
