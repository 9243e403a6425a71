/*
 * Runs a stack of cards of which at most two are built, the top one and the one behind, and turns
 * drags, outside requests and accessibility actions into moves. At rest the top card is a live
 * widget; during a movement both cards are drawn from pictures, which can be tilted and scaled. A
 * forward move flies the card out through animateTo and changes index_ at the end, while a back
 * move changes index_ first and flies the earlier card in. offset_, running_ and backAnimating_
 * together tell whether the deck is moving.
 */
#include "app/presentation/shared/journey/swipe_deck.h"

#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace app {

namespace {

// The deck.
constexpr double kHorizontalArm = 0.25;
constexpr double kVerticalArm = 0.18;
// In pixels per second, the unit SwipeVelocityTracker::velocity returns.
constexpr double kFlingSpeed = 700;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
// The curve of every deck animation: ease-out (0, 0, 0.58, 1).
constexpr platform::CubicBezier kCurve{0.0, 0.0, 0.58, 1.0};

}  // namespace

// The longer axis decides, a tie going to the horizontal, so a diagonal drag arms one move at
// most. In an area of 400 by 600 the limits are 100 to the right and 108 up or down, and the
// offset must exceed them: (101, 40) arms next, (100, 40) nothing. A pull to the left arms
// nothing.
std::optional<SwipeDeckAction> swipeDeckArmedAction(QPointF o, QSizeF area, bool vertical) {
    if (std::abs(o.x()) >= std::abs(o.y())) {
        if (o.x() > kHorizontalArm * area.width()) return SwipeDeckAction::next;
        return std::nullopt;
    }
    if (!vertical) return std::nullopt;
    if (o.y() < -kVerticalArm * area.height()) return SwipeDeckAction::revision;
    if (o.y() > kVerticalArm * area.height()) return SwipeDeckAction::skip;
    return std::nullopt;
}

// Distance or speed is enough here: a card only 30 to the right still goes on when released at 800
// a second. The axis comes from the offset alone, so a fast vertical flick does not count while
// the offset is mainly sideways.
SwipeRelease swipeDeckRelease(QPointF o, QPointF v, QSizeF area, bool vertical) {
    if (std::abs(o.x()) >= std::abs(o.y())) {
        if (o.x() > kHorizontalArm * area.width() || v.x() > kFlingSpeed) return SwipeRelease::next;
        if (o.x() < -kHorizontalArm * area.width() || v.x() < -kFlingSpeed) return SwipeRelease::backAttempt;
        return SwipeRelease::snapBack;
    }
    if (!vertical) return SwipeRelease::snapBack;
    if (o.y() < -kVerticalArm * area.height() || v.y() < -kFlingSpeed) return SwipeRelease::revision;
    if (o.y() > kVerticalArm * area.height() || v.y() > kFlingSpeed) return SwipeRelease::skip;
    return SwipeRelease::snapBack;
}

void SwipeVelocityTracker::add(qint64 t, QPointF p) {
    // Samples older than the window leave from the front, but the last two stay. After a pause
    // these are the release and the point before it, which gives a speed near zero instead of that
    // of the earlier movement.
    samples_.append({t, p});
    while (samples_.size() > 2 && samples_.first().t < t - kWindowMs) samples_.removeFirst();
}

QPointF SwipeVelocityTracker::velocity() const {
    if (samples_.size() < 2) return {};
    const Sample& a = samples_.first();
    const Sample& b = samples_.last();
    const qint64 dt = b.t - a.t;
    // Two samples within one millisecond give no speed, which avoids a division by zero. Otherwise
    // 30 pixels in 40 ms become 30 * 1000 / 40 = 750 a second.
    if (dt <= 0) return {};
    return (b.p - a.p) * (1000.0 / double(dt));
}

