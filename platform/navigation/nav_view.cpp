// The navigator's view side: geometry, stacking, visibility, transitions and snack bars.
#include "platform/navigation/nav.h"

#include "platform/accessibility/reading_order.h"
#include "platform/accessibility/semantics.h"
#include "platform/navigation/nav_parts.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"
#include "platform/views/ticker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include <algorithm>

namespace platform {

// ---- barrier -------------------------------------------------------------------------------

Barrier::Barrier(QWidget* parent, QColor color) : QWidget(parent), color_(color) {
    setAttribute(Qt::WA_NoSystemBackground);
}

void Barrier::paintEvent(QPaintEvent*) {
    if (color_.alpha() == 0) return;
    QPainter p(this);
    p.fillRect(rect(), color_);
}

// A press of another button clears the flag, so a left press followed by a right one no longer
// counts as a tap.
void Barrier::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
}

// The flag is cleared and the event accepted before the signal goes out, because a slot may close
// the route this barrier belongs to.
void Barrier::mouseReleaseEvent(QMouseEvent* e) {
    const bool tap = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    e->accept();
    if (tap) emit tapped();
}

// ---- transitions ---------------------------------------------------------------------------

void runEased(TweenRunner* runner, qreal from, qreal to, int ms, const QEasingCurve& curve,
              std::function<void(qreal)> onValue, std::function<void()> onDone) {
    // The tween runs evenly; the Qt curve a transition names shapes each value.
    runner->run({0, 1, ms, Curves::linear},
                [from, to, curve, onValue = std::move(onValue)](double p) { onValue(from + (to - from) * curve.valueForProgress(p)); },
                std::move(onDone));
}

// Serves both directions: a leaving layer runs t from 1 down to 0. The clamp matters for curves
// that overshoot, such as OutBack, which would carry the picture past its resting place.
void paintTransition(QPainter& p, const QPixmap& picture, const QRect& target, const Transition& tr, qreal t, bool rtl) {
    t = std::clamp(t, 0.0, 1.0);
    const QRectF r(target);
    auto scaled = [&](qreal s) {
        const QSizeF size = r.size() * s;
        return QRectF(r.center() - QPointF(size.width() / 2, size.height() / 2), size);
    };
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (tr.style) {
    case Transition::Style::None:
        p.drawPixmap(target, picture);
        break;
    case Transition::Style::Fade:
        p.setOpacity(t);
        p.drawPixmap(target, picture);
        break;
    // On a target 400 wide the picture starts 100 to the right and is 50 away at t = 0.5;
    // right-to-left turns these into -100 and -50.
    case Transition::Style::SlideFromEnd: {
        // A short slide from the end edge (the left one in right-to-left), fading in.
        const qreal dx = (1 - t) * r.width() * 0.25 * (rtl ? -1 : 1);
        p.setOpacity(t);
        // The source is the whole pixmap in its own pixels, so the picture fills the target at any
        // device pixel ratio.
        p.drawPixmap(r.translated(dx, 0), picture, QRectF(picture.rect()));
        break;
    }
    // There is no fade here, so the offset alone takes the picture away: a surface 300 high starts
    // 308 below its place and is 154 below it at t = 0.5.
    case Transition::Style::SlideUp: {
        const qreal dy = (1 - t) * (r.height() + 8);
        p.drawPixmap(r.translated(0, dy), picture, QRectF(picture.rect()));
        break;
    }
    // Grows about the centre: 0.92 of the size at t = 0, 0.96 half way, full size at 1. Zoom does
    // the same from 0.8.
    case Transition::Style::FadeScale:
        p.setOpacity(t);
        p.drawPixmap(scaled(0.92 + 0.08 * t), picture, QRectF(picture.rect()));
        break;
    case Transition::Style::Zoom:
        p.setOpacity(t);
        p.drawPixmap(scaled(0.8 + 0.2 * t), picture, QRectF(picture.rect()));
        break;
    case Transition::Style::Custom:
        if (tr.paint) tr.paint(p, picture, target, t);
        else p.drawPixmap(target, picture);
        break;
    }
    // Undoes the opacity of the fading styles, so that what the caller paints next is not faded.
    p.setOpacity(1);
}

