#include "platform/views/page_view.h"

#include "platform/time/clock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace platform {

namespace {

// Movement before a drag decides its axis, as the platform's touch slop.
constexpr double kDragSlop = 8;
// How long the pages stand still before pages are made ahead.
constexpr qint64 kRestMs = 100;

}  // namespace

int pageStepForKey(int key, Qt::LayoutDirection direction) {
    const int forward = direction == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right;
    const int back = direction == Qt::RightToLeft ? Qt::Key_Right : Qt::Key_Left;
    if (key == forward || key == Qt::Key_PageDown) return 1;
    if (key == back || key == Qt::Key_PageUp) return -1;
    return 0;
}

PageView::PageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_AcceptTouchEvents); }

void PageView::addPage(QWidget* page) {
    page->setParent(this);
    pages_.append(page);
    page->show();
    place();
}

void PageView::setItemBuilder(int count, std::function<QWidget*(int)> build, int initial) {
    for (auto& [i, w] : built_) delete w;
    built_.clear();
    hiddenAhead_ = -1;
    builder_ = std::move(build);
    builderCount_ = std::max(0, count);
    current_ = std::clamp(initial, 0, std::max(0, builderCount_ - 1));
    position_ = current_;
    place();
}

void PageView::setPrebuild(int reach, std::function<bool(QWidget*)> step) {
    prebuild_ = std::max(0, reach);
    prepareStep_ = std::move(step);
    scheduleIdle();
}