SwipeDeck::SwipeDeck(int itemCount, std::function<QWidget*(int)> itemBuilder, Callbacks callbacks, int initialIndex,
                     bool verticalSwipes, SwipeDeckController* controller, QMargins insets, QWidget* parent)
    : QWidget(parent), itemCount_(std::max(0, itemCount)), builder_(std::move(itemBuilder)),
      callbacks_(std::move(callbacks)), vertical_(verticalSwipes), controller_(controller), insets_(insets),
      runner_(new platform::TweenRunner(this)) {
    // An empty deck gets index 0, which is not below itemCount_, so it counts as finished: no top
    // card and no drags.
    index_ = itemCount_ > 0 ? std::clamp(initialIndex, 0, itemCount_ - 1) : 0;
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_Hover);
    if (controller_) connect(controller_, &SwipeDeckController::triggered, this, &SwipeDeck::trigger);
    pointerClock_.start();
    // Read as a list whose value is the place of the top card; increase is the swipe to the right
    // ("تعلمت"), decrease the back. The cards inside are read as they are.
    platform::Semantics semantics;
    semantics.role = QAccessible::List;
    semantics.merged = false;
    semantics.name = [] { return QString::fromUtf8("بطاقات الجذور"); };
    semantics.value = [this] {
        // Once the last card is gone index_ equals itemCount_; the minimum keeps the value at 5 of
        // 5 instead of 6 of 5.
        return QString::fromUtf8("بطاقة %1 من %2").arg(std::min(index_ + 1, itemCount_)).arg(itemCount_);
    };
    semantics.range = platform::Semantics::Range{0, 0, 1, [this] { return double(index_); },
                                                 [this] { return double(std::max(0, itemCount_ - 1)); }};
    semantics.actions = {
        {platform::Semantics::Action::increase, [this] { trigger(SwipeDeckAction::next); },
         [] { return QString::fromUtf8("تعلمت"); }, [this] { return index_ < itemCount_; }},
        {platform::Semantics::Action::decrease, [this] { trigger(SwipeDeckAction::back); },
         [] { return QString::fromUtf8("تراجع"); }, [this] { return index_ > 0; }},
    };
    platform::declareSemantics(this, std::move(semantics));
    // A picture keeps the colours it was taken in.
    onThemeChanged(this, [this] {
        dropPictures();
        takePictures();
        update();
    });
    rebuildCards();
}

SwipeDeck::~SwipeDeck() = default;

bool SwipeDeck::isAnimating() const { return running_; }

QRectF SwipeDeck::area() const { return QRectF(rect().marginsRemoved(insets_)); }

// At least 1 each way, because paintEvent divides by the width even while the widget has no room.
QSizeF SwipeDeck::areaSize() const {
    const QRectF a = area();
    return {std::max(1.0, a.width()), std::max(1.0, a.height())};
}

void SwipeDeck::rebuildCards() {
    // -1 stands for no card. With 5 items, index 2 wants 2 and 3, index 4 wants 4 and none, index
    // 5 wants neither. A card whose place already holds the wanted item keeps its widget.
    const int wantTop = index_ < itemCount_ ? index_ : -1;
    const int wantBehind = index_ + 1 < itemCount_ ? index_ + 1 : -1;
    if (topIndex_ != wantTop || behindIndex_ != wantBehind) dropPictures();
    // A card's view is made afresh when it moves from behind to the top.
    if (topIndex_ != wantTop) {
        delete top_.data();
        top_ = wantTop >= 0 && builder_ ? builder_(wantTop) : nullptr;
        if (top_) top_->setParent(this);
        topIndex_ = wantTop;
    }
    if (behindIndex_ != wantBehind) {
        delete behind_.data();
        behind_ = wantBehind >= 0 && builder_ ? builder_(wantBehind) : nullptr;
        if (behind_) behind_->setParent(this);
        behindIndex_ = wantBehind;
        watchBehind();
    }
    placeCards();
}

void SwipeDeck::watchBehind() {
    // Qt keeps a filter once per object, so repeated calls for the same card do not double the
    // events. A card that has moved to the top may still be watched, but eventFilter compares with
    // behind_ and passes its events by.
    if (behind_) behind_->installEventFilter(this);
}

void SwipeDeck::placeCards() {
    const QRect a = area().toRect();
    const bool moving = offset_ != QPointF() || running_ || backAnimating_;
    if (behind_) {
        behind_->setGeometry(a);
        behind_->hide();  // painted as a picture, lifted and scaled
    }
    if (top_) {
        top_->setGeometry(a);
        // A child widget is painted over its parent, so the live card has to be hidden while its
        // picture moves, or it would stay visible in its place.
        top_->setVisible(!moving);
    }
    takePictures();
    update();
}

void SwipeDeck::takePictures() {
    // A grab sends the cards' pending resize events, which can lay the deck out again.
    if (picturing_) return;
    picturing_ = true;
    const auto done = qScopeGuard([this] { picturing_ = false; });
    const bool moving = offset_ != QPointF() || running_ || backAnimating_;
    // Dropped at rest, so the next movement starts with a picture of the card's content at that
    // time.
    if (!moving) topPicture_ = QPixmap();
    else if (top_ && topPicture_.isNull()) topPicture_ = pictureOf(top_);
    // At rest the card behind is pictured afresh when its content changed (a meaning arrived).
    if (behind_ && (behindPicture_.isNull() || (behindStale_ && !moving))) {
        behindPicture_ = pictureOf(behind_);
        behindStale_ = false;
    }
}

