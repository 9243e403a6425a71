#include "app/presentation/roots/screens/search_details/capped_box.h"

#include <QLayout>
#include <QWidgetItem>

#include <algorithm>
#include <utility>

namespace app {

namespace {

// The child centred in the room inside the margins, as wide as the room up to its cap. Its height
// is asked at the very width it is then given: a row of stretches around it would ask it at a
// width a pixel or two narrower, and a verse stream would lay all its cards out once more there.
class CappedRow : public QLayout {
public:
    explicit CappedRow(QWidget* parent) : QLayout(parent) { setSpacing(0); }
    ~CappedRow() override { delete item_; }

    void addItem(QLayoutItem* item) override {
        delete item_;
        item_ = item;
    }
    int count() const override { return item_ ? 1 : 0; }
    QLayoutItem* itemAt(int i) const override { return i == 0 ? item_ : nullptr; }
    QLayoutItem* takeAt(int i) override { return i == 0 ? std::exchange(item_, nullptr) : nullptr; }
    Qt::Orientations expandingDirections() const override {
        return Qt::Horizontal | (item_ ? item_->expandingDirections() : Qt::Orientations());
    }
    bool hasHeightForWidth() const override { return item_ && item_->hasHeightForWidth(); }
    int heightForWidth(int w) const override {
        const QMargins m = contentsMargins();
        return item_->heightForWidth(childWidth(w - m.left() - m.right())) + m.top() + m.bottom();
    }
    int minimumHeightForWidth(int w) const override { return heightForWidth(w); }
    QSize sizeHint() const override { return withMargins(item_ ? item_->sizeHint() : QSize(0, 0)); }
    QSize minimumSize() const override { return withMargins(item_ ? item_->minimumSize() : QSize(0, 0)); }
    QSize maximumSize() const override {
        const QSize child = item_ ? item_->maximumSize() : QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX);
        const QMargins m = contentsMargins();
        return {QLAYOUTSIZE_MAX, std::min(QLAYOUTSIZE_MAX, child.height() + m.top() + m.bottom())};
    }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        if (!item_) return;
        const QRect room = r.marginsRemoved(contentsMargins());
        const int w = childWidth(room.width());
        item_->setGeometry(QRect(room.left() + (room.width() - w) / 2, room.top(), w, room.height()));
    }

private:
    int childWidth(int room) const {
        if (!item_) return std::max(0, room);
        return std::max(item_->minimumSize().width(), std::min(room, item_->maximumSize().width()));
    }
    QSize withMargins(QSize s) const {
        const QMargins m = contentsMargins();
        return s + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    QLayoutItem* item_ = nullptr;
};

}  // namespace

CappedBox::CappedBox(QWidget* child, double maxWidth, int horizontal, int endInset, QWidget* parent)
    : QWidget(parent), row_(new CappedRow(this)), maxWidth_(maxWidth) {
    setMetrics(maxWidth, horizontal, endInset);
    setChild(child);
}

void CappedBox::setChild(QWidget* child) {
    if (child_ == child) return;
    if (child_) row_->removeWidget(child_);
    child_ = child;
    if (!child_) return;
    child_->setMaximumWidth(int(maxWidth_));
    // Expanding, so that the centred child takes the whole room up to its cap.
    QSizePolicy policy = child_->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    child_->setSizePolicy(policy);
    row_->addWidget(child_);
    child_->show();
}

void CappedBox::setMetrics(double maxWidth, int horizontal, int endInset) {
    maxWidth_ = maxWidth;
    // The page runs right to left: its end side is the left one.
    row_->setContentsMargins(horizontal + endInset, 0, horizontal, 0);
    if (child_) child_->setMaximumWidth(int(maxWidth_));
    row_->invalidate();
}

}  // namespace app