SurfaceLayer::SurfaceLayer(QWidget* parent, QPixmap picture, QRect target, Transition transition, QColor barrier,
                           bool rtl, bool entering)
    : QWidget(parent),
      picture_(std::move(picture)),
      target_(target),
      transition_(std::move(transition)),
      barrier_(barrier),
      rtl_(rtl),
      entering_(entering),
      t_(entering ? 0.0 : 1.0),
      tween_(new TweenRunner(this)) {
    // t_ already holds the value the run begins with, so a paint before start() shows the right
    // frame. The tween is a child of the layer and goes with it.
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(parent->rect());
}

// Entering follows the transition's own curve. Leaving uses InCubic, which starts slowly: half way
// through the time, t is still 1 - 0.125 = 0.875. A duration of 0 becomes 1 ms.
void SurfaceLayer::start() {
    const qreal from = entering_ ? 0.0 : 1.0;
    runEased(tween_, from, 1.0 - from, std::max(1, entering_ ? transition_.durationMs : transition_.closingMs()),
             entering_ ? transition_.curve : QEasingCurve(QEasingCurve::InCubic),
             [this](qreal t) {
                 t_ = t;
                 update();
             },
             [this] { finish(); });
}

// Reached from the tween's end and from finishTransitions(), so done_ lets the signal out once.
// The end value is set first, because a slot may drop the layer.
void SurfaceLayer::finish() {
    if (done_) return;
    done_ = true;
    tween_->stop();
    t_ = entering_ ? 1.0 : 0.0;
    emit finished();
}

void SurfaceLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Pages pass an invalid colour and get no barrier. Otherwise it fades with the progress: an
    // alpha of 138 is drawn at about 69 when t is 0.5.
    if (barrier_.isValid() && barrier_.alpha() > 0) {
        QColor c = barrier_;
        c.setAlphaF(barrier_.alphaF() * std::clamp(t_, 0.0, 1.0));
        p.fillRect(rect(), c);
    }
    paintTransition(p, picture_, target_, transition_, t_, rtl_);
}

// ---- default snack bar ---------------------------------------------------------------------

DefaultSnackBar::DefaultSnackBar(const SnackBar& bar, QWidget* parent) : QWidget(parent), background_(bar.background) {
    setAttribute(Qt::WA_NoSystemBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    label_ = new QLabel(bar.message, this);
    label_->setWordWrap(true);
    // Keeps a message that looks like markup literal; by default QLabel would detect rich text.
    label_->setTextFormat(Qt::PlainText);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, bar.foreground);
    label_->setPalette(pal);
    row->addWidget(label_, 1);
    // Without a label there is no button, even when an action is set, and action_ stays null,
    // which heightForWidth() checks.
    if (!bar.actionLabel.isEmpty()) {
        action_ = new QPushButton(bar.actionLabel, this);
        action_->setFlat(true);
        action_->setCursor(Qt::PointingHandCursor);
        QPalette bp = action_->palette();
        bp.setColor(QPalette::ButtonText, bar.foreground);
        action_->setPalette(bp);
        connect(action_, &QPushButton::clicked, this, &DefaultSnackBar::actionPressed);
        row->addWidget(action_, 0);
    }
}

// The label wraps, so the height depends on the width left for it. For w = 368 the side margins
// leave 336; a button 80 wide and the spacing of 12 reduce that to 244.
int DefaultSnackBar::heightForWidth(int w) const {
    const QMargins m = layout()->contentsMargins();
    int inner = w - m.left() - m.right();
    if (action_) inner -= action_->sizeHint().width() + layout()->spacing();
    const int text = label_->heightForWidth(std::max(1, inner));
    const int button = action_ ? action_->sizeHint().height() : 0;
    return std::max(text, button) + m.top() + m.bottom();
}

// The height is worked out for the width being returned, so the two agree when the message wraps.
QSize DefaultSnackBar::sizeHint() const {
    const QSize s = QWidget::sizeHint();
    return {s.width(), heightForWidth(s.width())};
}

void DefaultSnackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, background_);
}

// ---- the navigator's view ------------------------------------------------------------------

