#include "platform/widgets/rebuild_box.h"

#include "platform/registry/rx.h"

#include <QVBoxLayout>

namespace platform {

RebuildBox::RebuildBox(Builder builder, QWidget* parent) : QWidget(parent), builder_(std::move(builder)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    effect_ = observe(this, [this] { rebuild(); });
}

void RebuildBox::rebuild() {
    QWidget* next = builder_ ? builder_() : nullptr;
    ++builds_;
    // Only the builder's reads make the box anew. What the new content reads while it is shown
    // (its show and resize events run here) is its own: tracked here, a value it sets once its
    // load ends would make it anew, and its load with it, without end.
    ReadTracker contentsOwn;
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = next;
    if (next) {
        next->setParent(this);
        layout()->addWidget(next);
        next->show();
    }
    emit rebuilt();
}

}  // namespace platform