void SwipeDeck::invalidateTopPicture() {
    topPicture_ = QPixmap();
    takePictures();
    update();
}

QPixmap SwipeDeck::pictureOf(QWidget* card) {
    if (!card) return {};
    // paintEvent draws the picture at its own size, so the card must have the size of the area
    // before it is grabbed.
    if (card->geometry() != area().toRect()) card->setGeometry(area().toRect());
    ++pictures_;
    return card->grab();
}

void SwipeDeck::dropPictures() {
    topPicture_ = QPixmap();
    behindPicture_ = QPixmap();
}

void SwipeDeck::setInsets(QMargins insets) {
    if (insets == insets_) return;
    insets_ = insets;
    dropPictures();
    placeCards();
}

void SwipeDeck::rebuildTopCard() {
    // A card being dragged or in flight is not replaced, and the request is not kept for later.
    if (running_ || dragging_ || topIndex_ < 0) return;
    delete top_.data();
    top_ = builder_ ? builder_(topIndex_) : nullptr;
    if (top_) top_->setParent(this);
    dropPictures();
    placeCards();
}

void SwipeDeck::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF a = area();
    const QSizeF size = areaSize();
    const QPointF centre = a.center();
    const bool moving = offset_ != QPointF() || running_ || backAnimating_;
    auto drawCard = [&](QWidget* card, const QPixmap& picture, QPointF move, double scale, double radians) {
        if (!card || picture.isNull()) return;
        p.save();
        // The origin goes to the card's moved centre first, so that tilt and scale act around it;
        // the picture is then drawn from minus half its size.
        p.translate(centre + move);
        p.rotate(radians * kRadToDeg);
        p.scale(scale, scale);
        p.drawPixmap(QPointF(-a.width() / 2, -a.height() / 2), picture);
        p.restore();
    };
    if (backAnimating_) {
        // The card that was on top a moment ago settles behind.
        const double t = backT_;
        // As t goes from 0 to 1 the card's own offset fades out while the lift, the smaller scale
        // and the upright position come in. At t = 1 this equals the drawing of a resting card
        // behind, so the end shows no jump.
        const QPointF move = backStart_ * (1 - t) + QPointF(0, -kBehindLift) * t;
        drawCard(behind_, behindPicture_, move, 1 - (1 - kBehindScale) * t, (1 - t) * kTilt * backStart_.x() / size.width());
    } else if (behind_) {
        drawCard(behind_, behindPicture_, QPointF(0, -kBehindLift), kBehindScale, 0);
    }
    // Drawn last to lie over the card behind. The tilt follows the sideways offset: 100 in a width
    // of 400 gives a quarter of kTilt.
    if (top_ && moving) drawCard(top_, topPicture_, offset_, 1, kTilt * offset_.x() / size.width());
}

void SwipeDeck::resizeEvent(QResizeEvent*) {
    // The pictures have the old size; placeCards takes those it needs again.
    dropPictures();
    placeCards();
}

