#include "app/presentation/roots/screens/search_details/capped_box.h"

#include <QHBoxLayout>

namespace app {

namespace {
constexpr int kChildStretch = 1000;
}  // namespace

CappedBox::CappedBox(QWidget* child, double maxWidth, int horizontal, int endInset, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), maxWidth_(maxWidth) {
    row_->setSpacing(0);
    row_->addStretch(1);
    row_->addStretch(1);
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
    // Between two stretches: the child takes the room up to its cap and stays centred.
    row_->insertWidget(1, child_, kChildStretch);
    child_->show();
}

void CappedBox::setMetrics(double maxWidth, int horizontal, int endInset) {
    maxWidth_ = maxWidth;
    // The page runs right to left: its end side is the left one.
    row_->setContentsMargins(horizontal + endInset, 0, horizontal, 0);
    if (child_) child_->setMaximumWidth(int(maxWidth_));
}

}  // namespace app
