/*
 * Runs a guided tour as one child widget laid over its host. start() fills the host and calls
 * showStep(), which measures the target, starts the tween towards it, builds the content blocks
 * and places them; next() repeats that with the following index. Running past the last step, a
 * target that cannot be measured, skip() and stop() meet in finish(), where finished_ is set once
 * and stays set. Two rectangles run through the code: shown_ is the animated one that painting
 * uses, while target_ is the destination that clicks and placement use.
 */
#include "platform/views/coach_marks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace platform {

namespace {

// Moves the four edges on their own, so position and size change together. With left edges 10 and
// 30, t = 0.5 gives 20.
QRectF lerp(const QRectF& a, const QRectF& b, double t) {
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QRectF(QPointF(mix(a.left(), b.left()), mix(a.top(), b.top())),
                  QPointF(mix(a.right(), b.right()), mix(a.bottom(), b.bottom())));
}

// The skip control keeps the overlay's own look whatever the app's theme says.
constexpr char kSkipSheet[] =
    "QPushButton { color: white; background: rgba(255,255,255,38); border: 1px solid rgba(255,255,255,90);"
    " border-radius: 16px; outline: none; min-height: 0; padding: 6px 18px; font-size: 14px; font-weight: 600; }"
    "QPushButton:hover { background: rgba(255,255,255,64); }"
    "QPushButton:focus { border: 2px solid white; }";

}  // namespace