QRect Nav::surfaceRect(const Entry& e) const {
    const QRect area = root_->rect();
    QWidget* s = e.surface;
    // An entry whose surface is already deleted gets the full area too, as there is nothing left
    // to measure.
    if (!s || e.route.kind == RouteKind::Page) return area;
    if (e.route.kind == RouteKind::BottomSheet) {
        const int w = e.maxWidth > 0 ? std::min(area.width(), e.maxWidth) : area.width();
        int h = s->hasHeightForWidth() ? s->heightForWidth(w) : s->sizeHint().height();
        h = std::max(h, s->minimumSizeHint().height());
        // The cap is applied last and so wins over the sheet's minimum height: a fraction of 0.9
        // in a root 800 high allows 720.
        h = std::min(h, int(area.height() * std::clamp(e.maxHeightFraction, 0.0, 1.0)));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a sheet 300 high in
        // a root 800 high starts at y = 500.
        return QRect(area.left() + (area.width() - w) / 2, area.bottom() + 1 - h, w, h);
    }
    // Dialog: its preferred size within the margins, placed by the alignment.
    const QRect room = area.marginsRemoved(e.margins);
    QSize size = s->sizeHint().expandedTo(s->minimumSize()).boundedTo(room.size());
    // Asked with the bounded width, since a dialog squeezed by the margins may wrap to more lines
    // than its size hint assumed.
    if (s->hasHeightForWidth()) size.setHeight(std::min(room.height(), s->heightForWidth(size.width())));
    return QStyle::alignedRect(root_->layoutDirection(), e.alignment, size, room);
}

// An entering layer gets a new target along with its surface, so the picture lands where the
// widget will appear. A leaving layer is only resized to cover the root; its target stays.
void Nav::relayout() {
    const QRect area = root_->rect();
    for (auto& e : stack_) {
        if (e->barrier) e->barrier->setGeometry(area);
        if (e->surface) e->surface->setGeometry(surfaceRect(*e));
        if (e->layer) {
            e->layer->setGeometry(area);
            e->layer->setTarget(surfaceRect(*e));
        }
    }
    for (auto& l : leaving_) {
        if (l->layer) l->layer->setGeometry(area);
    }
    for (auto& [w, fill] : overlays_) {
        if (w && fill) w->setGeometry(area);
    }
    layoutSnackBar();
}

// Each raise() puts a widget above its siblings, so the calls run from bottom to top: a barrier
// comes just before its own surface, and the snack bar comes last.
void Nav::restack() {
    for (auto& e : stack_) {
        if (e->barrier) e->barrier->raise();
        if (e->surface) e->surface->raise();
        if (e->layer) e->layer->raise();
    }
    for (auto& l : leaving_) {
        if (l->layer) l->layer->raise();
    }
    for (auto& [w, fill] : overlays_) {
        if (w) w->raise();
    }
    if (snackWidget_) snackWidget_->raise();
}

void Nav::updateVisibility() {
    // Everything from the topmost settled page up is visible; what lies under it is hidden.
    int firstVisible = 0;
    // With two pages and a dialog on the stack this gives 1, and the first page is hidden. While
    // the second page still has a layer it is passed over, so the first page shows beneath the
    // animation.
    for (int i = int(stack_.size()) - 1; i >= 0; --i) {
        const Entry& e = *stack_[size_t(i)];
        if (e.route.isPage() && !e.layer) {
            firstVisible = i;
            break;
        }
    }
    for (int i = 0; i < int(stack_.size()); ++i) {
        Entry& e = *stack_[size_t(i)];
        // An entry with a layer stays hidden, because the layer draws both its picture and its
        // barrier.
        const bool visible = !routesHeld_ && i >= firstVisible && !e.layer;
        if (e.surface) e.surface->setVisible(visible);
        if (e.barrier) e.barrier->setVisible(visible);
    }
    // Dialogs and sheets are modal: what lies under the top one is out of the keyboard's reach,
    // and out of what a screen reader reads.
    int topModal = -1;
    for (int i = int(stack_.size()) - 1; i >= 0 && topModal < 0; --i)
        if (!stack_[size_t(i)]->route.isPage()) topModal = i;
    // For a page, a sheet and a dialog, topModal is 2 and the first two are hidden. With no modal
    // route it is -1, so earlier hiding is undone for every surface.
    for (int i = 0; i < int(stack_.size()); ++i)
        if (QWidget* surface = stack_[size_t(i)]->surface) hideFromSemantics(surface, i < topModal);
}