bool SwipeDeck::eventFilter(QObject* watched, QEvent* event) {
    // The hidden card behind gets no paint events: a change of its layout or children tells that
    // its picture is stale. Taken after the event, once the card has settled.
    if (watched == behind_ && !behindStale_ &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded ||
         event->type() == QEvent::ChildRemoved)) {
        behindStale_ = true;
        QTimer::singleShot(0, this, [this] {
            // During a movement the mark stays set, and the placeCards call at its end takes the
            // new picture.
            const bool moving = offset_ != QPointF() || running_ || backAnimating_;
            if (!behindStale_ || moving) return;
            takePictures();
            update();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void SwipeDeck::setOffset(QPointF offset) {
    offset_ = offset;
    if (callbacks_.onDragOffset) callbacks_.onDragOffset(offset_);
    placeCards();
}

void SwipeDeck::updateArmed(bool haptics) {
    const std::optional<SwipeDeckAction> now = swipeDeckArmedAction(offset_, areaSize(), vertical_);
    // Only a change goes further, so a drag held beyond the limit clicks once. Falling back below
    // it is reported too, but without a click.
    if (now == armed_) return;
    armed_ = now;
    if (haptics && armed_) Haptics::selectionClick();
    if (callbacks_.onArmedChanged) callbacks_.onArmedChanged(armed_);
}

void SwipeDeck::beginDrag(QPointF position, qint64 timeMs) {
    if (running_) {
        // Grabbing a card in flight stops it and drops its commit.
        runner_->stop();
        running_ = false;
        pendingEnd_ = nullptr;
    }
    // A back move has already changed index_, so grabbing the returning card only ends the
    // settling of the one behind, which is drawn at rest from here on.
    backAnimating_ = false;
    dragging_ = true;
    lastPointer_ = position;
    velocity_.reset();
    velocity_.add(timeMs, position);
    setCursor(Qt::ClosedHandCursor);
}

void SwipeDeck::moveDrag(QPointF position, qint64 timeMs) {
    if (!dragging_) return;
    const QPointF delta = position - lastPointer_;
    lastPointer_ = position;
    velocity_.add(timeMs, position);
    // The movement is added to the present offset, so a card caught in flight goes on from where
    // it was caught.
    setOffset(offset_ + delta);
    updateArmed(true);
}

void SwipeDeck::cancelDrag() {
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
}

void SwipeDeck::endDrag() {
    if (!dragging_) return;
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    // A button or key can start a move while the pointer is still down; that move then runs on and
    // the release is not judged.
    if (running_) return;
    switch (swipeDeckRelease(offset_, velocity_.velocity(), areaSize(), vertical_)) {
    case SwipeRelease::next: commitForward(SwipeDeckAction::next, {1, 0}); break;
    case SwipeRelease::revision: commitForward(SwipeDeckAction::revision, {0, -1}); break;
    case SwipeRelease::skip: commitForward(SwipeDeckAction::skip, {0, 1}); break;
    case SwipeRelease::backAttempt:
        if (callbacks_.onBackSwipeAttempt) callbacks_.onBackSwipeAttempt();
        snapBack();
        break;
    case SwipeRelease::snapBack: snapBack(); break;
    }
}

void SwipeDeck::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || index_ >= itemCount_) return QWidget::mousePressEvent(e);
    pressed_ = true;
    beginDrag(e->position(), pointerClock_.elapsed());
}

void SwipeDeck::mouseMoveEvent(QMouseEvent* e) {
    if (pressed_) moveDrag(e->position(), pointerClock_.elapsed());
}

void SwipeDeck::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_ || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    pressed_ = false;
    // The release counts as a last movement, so its time enters the speed and a pause before
    // letting go lowers it.
    moveDrag(e->position(), pointerClock_.elapsed());
    endDrag();
}

void SwipeDeck::animateTo(QPointF target, std::function<void()> endStep) {
    animStart_ = offset_;
    animTarget_ = target;
    pendingEnd_ = std::move(endStep);
    // Set before placeCards, which then hides the live card and takes its picture even when the
    // animation starts from offset zero.
    running_ = true;
    placeCards();
    runner_->run(
        {0.0, 1.0, kAnimationMs, kCurve},
        [this](double t) {
            // Written in every animation, but read only while backAnimating_ is set.
            backT_ = t;
            offset_ = animStart_ + (animTarget_ - animStart_) * t;
            if (callbacks_.onDragOffset) callbacks_.onDragOffset(offset_);
            updateArmed(false);
            // The cards were placed and pictured at the start, so a frame needs only a repaint.
            update();
        },
        [this] {
            running_ = false;
            offset_ = animTarget_;
            // Taken out before the call, so that an end step which starts another animation can
            // leave its own step here without it being cleared.
            std::function<void()> end = std::exchange(pendingEnd_, nullptr);
            if (end) end();
            // A snap back has no end step; this call is what shows its live card again.
            placeCards();
        });
}

void SwipeDeck::snapBack() { animateTo({}, nullptr); }

void SwipeDeck::commitForward(SwipeDeckAction action, QPointF direction) {
    if (index_ >= itemCount_) return;
    Haptics::lightImpact();
    const QSizeF size = areaSize();
    // Only the axis of the move goes beyond the area, the other keeps its offset: a card 20 below
    // the centre flies off to the right at that height.
    const QPointF target(direction.x() != 0 ? direction.x() * (size.width() + kFlyBeyond) : offset_.x(),
                         direction.y() != 0 ? direction.y() * (size.height() + kFlyBeyond) : offset_.y());
    // Kept per index, so that commitBack can bring the card in from the side where it left.
    flyOut_.insert(index_, target);
    const int old = index_;
    // index_ changes only when the flight ends, so a card grabbed before that is still the current
    // one.
    animateTo(target, [this, old, action] { finishForward(old, action); });
}

