#include "app/infrastructure/layout/scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QScroller>

namespace app {

const QSet<PointerKind>& AppScrollBehavior::pointerDragDevices() {
    static const QSet<PointerKind> kinds = {PointerKind::touch, PointerKind::stylus, PointerKind::invertedStylus,
                                            PointerKind::trackpad, PointerKind::unknown};
    return kinds;
}

void AppScrollBehavior::apply(QAbstractScrollArea* area) {
    if (!area) return;
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
}

void MouseDragScrollConfiguration::apply(QAbstractScrollArea* area) {
    if (!area || mouseDrags(area)) return;
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    area->setProperty("tavrelMouseDrag", true);
}

bool MouseDragScrollConfiguration::mouseDrags(const QAbstractScrollArea* area) {
    return area && area->property("tavrelMouseDrag").toBool();
}

}  // namespace app