void Nav::holdRoutes() {
    if (routesHeld_) return;
    routesHeld_ = true;
    updateVisibility();
}

// The flag changes first because updateVisibility() reads it. Focus comes last, once the surfaces
// are visible.
void Nav::releaseRoutes() {
    if (!routesHeld_) return;
    routesHeld_ = false;
    updateVisibility();
    restack();
    focusTop();
}

// The entry must already be on the stack: the size check lets the first route appear without
// motion, and the handler below finds the entry by id. With no layer made, updateVisibility()
// shows the surface itself.
void Nav::startEntry(Entry& e) {
    const bool motion = animationsEnabled_ && !reduceMotion_ && e.transition.style != Transition::Style::None &&
                        e.transition.durationMs > 0 && root_->isVisible() && stack_.size() > 1;
    if (!motion || !e.surface) return;
    QWidget* s = e.surface;
    // The picture must match the widget at rest, so the surface gets its final size, style and
    // layout before it is grabbed; it may never have been shown.
    s->setGeometry(surfaceRect(e));
    s->ensurePolished();
    if (s->layout()) s->layout()->activate();
    auto* layer = new SurfaceLayer(root_, s->grab(), surfaceRect(e), e.transition,
                                   e.route.kind == RouteKind::Page ? QColor() : e.barrierColor,
                                   root_->layoutDirection() == Qt::RightToLeft, /*entering=*/true);
    e.layer = layer;
    // The id is captured instead of the entry, which may have left the stack by the time the layer
    // ends.
    const quint64 id = e.route.id;
    connect(layer, &SurfaceLayer::finished, this, [this, id] {
        const int i = indexOf(id);
        if (i < 0) return;
        Entry& entry = *stack_[size_t(i)];
        // Deleted later, since the layer is still emitting this signal. The pointer is cleared
        // before updateVisibility() and animating(), which both take a layer to mean a running
        // transition.
        if (entry.layer) entry.layer->deleteLater();
        entry.layer = nullptr;
        updateVisibility();
        restack();
        if (!animating()) emit transitionsSettled();
    });
    layer->show();
    layer->start();
}

bool Nav::animating() const {
    return std::any_of(stack_.begin(), stack_.end(), [](const auto& e) { return bool(e->layer); }) ||
           std::any_of(leaving_.begin(), leaving_.end(), [](const auto& l) { return bool(l->layer); });
}

// Finishing a layer runs handlers that can change the lists, so the layers are collected first.
// The QPointers skip those that an earlier handler deleted.
void Nav::finishTransitions() {
    std::vector<QPointer<SurfaceLayer>> layers;
    for (auto& e : stack_) {
        if (e->layer) layers.push_back(e->layer);
    }
    for (auto& l : leaving_) {
        if (l->layer) layers.push_back(l->layer);
    }
    for (auto& layer : layers) {
        if (layer) layer->finish();
    }
}

// Returns false for a page or a route that is not dismissible, so Escape leaves those alone.
bool Nav::dismissTop() {
    if (stack_.empty()) return false;
    const Entry& top = *stack_.back();
    if (top.route.isPage() || !top.dismissible) return false;
    return removeRoute(top.route.id);
}

// ---- snack bars ----------------------------------------------------------------------------

void Nav::showSnackBar(const QString& message, qint64 durationMs) {
    SnackBar bar;
    bar.message = message;
    bar.durationMs = durationMs;
    showSnackBar(std::move(bar));
}

// A bar that is still closing counts as shown, so the new one waits in the queue until it is gone.
void Nav::showSnackBar(SnackBar bar) {
    snackQueue_.push_back(std::move(bar));
    if (!snackWidget_) showNextSnackBar();
}