void SwipeDeck::finishForward(int oldIndex, SwipeDeckAction action) {
    // The action is reported while index_ still names the swiped card; the callbacks below come
    // after the rebuild, when the next card is in place. With 3 items the last swipe takes index_
    // from 2 to 3, and completion is reported last.
    if (callbacks_.onAction) callbacks_.onAction(oldIndex, action);
    index_ = oldIndex + 1;
    // Cleared before rebuildCards, so that placeCards finds the deck at rest and shows the new top
    // card live.
    offset_ = {};
    rebuildCards();
    if (callbacks_.onDragOffset) callbacks_.onDragOffset(offset_);
    updateArmed(false);
    platform::announceValueChange(this);
    if (callbacks_.onIndexChanged) callbacks_.onIndexChanged(index_);
    if (index_ >= itemCount_ && callbacks_.onCompleted) callbacks_.onCompleted();
}

void SwipeDeck::commitBack() {
    if (index_ <= 0) {
        snapBack();
        return;
    }
    Haptics::selectionClick();
    index_ -= 1;
    backAnimating_ = true;
    backT_ = 0;
    backStart_ = offset_;
    const QSizeF size = areaSize();
    // offset_ now belongs to the returning card, while backStart_ keeps the place of the one it
    // covers. A card that never left in this deck, as before a later initial index, comes in from
    // the right.
    offset_ = flyOut_.value(index_, QPointF(size.width() + kFlyBeyond, 0));
    // The card on top goes behind: keep its view as the behind card while it settles.
    std::swap(top_, behind_);
    // From index 3 the pair 3 and 4 becomes 4 and 3, while index_ 2 wants 2 and 3. rebuildCards
    // therefore keeps card 3 as the one behind and replaces only card 4 by card 2.
    std::swap(topIndex_, behindIndex_);
    std::swap(topPicture_, behindPicture_);
    watchBehind();
    rebuildCards();
    platform::announceValueChange(this);
    if (callbacks_.onIndexChanged) callbacks_.onIndexChanged(index_);
    // Unlike a forward move, this reports the index being returned to, and before the animation
    // has run.
    if (callbacks_.onAction) callbacks_.onAction(index_, SwipeDeckAction::back);
    animateTo({}, [this] {
        // Cleared before the rebuild, or placeCards would still take the deck as moving and keep
        // the top card hidden.
        backAnimating_ = false;
        rebuildCards();
    });
}

void SwipeDeck::setItemCount(int count) {
    if (count == itemCount_) return;
    itemCount_ = std::max(0, count);
    if (!running_) rebuildCards();
}

void SwipeDeck::trigger(SwipeDeckAction action) {
    // Requests during an animation are dropped, not queued, so quick taps cannot commit the same
    // card twice.
    if (running_) return;
    switch (action) {
    case SwipeDeckAction::next: commitForward(action, {1, 0}); break;
    case SwipeDeckAction::revision: commitForward(action, {0, -1}); break;
    case SwipeDeckAction::skip: commitForward(action, {0, 1}); break;
    case SwipeDeckAction::back: commitBack(); break;
    }
}

const std::function<void()>* SwipeDeckKeys::callbackFor(QKeyEvent* event) const {
    // ShortcutOverride is let through so that a caller can ask whether a key would be used before
    // Qt hands it to a shortcut; handle itself acts on KeyPress alone.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return nullptr;
    const std::function<void()>* fn = nullptr;
    switch (event->key()) {
    case Qt::Key_Right: fn = &onRight; break;
    case Qt::Key_Up: fn = &onUp; break;
    case Qt::Key_Down: fn = &onDown; break;
    case Qt::Key_Left: fn = &onLeft; break;
    case Qt::Key_Backspace:
        if (!backspaceAsLeft) return nullptr;
        fn = &onLeft;
        break;
    case Qt::Key_Space: fn = &onSpace; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: fn = &onEnter; break;
    case Qt::Key_Escape: fn = &onEscape; break;
    default: return nullptr;
    }
    // fn points to a member, so this asks whether that callback is set; a key without one is left
    // to others.
    if (!*fn) return nullptr;
    // Keypad keys carry a modifier of their own, which is removed so that they count as pressed
    // bare.
    if (!acceptsBareShortcut(event->modifiers() & ~Qt::KeypadModifier)) return nullptr;
    return fn;
}

bool SwipeDeckKeys::handle(QKeyEvent* event) const {
    if (event->type() != QEvent::KeyPress) return false;
    const std::function<void()>* fn = callbackFor(event);
    if (!fn) return false;
    // The repeats of a held key are consumed without a call, so one press makes one move and the
    // repeats do not reach other handlers.
    if (event->isAutoRepeat()) return true;
    (*fn)();
    return true;
}

}  // namespace app