CoachMarkOverlay::CoachMarkOverlay(QList<CoachMarkStep> steps, CoachMarkOptions options, QWidget* host)
    : QWidget(host), steps_(std::move(steps)), options_(std::move(options)), host_(host) {
    setObjectName(QStringLiteral("coachMarkOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay must be able to hold focus itself: it is the fallback when a step has no button.
    setFocusPolicy(Qt::StrongFocus);
    skipButton_ = new QPushButton(options_.skipLabel, this);
    skipButton_->setObjectName(QStringLiteral("coachMarkOverlay.skip"));
    skipButton_->setStyleSheet(QString::fromLatin1(kSkipSheet));
    skipButton_->setCursor(Qt::PointingHandCursor);
    skipButton_->setAutoDefault(true);
    connect(skipButton_, &QPushButton::clicked, this, [this] { skip(); });
    if (host) host->installEventFilter(this);
    // The keys stay with the tour while it is up: focus that lands outside it (or on nothing, as
    // when the menu that started the tour closes over a control that went away) comes back.
    focusWatch_.watch(this, [this](QWidget*, QWidget* now) {
        if (finished_ || index_ < 0 || !isVisible()) return;
        if (now && (now == this || isAncestorOf(now))) return;
        // Queued, so focus is not moved again from inside the notification of a focus change. The
        // tour may have ended by the time the call runs, which is why focusStep() repeats the
        // checks.
        QMetaObject::invokeMethod(this, [this] { focusStep(); }, Qt::QueuedConnection);
    });
    // An explicitly hidden child stays hidden when its parent is shown, so nothing appears before
    // start().
    hide();
}

bool CoachMarkOverlay::focusNextPrevChild(bool next) {
    if (finished_) return QWidget::focusNextPrevChild(next);
    // Tab and Shift+Tab go round the tour's own controls, never to the screen below.
    QList<QWidget*> chain;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the overlay. Only the overlay's own usable descendants are kept, in chain order.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) chain << w;
    // True tells Qt the key was dealt with; false would let focus go on to the widgets below.
    if (chain.isEmpty()) return true;
    const int at = int(chain.indexOf(QApplication::focusWidget()));
    // Adding the size keeps the left side of % from going negative. With three controls, back from
    // 0 gives (0 - 1 + 3) % 3 = 2, and forward from 2 gives 6 % 3 = 0. Focus outside the chain
    // starts at the first control.
    const int to = at < 0 ? 0 : int((at + (next ? 1 : -1) + chain.size()) % chain.size());
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void CoachMarkOverlay::focusStep() {
    // An open popup keeps its keys; nothing is taken from it here.
    if (finished_ || index_ < 0 || !isVisible() || QApplication::activePopupWidget()) return;
    QWidget* now = QApplication::focusWidget();
    if (now && (now == this || isAncestorOf(now))) return;
    QPushButton* focus = nullptr;
    // The first visible button is taken, then replaced by one marked coachDefault. If several are
    // marked, the last one found wins.
    for (const auto& b : blocks_)
        if (b)
            for (auto* button : b->findChildren<QPushButton*>())
                if (button->isVisible() && (!focus || button->property("coachDefault").toBool())) focus = button;
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
}

CoachMarkOverlay::~CoachMarkOverlay() = default;

void CoachMarkOverlay::start() {
    if (!host_) return finish(false);
    // The size has to be right before the first step, because measure() hands it to area callbacks
    // and the blocks are laid out from rect().
    setGeometry(host_->rect());
    QWidget::show();
    raise();
    showStep(0, true);
    // A menu that started the tour hands focus back as it closes, after this.
    QMetaObject::invokeMethod(this, [this] { focusStep(); }, Qt::QueuedConnection);
}

QString CoachMarkOverlay::currentId() const {
    // index_ is -1 until a step shows, and it keeps the last shown step once the tour has ended.
    return index_ >= 0 && index_ < steps_.size() ? steps_[index_].id : QString();
}

CoachShape CoachMarkOverlay::currentShape() const {
    return index_ >= 0 && index_ < steps_.size() ? steps_[index_].shape : CoachShape::roundedRect;
}

QList<QWidget*> CoachMarkOverlay::blocks() const {
    QList<QWidget*> out;
    // An entry is null when its builder returned nothing or the block has been destroyed, so the
    // result can be shorter than the step's contents.
    for (const auto& b : blocks_)
        if (b) out << b.data();
    return out;
}

bool CoachMarkOverlay::isOnScreen(const QWidget* control, const QWidget* host) {
    return control && host && control->isVisible() && control->window() == host->window() && !control->size().isEmpty();
}

namespace {

// A control scrolled out of its list is brought into view before it is cut out.
void revealInScroller(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(p);
        if (!scroll || !scroll->widget()) continue;
        const QRect inView(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        // Only the nearest scroll area is moved, and only if some part of the control lies outside
        // its viewport. The 16 is vertical room left around the control.
        if (!scroll->viewport()->rect().contains(inView)) scroll->ensureWidgetVisible(w, 0, 16);
        return;
    }
}

}  // namespace

// An empty result means the step cannot be shown. A step with a target callback never falls back
// to its area. The index must be valid, and although the method is const it may scroll the host's
// content.
QRectF CoachMarkOverlay::measure(int index) const {
    const CoachMarkStep& s = steps_[index];
    if (s.target) {
        QWidget* w = s.target();
        if (!isOnScreen(w, host_)) return {};
        // Scrolling comes before the position is read, since it moves the control.
        revealInScroller(w);
        // Through the window: the control is no child of the overlay.
        const QPoint at = mapFrom(window(), w->mapTo(w->window(), QPoint(0, 0)));
        return QRectF(QRect(at, w->size()));
    }
    return s.area ? s.area(size()) : QRectF();
}

void CoachMarkOverlay::showStep(int index, bool animate) {
    if (finished_) return;
    // Old blocks go first, so they are gone even if one of the next two checks ends the tour.
    clearBlocks();
    if (index >= steps_.size()) return finish(false);
    const QRectF r = measure(index);
    if (r.isEmpty()) return finish(false);  // its control is not on screen: the tour ends here
    // Set before the builders run, because they may ask the controller for the current step and
    // its rectangle.
    index_ = index;
    target_ = r;
    // The first cut-out opens from a point at the target's centre. Later ones start from wherever
    // the highlight is, so next() in the middle of a move causes no jump.
    from_ = shown_.isEmpty() ? QRectF(r.center(), QSizeF(0, 0)) : shown_;
    const bool move = animate && !options_.reduceMotion;
    // from_ stays fixed during the move, but target_ is read at every tick, so a resize on the way
    // bends the move towards the new rectangle.
    move_.run(Tween{0, 1, move ? kMoveMs : 0, Curves::easeInOutCubic}, [this](double t) {
        shown_ = lerp(from_, target_, t);
        update();
    });
    QPushButton* focus = nullptr;
    for (const CoachContent& c : steps_[index].contents) {
        if (!c.builder) continue;
        QWidget* w = c.builder(*this);
        blocks_ << w;  // a block that chose not to show keeps its place, so the others keep theirs
        if (!w) continue;
        // The overlay takes ownership. Changing parent also hides a widget, hence the show() calls
        // below, after placement.
        w->setParent(this);
        // Same choice as in focusStep(), but without its visibility test, as the blocks are not
        // shown yet.
        for (auto* b : w->findChildren<QPushButton*>())
            if (!focus || b->property("coachDefault").toBool()) focus = b;
    }
    placeBlocks();
    for (const auto& b : blocks_)
        if (b) b->show();
    placeSkip();  // now that the blocks' buttons have their places
    // Blocks added after the skip button stack above it until it is raised.
    skipButton_->raise();
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
    update();
    emit stepShown(index);
}

void CoachMarkOverlay::next() {
    if (finished_) return;
    showStep(index_ + 1, true);
}

void CoachMarkOverlay::skip() { finish(true); }

void CoachMarkOverlay::finish(bool skipped) {
    if (finished_) return;
    // Set before the callbacks run, so a next(), skip() or stop() made from one of them returns at
    // once and the end is reported a single time.
    finished_ = true;
    move_.stop();
    clearBlocks();
    if (host_) host_->removeEventFilter(this);
    if (skipped && options_.onSkip) options_.onSkip();
    if (!skipped && options_.onFinish) options_.onFinish();
    emit ended(skipped);
    hide();
    // Deferred because this may be running inside the click handler of the skip button, which is a
    // child of the overlay.
    deleteLater();
}

void CoachMarkOverlay::clearBlocks() {
    for (const auto& b : blocks_)
        if (b) {
            b->hide();
            b->deleteLater();  // content may be ending its own click handler
        }
    blocks_.clear();
}

QRectF CoachMarkOverlay::cutOut(const QRectF& r, CoachShape shape) const {
    // A point gets no padding; with it, an opening highlight would start as a 16 by 16 hole.
    if (r.isEmpty() && r.width() == 0 && r.height() == 0) return QRectF(r.center(), QSizeF(0, 0));
    if (shape == CoachShape::circle) {
        // The longer side sets the circle: a 40 by 24 control gets radius 20 + 8 = 28, so a 56 by
        // 56 square about its centre.
        const double radius = std::max(r.width(), r.height()) / 2 + kPadding;
        return QRectF(r.center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    }
    return r.adjusted(-kPadding, -kPadding, kPadding, kPadding);
}

void CoachMarkOverlay::placeBlocks() {
    const QRect safe = options_.useSafeArea ? rect().marginsRemoved(options_.safeArea) : rect();
    const QRectF cut = cutOut(target_, currentShape());
    int k = 0;
    for (const CoachContent& c : index_ >= 0 ? steps_[index_].contents : QList<CoachContent>{}) {
        // Skips the same contents as showStep() did, so that k pairs each content with its own
        // block. Null blocks still use up a place.
        if (!c.builder) continue;
        if (k >= blocks_.size()) break;
        QWidget* w = blocks_[k++];
        if (!w) continue;
        QRect band;
        switch (c.align) {
        // The two-point QRect includes its last row. A cut-out from 100 to 148 leaves the top band
        // ending at row 99 and the bottom band starting at row 149.
        case CoachAlign::top: band = QRect(QPoint(safe.left(), safe.top()), QPoint(safe.right(), int(cut.top()) - 1)); break;
        case CoachAlign::bottom: band = QRect(QPoint(safe.left(), int(cut.bottom()) + 1), QPoint(safe.right(), safe.bottom())); break;
        case CoachAlign::custom: band = c.customRect ? c.customRect(size(), target_) : safe; break;
        }
        QRect inner = band.marginsRemoved(c.inset);
        // A band with no room becomes one pixel high, which also keeps the upper bound of the
        // clamp below from dropping under its lower bound.
        if (inner.width() <= 0 || inner.height() <= 0) inner = QRect(inner.topLeft(), QSize(std::max(inner.width(), 1), 1));
        // A custom block fills its rectangle as given; the height fitting below is for the top and
        // bottom bands.
        if (c.align == CoachAlign::custom) {
            w->setGeometry(inner);
            continue;
        }
        const int want = w->hasHeightForWidth() ? w->heightForWidth(inner.width()) : w->sizeHint().height();
        const int h = std::clamp(want, 1, inner.height());
        // Top blocks sit at the foot of their band, next to the cut-out. With inner rows 10 to 99
        // and h = 30, y is 70 and the block covers rows 70 to 99.
        const int y = c.align == CoachAlign::top ? inner.bottom() - h + 1 : inner.top();
        w->setGeometry(inner.left(), y, inner.width(), h);
    }
    placeSkip();
}

void CoachMarkOverlay::placeSkip() {
    // The skip control keeps to a corner clear of the cut-out and of the content's buttons: the
    // top end corner, else the top start, the bottom start, the bottom end.
    const QRect safe = options_.useSafeArea ? rect().marginsRemoved(options_.safeArea) : rect();
    const QRectF cut = cutOut(target_, currentShape());
    // Pending layouts are applied now, because the button rectangles collected below would
    // otherwise be out of date.
    for (const auto& b : blocks_)
        if (b && b->layout()) b->layout()->activate();
    const QSize s = skipButton_->sizeHint();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int endX = rtl ? safe.left() + kSkipMargin : safe.right() - kSkipMargin - s.width();
    const int startX = rtl ? safe.right() - kSkipMargin - s.width() : safe.left() + kSkipMargin;
    const int topY = safe.top() + kSkipMargin, bottomY = safe.bottom() - kSkipMargin - s.height();
    QList<QRectF> taken{cut};
    for (const auto& b : blocks_)
        if (b)
            for (auto* button : b->findChildren<QPushButton*>())
                taken << QRectF(QRect(button->mapTo(this, QPoint(0, 0)), button->size()));
    const QRect corners[] = {QRect(QPoint(endX, topY), s), QRect(QPoint(startX, topY), s), QRect(QPoint(startX, bottomY), s),
                             QRect(QPoint(endX, bottomY), s)};
    // The fallback when all four corners collide with something.
    QRect skip = corners[0];
    for (const QRect& c : corners) {
        // Half the margin is added on each side, so a corner counts as free only with 8 pixels to
        // spare.
        const QRectF room(c.adjusted(-kSkipMargin / 2, -kSkipMargin / 2, kSkipMargin / 2, kSkipMargin / 2));
        if (std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(room); })) {
            skip = c;
            break;
        }
    }
    skipButton_->setGeometry(skip);
}

void CoachMarkOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shade;
    shade.addRect(rect());
    QPainterPath hole;
    // The rectangle glides between steps, but the shape is the new step's from the first frame.
    const QRectF cut = cutOut(shown_, currentShape());
    if (currentShape() == CoachShape::circle) hole.addEllipse(cut);
    else hole.addRoundedRect(cut, kRadius, kRadius);
    p.fillPath(shade.subtracted(hole), QColor(0, 0, 0, kShadeAlpha));
    if (!cut.isEmpty()) {
        p.setPen(QPen(QColor(255, 255, 255, 150), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(hole);
    }
}

void CoachMarkOverlay::mousePressEvent(QMouseEvent* e) {
    // Judged against the destination, so a press during a move counts where the cut-out will end
    // up.
    pressedInside_ = cutOut(target_, currentShape()).contains(e->position());
    e->accept();  // the shade takes every click: the screen below stays still
}

void CoachMarkOverlay::mouseReleaseEvent(QMouseEvent* e) {
    const bool inside = cutOut(target_, currentShape()).contains(e->position());
    e->accept();
    // A click needs both press and release inside. The exchange comes first in the condition, so
    // the flag is cleared even when the release lands outside.
    if (std::exchange(pressedInside_, false) && inside) next();
}

bool CoachMarkOverlay::event(QEvent* e) {
    // Escape belongs to the tour while it is up, before any shortcut of the screen below (the
    // navigator's own Escape for sheets) can take it.
    if (e->type() == QEvent::ShortcutOverride && !finished_) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Accepting the override makes Qt deliver Escape as an ordinary key press, which
            // keyPressEvent() turns into a skip.
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void CoachMarkOverlay::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return skip();
    }
    e->accept();  // nothing reaches the screen below while the tour is up
}

void CoachMarkOverlay::resizeEvent(QResizeEvent*) {
    if (finished_ || index_ < 0) return;
    const QRectF r = measure(index_);
    // If the control cannot be measured during a resize, the old rectangle stays and the tour goes
    // on.
    if (!r.isEmpty()) {
        target_ = r;
        // A running move is left alone, since its ticks already follow target_.
        if (!move_.isRunning()) shown_ = r;
    }
    placeBlocks();
}

bool CoachMarkOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The host's rect is in the right coordinates only while the overlay is its direct child. The
    // new geometry leads to resizeEvent(), which measures and places again.
    if (watched == host_ && event->type() == QEvent::Resize && parentWidget() == host_) setGeometry(host_->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace platform