void Nav::showNextSnackBar() {
    if (snackWidget_ || snackQueue_.empty()) return;
    // The shown bar's settings stay in snack_, where layout, swipe and closing read them until the
    // next bar takes over.
    snack_ = std::move(snackQueue_.front());
    snackQueue_.pop_front();
    snackClosing_ = false;
    QWidget* w = snack_.content ? snack_.content() : nullptr;
    // A missing content function and one that returns null both lead to the default bar.
    if (!w) {
        auto* bar = new DefaultSnackBar(snack_, root_);
        // The action runs before the bar closes, so a bar that it shows itself joins the queue and
        // follows this one.
        connect(bar, &DefaultSnackBar::actionPressed, this, [this, action = snack_.action] {
            if (action) action();
            closeSnackBar();
        });
        w = bar;
    }
    w->setParent(root_);
    w->setLayoutDirection(root_->layoutDirection());
    w->installEventFilter(this);  // swipe to dismiss, and its size
    snackDragging_ = false;
    snackDrag_ = 0;
    snackWidget_ = w;
    const bool motion = animationsEnabled_ && !reduceMotion_ && snack_.animationMs > 0 && root_->isVisible();
    snackProgress_ = motion ? 0.0 : 1.0;
    // Placed before it is shown, so no frame appears at a wrong position; with motion it starts
    // just outside the edge.
    layoutSnackBar();
    w->show();
    w->raise();
    // Read out at once by assistive technology, as an alert with the bar's text.
    if (!declaredSemantics(w)) {
        Semantics alert;
        alert.role = QAccessible::AlertMessage;
        alert.merged = false;
        alert.name = [w, message = snack_.message] { return message.isEmpty() ? innerTexts(w) : message; };
        declareSemantics(w, std::move(alert));
    }
    announceAlert(w);
    snackTween_ = new TweenRunner(w);
    if (motion) {
        runEased(snackTween_, 0.0, 1.0, snack_.animationMs, QEasingCurve::OutCubic, [this](qreal t) {
            snackProgress_ = t;
            layoutSnackBar();
        });
    }
    // The display time runs on the clock (tests move it). The timer ends with its bar, so a
    // bar that went early never closes a later one.
    QPointer<QWidget> shown = w;
    // The time counts from here, the entry animation included: 2000 ms with a 250 ms animation
    // leaves about 1750 ms at rest.
    Clock::current().singleShot(snack_.durationMs, w, [this, shown] {
        if (snackWidget_ == shown) closeSnackBar();
    });
}

void Nav::layoutSnackBar() {
    QWidget* w = snackWidget_;
    if (!w) return;
    const QRect area = root_->rect();
    // With the default settings, a root 400 wide gives min(560, 400 - 32) = 368 at x = 16, and one
    // 1000 wide gives 560 at x = 220.
    const int width = std::max(1, std::min(snack_.maxWidth > 0 ? snack_.maxWidth : area.width(),
                                           area.width() - 2 * snack_.margin));
    const int height = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    const int x = area.left() + (area.width() - width) / 2 + snackDrag_;
    // For a bar 48 high with margin 16, progress 0 shifts it by 64: in a root 800 high a bottom
    // bar moves from y = 736 to 800, and a top bar from 16 to -48.
    const qreal hidden = (1.0 - std::clamp(snackProgress_, 0.0, 1.0)) * (height + snack_.margin);
    const int y = snack_.position == SnackBar::Position::Bottom
                      ? int(area.bottom() + 1 - snack_.margin - height + hidden)
                      : int(area.top() + snack_.margin - hidden);
    w->setGeometry(x, y, width, height);
}

void Nav::closeSnackBar() {
    QPointer<QWidget> w = snackWidget_;
    // The timer, the action button and a swipe can all ask for the close; the flag lets just the
    // first start it.
    if (!w || snackClosing_) return;
    snackClosing_ = true;
    if (snackTween_) snackTween_->stop();
    auto finish = [this, w] {
        if (w) w->deleteLater();
        // Must be cleared before the queued showNextSnackBar() runs, as that returns at once while
        // a bar is set.
        if (snackWidget_ == w) snackWidget_ = nullptr;
        snackClosing_ = false;
        // The next one after this turn; the closing bar may be the caller.
        QMetaObject::invokeMethod(this, [this] { showNextSnackBar(); }, Qt::QueuedConnection);
    };
    const bool motion = animationsEnabled_ && !reduceMotion_ && snack_.animationMs > 0 && root_->isVisible();
    if (!motion) {
        w->hide();
        finish();
        return;
    }
    if (!snackTween_) snackTween_ = new TweenRunner(w);
    // Starts from the progress reached, so a bar closed while coming in, say at 0.4, goes back
    // from there without a jump.
    runEased(snackTween_, snackProgress_, 0.0, snack_.animationMs, QEasingCurve::InCubic,
             [this, w](qreal t) {
                 if (snackWidget_ != w) return;
                 snackProgress_ = t;
                 layoutSnackBar();
             },
             finish);
}

