#include "platform/views/page_view.h"

#include "platform/time/clock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace platform {

PageView::PageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_AcceptTouchEvents); }

void PageView::addPage(QWidget* page) {
    page->setParent(this);
    pages_.append(page);
    page->show();
    place();
}

void PageView::setViewportFraction(double f) {
    fraction_ = std::clamp(f, 0.1, 1.0);
    place();
}

QRect PageView::pageRect(int i) const {
    const double w = width() * fraction_;
    const double inset = (width() - w) / 2;  // the current page is centred
    const double offset = (i - position_) * w;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x = rtl ? width() - inset - w - offset : inset + offset;
    return QRect(int(std::lround(x)), 0, int(std::lround(w)), height());
}

void PageView::place() {
    for (int i = 0; i < pages_.size(); ++i) pages_[i]->setGeometry(pageRect(i));
}

void PageView::setPosition(double p) {
    position_ = p;
    place();
}

void PageView::settleAt(int i) {
    if (i != current_) {
        current_ = i;
        emit pageChanged(i);
    }
}

void PageView::jumpToPage(int i) {
    if (pages_.isEmpty()) return;
    i = std::clamp(i, 0, count() - 1);
    runner_.stop();
    setPosition(i);
    settleAt(i);
}

void PageView::animateToPage(int i) {
    if (pages_.isEmpty()) return;
    i = std::clamp(i, 0, count() - 1);
    runner_.run(Tween{position_, double(i), animationMs_, Curves::easeOutCubic}, [this](double p) { setPosition(p); },
                [this, i] { settleAt(i); });
}

void PageView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

bool PageView::event(QEvent* e) {
    if (e->type() == QEvent::LayoutDirectionChange) place();
    return QWidget::event(e);
}

void PageView::mousePressEvent(QMouseEvent* e) {
    dragging_ = true;
    runner_.stop();
    dragStartX_ = e->position().x();
    dragStartPos_ = position_;
}

void PageView::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || width() == 0) return;
    const double dx = e->position().x() - dragStartX_;
    const double pages = dx / (width() * fraction_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    setPosition(std::clamp(dragStartPos_ + (rtl ? pages : -pages), 0.0, double(std::max(0, count() - 1))));
}

void PageView::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = false;
    // Past a fifth of a page the drag turns the page.
    const double moved = position_ - dragStartPos_;
    int target = int(std::lround(dragStartPos_));
    if (moved > 0.2) target = int(std::ceil(position_));
    else if (moved < -0.2) target = int(std::floor(position_));
    animateToPage(target);
}

PageIndicator::PageIndicator(QWidget* parent) : QWidget(parent) {}

void PageIndicator::setCount(int n) {
    count_ = n;
    updateGeometry();
    update();
}
void PageIndicator::setCurrent(int i) {
    current_ = i;
    update();
}
void PageIndicator::setColors(QColor active, QColor inactive) {
    active_ = active;
    inactive_ = inactive;
    update();
}

QSize PageIndicator::sizeHint() const { return {count_ * 14 + 12, 12}; }

void PageIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double dot = 8, wide = 20, gap = 6;
    double total = 0;
    for (int i = 0; i < count_; ++i) total += (i == current_ ? wide : dot) + (i ? gap : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = (width() - total) / 2;
    for (int k = 0; k < count_; ++k) {
        const int i = rtl ? count_ - 1 - k : k;
        const double w = i == current_ ? wide : dot;
        p.setBrush(i == current_ ? active_ : inactive_);
        p.drawRoundedRect(QRectF(x, (height() - dot) / 2, w, dot), dot / 2, dot / 2);
        x += w + gap;
    }
}

Carousel::Carousel(QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    pager_ = new PageView;
    indicator_ = new PageIndicator;
    l->addWidget(pager_, 1);
    l->addWidget(indicator_, 0, Qt::AlignHCenter);
    connect(pager_, &PageView::pageChanged, indicator_, &PageIndicator::setCurrent);
    connect(pager_, &PageView::pageChanged, this, [this] { scheduleNext(); });  // a manual turn restarts the wait
}

void Carousel::addPage(QWidget* page) {
    pager_->addPage(page);
    indicator_->setCount(pager_->count());
}

void Carousel::setAutoPlay(qint64 intervalMs) {
    interval_ = intervalMs;
    scheduleNext();
}

void Carousel::scheduleNext() {
    if (pending_) Clock::current().cancel(pending_);
    pending_ = 0;
    if (interval_ <= 0 || pager_->count() < 2) return;
    pending_ = Clock::current().singleShot(interval_, this, [this] {
        pending_ = 0;
        pager_->nextPage();
        scheduleNext();
    });
}

}  // namespace platform
