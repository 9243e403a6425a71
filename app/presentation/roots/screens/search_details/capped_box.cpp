#include "app/presentation/roots/screens/search_details/capped_box.h"

#include "app/infrastructure/widgets/capped_row.layout.h"

namespace app {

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
