/*
 * Wraps content in a draggable sheet, sizes it against the overlay's height and adds it to the
 * owner's column, which is made without margins when the owner has none.
 */
#include "app/infrastructure/widgets/draggable_sheet_body.h"

#include "platform/navigation/nav.h"
#include "platform/views/scrolling.h"

#include <QLayout>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr int kFallbackHeight = 700;
}  // namespace

platform::DraggableSheet* addDraggableSheetBody(QWidget* owner, QWidget* content, double initial, double minFraction,
                                                double maxFraction) {
    auto* column = qobject_cast<QVBoxLayout*>(owner->layout());
    if (!column) {
        column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
    }
    QWidget* root = platform::Nav::tryInstance() ? platform::Nav::instance().overlayContext() : nullptr;
    auto* sheet = new platform::DraggableSheet(content, initial, minFraction, maxFraction);
    // The available height is set before sizeHint() is read for the fixed height. Without a
    // navigator or overlay, kFallbackHeight stands in.
    sheet->setAvailableHeight(root ? root->height() : kFallbackHeight);
    sheet->setFixedHeight(sheet->sizeHint().height());
    // The sheet's surface follows, anchored to the bottom edge.
    sheet->followExtent(root);
    column->addWidget(sheet);
    return sheet;
}

}  // namespace app
