#pragma once
// The body of a root-page sheet presented as a bottom sheet: a draggable sheet between two
// fractions of the window's height whose surface stays anchored to the bottom edge while it is
// dragged.

#include <QWidget>

namespace platform {
class DraggableSheet;
}

namespace app {

// Puts content into a draggable sheet inside owner's own layout (owner is the sheet's widget).
platform::DraggableSheet* addDraggableSheetBody(QWidget* owner, QWidget* content, double initial, double minFraction,
                                                double maxFraction);

}  // namespace app
