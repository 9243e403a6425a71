/*
 * Breaks its items into rows as wide as the area allows and stacks the rows downwards. The layout
 * owns the items until takeAt() hands one out, and the destructor deletes the rest. arrange() does
 * both the measuring and the placing, so a height it returns matches the rows it would place at
 * that width.
 */
#include "app/infrastructure/widgets/flow.layout.h"

#include <QWidget>

#include <algorithm>

namespace app {

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing, Qt::Alignment rowAlignment)
    : QLayout(parent), h_(hSpacing), v_(vSpacing), rowAlignment_(rowAlignment) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

// The largest single item sets the minimum, since any narrower width can be met by wrapping.
QSize FlowLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem* item : items_) s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int w = 0, h = 0;
    for (QLayoutItem* item : items_) {
        w += item->sizeHint().width() + h_;
        h = std::max(h, item->sizeHint().height());
    }
    // The preferred size is one unbroken row. The loop adds a gap after every item, so the last
    // one is taken off, and an empty layout stays at 0.
    return {std::max(0, w - h_), h};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Returns the height needed for the rect's width, margins included; items are moved only when
// apply is true.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    // Rows first, then each row placed from the reading start, optionally centred.
    struct Row {
        QList<QLayoutItem*> items;
        int width = 0, height = 0;
    };
    QList<Row> rows(1);
    for (QLayoutItem* item : items_) {
        // Empty items, such as those of hidden widgets, take neither room nor a gap.
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        Row& row = rows.last();
        const int needed = row.items.isEmpty() ? s.width() : row.width + h_ + s.width();
        // With an area of 100 and gaps of 8, widths 40, 40 and 30 need 40, 88 and 126, so the
        // third starts a new row. The first item of a row is taken even when it is too wide, and
        // is narrowed when placed.
        if (!row.items.isEmpty() && needed > area.width()) {
            rows.append(Row{});
            rows.last().items << item;
            rows.last().width = s.width();
            rows.last().height = s.height();
            continue;
        }
        row.items << item;
        row.width = needed;
        row.height = std::max(row.height, s.height());
    }
    int y = area.top();
    for (const Row& row : rows) {
        if (row.items.isEmpty()) continue;
        int x = 0;
        if (rowAlignment_ & Qt::AlignHCenter) x = std::max(0, (area.width() - row.width) / 2);
        for (QLayoutItem* item : row.items) {
            const QSize s = item->sizeHint();
            const int w = std::min(s.width(), area.width());
            if (apply) {
                // QRect::right() is the last column inside the area, hence the + 1. From the
                // right, an item 40 wide at x 0 in an area from 0 to 100 starts at 60.
                const int left = rtl ? area.right() + 1 - x - w : area.left() + x;
                item->setGeometry(QRect(left, y + (row.height - s.height()) / 2, w, s.height()));
            }
            x += w + h_;
        }
        y += row.height + v_;
    }
    // Takes off the gap added after the last row; with no rows the content height is held at 0
    // instead of going negative.
    return std::max(0, y - v_ - area.top()) + m.top() + m.bottom();
}

}  // namespace app
