#include "platform/views/scrolling.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace platform {

IndexedList::IndexedList(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addStretch(1);
    setWidget(content_);
}

int IndexedList::count() const { return column_->count() - 1; }  // the stretch is last

QWidget* IndexedList::item(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return column_->itemAt(index)->widget();
}

void IndexedList::addItem(QWidget* row) { insertItem(count(), row); }
void IndexedList::insertItem(int index, QWidget* row) { column_->insertWidget(std::clamp(index, 0, count()), row); }

void IndexedList::clear() {
    while (count() > 0) {
        QLayoutItem* it = column_->takeAt(0);
        delete it->widget();
        delete it;
    }
}

void IndexedList::setSpacing(int px) { column_->setSpacing(px); }

int IndexedList::offsetFor(int index, Align align) const {
    QWidget* row = item(index);
    QScrollBar* bar = verticalScrollBar();
    if (!row) return bar->value();
    content_->layout()->activate();
    const int top = row->y(), bottom = row->y() + row->height(), v = viewport()->height(), now = bar->value();
    int to = now;
    switch (align) {
    case Align::start: to = top; break;
    case Align::center: to = top + row->height() / 2 - v / 2; break;
    case Align::end: to = bottom - v; break;
    case Align::nearest:
        if (top < now) to = top;
        else if (bottom > now + v) to = bottom - v;
        break;
    }
    return std::clamp(to, bar->minimum(), bar->maximum());
}

void IndexedList::scrollToIndex(int index, Align align, int durationMs) {
    const int to = offsetFor(index, align);
    QScrollBar* bar = verticalScrollBar();
    runner_.run(Tween{double(bar->value()), double(to), durationMs, Curves::easeInOutCubic},
                [bar](double v) { bar->setValue(int(std::lround(v))); });
}

int IndexedList::firstVisibleIndex() const {
    const int now = verticalScrollBar()->value();
    for (int i = 0; i < count(); ++i) {
        QWidget* row = item(i);
        if (row->y() + row->height() > now) return i;
    }
    return -1;
}

DraggableSheet::DraggableSheet(QWidget* content, double initial, double minFraction, double maxFraction,
                               QWidget* parent)
    : QWidget(parent), extent_(initial), min_(minFraction), max_(maxFraction) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (content) l->addWidget(content);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int DraggableSheet::available() const {
    if (available_ > 0) return available_;
    return parentWidget() ? parentWidget()->height() : 600;
}

void DraggableSheet::setAvailableHeight(int h) {
    available_ = h;
    updateGeometry();
}

QSize DraggableSheet::sizeHint() const { return {QWidget::sizeHint().width(), int(available() * extent_)}; }

void DraggableSheet::setExtent(double fraction) {
    const double e = std::clamp(fraction, min_, max_);
    if (e == extent_) return;
    extent_ = e;
    setFixedHeight(int(available() * extent_));
    updateGeometry();
    emit extentChanged(extent_);
}

void DraggableSheet::mousePressEvent(QMouseEvent* e) {
    dragging_ = true;
    startY_ = e->globalPosition().y();
    startExtent_ = extent_;
}

void DraggableSheet::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || available() <= 0) return;
    // Dragging up grows the sheet.
    setExtent(startExtent_ + (startY_ - e->globalPosition().y()) / available());
}

void DraggableSheet::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

}  // namespace platform