// No exit is drawn and nothing follows, as the queue is emptied first. The bar is deleted later
// because its own handler may be the caller; its tween is its child and goes with it.
void Nav::clearSnackBars() {
    snackQueue_.clear();
    if (snackWidget_) {
        snackWidget_->hide();
        snackWidget_->deleteLater();
    }
    snackWidget_ = nullptr;
    snackClosing_ = false;
}

// Returns false on every path: the filter only watches, and the widgets still get their events.
bool Nav::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        if (watched == snackWidget_) layoutSnackBar();
        else relayout();
        return false;
    }
    if (watched != snackWidget_ || snackClosing_) return false;
    // A horizontal swipe (or a downward one at the bottom) dismisses the bar.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return false;
        // Global coordinates are used because the bar moves with the pointer, which would shift
        // local ones.
        snackPress_ = me->globalPosition().toPoint();
        snackDragging_ = true;
        return false;
    }
    case QEvent::MouseMove: {
        if (!snackDragging_) return false;
        snackDrag_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().x() - snackPress_.x();
        layoutSnackBar();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!snackDragging_) return false;
        snackDragging_ = false;
        const QPoint d = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - snackPress_;
        // For a bar at the top the vertical swipe is upward. Sideways it takes more than a third
        // of the width, so over 120 for a bar 360 wide.
        const bool down = snack_.position == SnackBar::Position::Bottom ? d.y() > 24 : d.y() < -24;
        if (std::abs(d.x()) > snackWidget_->width() / 3 || down) {
            // The drag offset is kept, so the bar leaves from where it was let go.
            closeSnackBar();
        } else {
            snackDrag_ = 0;
            layoutSnackBar();
        }
        return false;
    }
    default:
        return false;
    }
}

// ---- root ----------------------------------------------------------------------------------

NavRoot::NavRoot(QWidget* parent) : QWidget(parent), nav_(new Nav(this)) {
    // Children with no direction of their own inherit this, and SlideFromEnd then comes in from
    // the left.
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::NoFocus);
    // Escape closes a dismissible dialog or sheet on top, also with the keyboard nowhere (after a
    // click on something that takes no focus).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        nav_->dismissTop();
    });
}

NavRoot::~NavRoot() {
    // The navigator goes first, while the root's child widgets still exist; QWidget's destructor
    // deletes those that remain.
    delete nav_;
    nav_ = nullptr;
}

void NavRoot::start(QList<Page> routes, const QString& initialRoute, QVariant argument) {
    nav_->setRoutes(std::move(routes));
    // The table must be set before the name is looked up. QCoro tasks start at once, so the route
    // opens although the returned task is dropped.
    nav_->offAll(initialRoute, std::move(argument));
}

bool NavRoot::event(QEvent* event) {
    // A child's size hint changed (a sheet that grew, a snack bar's content).
    if (event->type() == QEvent::LayoutRequest && nav_) nav_->relayout();
    return QWidget::event(event);
}

bool NavRoot::focusNextPrevChild(bool next) {
    QWidget* scope = nav_ ? nav_->surfaceOf(nav_->current().id) : nullptr;
    QWidget* focus = QApplication::focusWidget();
    // Focus in a snack bar or an overlay keeps the toolkit's chain, and so does a focus widget
    // being hidden: the toolkit hands its focus on to the next in its chain, not to the screen's
    // first control in reading order.
    const bool handingOn = focus && !focus->isVisible();
    // No focus at all, or focus on the root itself, counts as inside the top route, so Tab can
    // enter it from nowhere.
    const bool inScope = !handingOn && scope && (!focus || focus == this || focus == scope || scope->isAncestorOf(focus));
    if (inScope && stepFocusInReadingOrder(scope, next)) return true;
    return QWidget::focusNextPrevChild(next);
}

void NavRoot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    nav_->relayout();
}

void NavRoot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    nav_->relayout();
}

}  // namespace platform