QWidget* PageView::page(int i) const {
    if (!builder_) return pages_.value(i);
    auto it = built_.find(i);
    return it == built_.end() ? nullptr : it->second;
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

// The visible page and one on each side are built; the rest are let go (pages made ahead go
// later, while the pager rests, unless they are far).
void PageView::syncBuilt() {
    if (!builder_) return;
    const int lo = std::max(0, int(std::floor(position_)) - 1);
    const int hi = std::min(builderCount_ - 1, int(std::ceil(position_)) + 1);
    for (auto it = built_.begin(); it != built_.end();) {
        if (it->first < lo - prebuild_ || it->first > hi + prebuild_) {
            if (it->first == hiddenAhead_) hiddenAhead_ = -1;
            delete it->second;
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    // A page made ahead that comes into view is shown at once.
    if (hiddenAhead_ >= lo && hiddenAhead_ <= hi) showAhead();
    for (int i = lo; i <= hi; ++i)
        if (!built_.count(i)) build(i);
    scheduleIdle();
}

QWidget* PageView::build(int i) {
    QWidget* w = builder_(i);
    if (!w) return nullptr;
    w->setParent(this);
    w->setGeometry(pageRect(i));
    w->show();
    built_[i] = w;
    return w;
}

void PageView::showAhead() {
    const int i = hiddenAhead_;
    hiddenAhead_ = -1;
    aheadReady_ = false;
    const auto it = built_.find(i);
    if (it == built_.end()) return;
    it->second->show();
    emit pageBuilt(i);
}

void PageView::scheduleIdle() {
    if (!builder_ || prebuild_ <= 0 || idle_ || scrolling_) return;
    // Once the pages have stood still a moment (a turn's last frames and what the pages do when
    // they arrive come first), then two frames apart, each step in a frame of its own.
    const qint64 wait = Clock::current().elapsedMs() - restingSinceMs_ < kRestMs ? kRestMs : 2 * Ticker::kFrameMs;
    idle_ = Clock::current().singleShot(wait, this, [this] {
        idle_ = 0;
        idleStep();
    });
}

// One piece of work while at rest: a page out of reach goes first, then the nearest one missing
// is made, the next page before the previous one.
void PageView::idleStep() {
    if (!builder_ || scrolling_) return;
    const int lo = std::max(0, current_ - prebuild_), hi = std::min(builderCount_ - 1, current_ + prebuild_);
    for (auto it = built_.begin(); it != built_.end(); ++it) {
        if (it->first >= lo && it->first <= hi) continue;
        if (it->first == hiddenAhead_) hiddenAhead_ = -1;
        delete it->second;
        built_.erase(it);
        scheduleIdle();
        return;
    }
    // The page made in an earlier step is prepared further, or shown once it is ready.
    if (hiddenAhead_ >= 0) {
        const auto it = built_.find(hiddenAhead_);
        if (!aheadReady_ && it != built_.end() && prepareStep_) aheadReady_ = prepareStep_(it->second);
        else showAhead();
        scheduleIdle();
        return;
    }
    for (int d = 1; d <= prebuild_; ++d) {
        for (const int i : {current_ + d, current_ - d}) {
            if (i < lo || i > hi || built_.count(i)) continue;
            if (QWidget* w = builder_(i)) {
                w->setParent(this);
                w->setGeometry(pageRect(i));
                built_[i] = w;
                hiddenAhead_ = i;
                aheadReady_ = !prepareStep_ || prepareStep_(w);
            }
            scheduleIdle();
            return;
        }
    }
}

void PageView::setNeighbourShrink(double share) {
    shrink_ = std::clamp(share, 0.0, 0.9);
    place();
}

double PageView::pageScale(int i) const { return 1.0 - shrink_ * std::min(1.0, std::abs(i - position_)); }

void PageView::place() {
    syncBuilt();
    // A shrunk page keeps its centre, so neighbours stay evenly spaced around the centred one.
    auto placed = [this](int i) {
        const QRect r = pageRect(i);
        const double s = pageScale(i);
        if (s >= 1) return r;
        const QSizeF size(r.width() * s, r.height() * s);
        return QRectF(QPointF(r.center()) - QPointF(size.width() / 2, size.height() / 2), size).toRect();
    };
    for (int i = 0; i < pages_.size(); ++i) pages_[i]->setGeometry(placed(i));
    for (auto& [i, w] : built_) w->setGeometry(placed(i));
}

void PageView::beginScroll(bool byDrag) {
    if (idle_) Clock::current().cancel(idle_);
    idle_ = 0;
    if (scrolling_ && scrollByDrag_ == byDrag) return;
    if (scrolling_) emit scrollEnded();
    scrolling_ = true;
    scrollByDrag_ = byDrag;
    emit scrollStarted(byDrag);
}

void PageView::endScroll() {
    if (!scrolling_) return;
    scrolling_ = false;
    scrollByDrag_ = false;
    restingSinceMs_ = Clock::current().elapsedMs();
    emit scrollEnded();
    scheduleIdle();
}

void PageView::setPosition(double p, bool byDrag) {
    const double delta = (p - position_) * width() * fraction_;
    position_ = p;
    place();
    if (delta != 0 && scrolling_) emit scrollUpdated(delta, byDrag);
}

void PageView::settleAt(int i) {
    if (i != current_) {
        current_ = i;
        emit pageChanged(i);
    }
}

void PageView::jumpToPage(int i) {
    if (count() == 0) return;
    i = std::clamp(i, 0, count() - 1);
    runner_.stop();
    if (double(i) != position_) {
        beginScroll(false);
        setPosition(i);
    }
    settleAt(i);
    endScroll();
}

void PageView::animateToPage(int i) {
    if (count() == 0) return;
    i = std::clamp(i, 0, count() - 1);
    if (double(i) == position_ && !runner_.isRunning()) {
        settleAt(i);
        endScroll();
        return;
    }
    beginScroll(false);
    runner_.run(Tween{position_, double(i), animationMs_, Curves::easeOutCubic}, [this](double p) { setPosition(p); },
                [this, i] {
                    settleAt(i);
                    endScroll();
                });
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
    pressed_ = true;
    dragging_ = false;
    axis_ = Axis::undecided;
    dragStartX_ = e->position().x();
    dragStartY_ = lastY_ = e->position().y();
    lastMoveMs_ = Clock::current().elapsedMs();
    velocityY_ = 0;
    if (runner_.isRunning()) {
        // Holding a moving pager stops it where it is.
        runner_.stop();
        endScroll();
    }
    dragStartPos_ = position_;
}

void PageView::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_ || width() == 0) return;
    const double dx = e->position().x() - dragStartX_;
    const double dy = e->position().y() - dragStartY_;
    if (axis_ == Axis::undecided) {
        if (std::hypot(dx, dy) < kDragSlop) return;
        axis_ = std::abs(dy) > std::abs(dx) ? Axis::vertical : Axis::horizontal;
        if (axis_ == Axis::vertical) {
            emit verticalDragStarted();
        } else {
            dragging_ = true;
            beginScroll(true);
        }
    }
    if (axis_ == Axis::vertical) {
        const qint64 now = Clock::current().elapsedMs();
        const double step = e->position().y() - lastY_;
        const double dt = std::max<qint64>(1, now - lastMoveMs_) / 1000.0;
        velocityY_ = step / dt;
        lastY_ = e->position().y();
        lastMoveMs_ = now;
        if (step != 0) emit verticalDragUpdated(step);
        return;
    }
    const double pages = dx / (width() * fraction_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    setPosition(std::clamp(dragStartPos_ + (rtl ? pages : -pages), 0.0, double(std::max(0, count() - 1))), true);
}

void PageView::mouseReleaseEvent(QMouseEvent*) {
    if (!pressed_) return;
    pressed_ = false;
    if (axis_ == Axis::vertical) {
        // A pause before letting go leaves no speed.
        const double v = Clock::current().elapsedMs() - lastMoveMs_ > 100 ? 0 : velocityY_;
        axis_ = Axis::undecided;
        emit verticalDragEnded(v);
        return;
    }
    axis_ = Axis::undecided;
    if (!dragging_) {
        // A press that stopped a moving pager (a tap while it turned) lets it settle on the
        // nearest page: left between two, it would show neither page it says it shows.
        if (position_ != std::round(position_)) animateToPage(int(std::lround(position_)));
        return;
    }
    dragging_ = false;
    // Past a fifth of a page the drag turns the page.
    const double moved = position_ - dragStartPos_;
    int target = int(std::lround(dragStartPos_));
    if (moved > 0.2) target = int(std::ceil(position_));
    else if (moved < -0.2) target = int(std::floor(position_));
    // The settling motion is no longer the user's drag.
    scrollByDrag_ = false;
    animateToPage(target);
}

PageIndicator::PageIndicator(QWidget* parent) : QWidget(parent) {}

void PageIndicator::setCount(int n) {
    count_ = n;
    updateGeometry();
    update();
}
void PageIndicator::setCurrent(int i) {
    if (i == current_) return;
    current_ = i;
    if (animationMs_ <= 0) {
        tween_.stop();
        shown_ = i;
        update();
        return;
    }
    tween_.run(Tween{shown_, double(i), animationMs_, curve_}, [this](double v) {
        shown_ = v;
        update();
    });
}
void PageIndicator::setAnimation(int ms, CubicBezier curve) {
    animationMs_ = ms;
    curve_ = curve;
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
    // While the wide dot moves, the dots it leaves and reaches share the extra width.
    const double at = std::clamp(shown_, 0.0, double(std::max(0, count_ - 1)));
    auto share = [at](int i) { return std::max(0.0, 1.0 - std::abs(i - at)); };
    double total = 0;
    for (int i = 0; i < count_; ++i) total += dot + (wide - dot) * share(i) + (i ? gap : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = (width() - total) / 2;
    for (int k = 0; k < count_; ++k) {
        const int i = rtl ? count_ - 1 - k : k;
        const double w = dot + (wide - dot) * share(i);
        const double a = share(i);
        const QColor c = QColor::fromRgbF(float(inactive_.redF() + (active_.redF() - inactive_.redF()) * a),
                                          float(inactive_.greenF() + (active_.greenF() - inactive_.greenF()) * a),
                                          float(inactive_.blueF() + (active_.blueF() - inactive_.blueF()) * a),
                                          float(inactive_.alphaF() + (active_.alphaF() - inactive_.alphaF()) * a));
        p.setBrush(c);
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
