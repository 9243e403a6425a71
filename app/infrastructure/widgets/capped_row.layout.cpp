/*
 * Sizes and places one owned child item. heightForWidth and setGeometry both take off the margins
 * and go through childWidth, which keeps the height asked and the width given in step.
 */
#include "app/infrastructure/widgets/capped_row.layout.h"

#include <algorithm>
#include <utility>

namespace app {

CappedRow::CappedRow(QWidget* parent) : QLayout(parent) { setSpacing(0); }

CappedRow::~CappedRow() { delete item_; }

void CappedRow::addItem(QLayoutItem* item) {
    // The layout owns its item, so the old one is deleted here; takeAt clears item_ to hand
    // ownership to the caller.
    delete item_;
    item_ = item;
}

QLayoutItem* CappedRow::takeAt(int i) { return i == 0 ? std::exchange(item_, nullptr) : nullptr; }

Qt::Orientations CappedRow::expandingDirections() const {
    return Qt::Horizontal | (item_ ? item_->expandingDirections() : Qt::Orientations());
}

int CappedRow::heightForWidth(int w) const {
    const QMargins m = contentsMargins();
    return item_->heightForWidth(childWidth(w - m.left() - m.right())) + m.top() + m.bottom();
}

QSize CappedRow::sizeHint() const { return withMargins(item_ ? item_->sizeHint() : QSize(0, 0)); }

QSize CappedRow::minimumSize() const { return withMargins(item_ ? item_->minimumSize() : QSize(0, 0)); }

QSize CappedRow::maximumSize() const {
    const QSize child = item_ ? item_->maximumSize() : QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX);
    const QMargins m = contentsMargins();
    // Unlimited width lets the layout take the whole room and cap the child inside it.
    return {QLAYOUTSIZE_MAX, std::min(QLAYOUTSIZE_MAX, child.height() + m.top() + m.bottom())};
}

void CappedRow::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    if (!item_) return;
    const QRect room = r.marginsRemoved(contentsMargins());
    const int w = childWidth(room.width());
    item_->setGeometry(QRect(room.left() + (room.width() - w) / 2, room.top(), w, room.height()));
}

// The child's minimum wins over the room: with limits 120 to 400, a room of 500 gives 400 and a
// room of 100 gives 120.
int CappedRow::childWidth(int room) const {
    if (!item_) return std::max(0, room);
    return std::max(item_->minimumSize().width(), std::min(room, item_->maximumSize().width()));
}

QSize CappedRow::withMargins(QSize s) const {
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

}  // namespace app
