#pragma once
// A card deck: one card on top, the next one behind it; the top card is dragged right (known),
// up (review) or down (skip) to commit it, and a back brings the previous card in from where it
// left. The deck knows nothing of roots: its owner gives the card count, a builder and callbacks.
// Also the release decision as a pure function, the release speed from the pointer's last
// samples, and the one-key shortcuts of a deck.

#include "app/presentation/shared/journey/swipe_deck.controller.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class TweenRunner;
}

namespace app {

// What releasing the top card does.
enum class SwipeRelease { next, revision, skip, backAttempt, snapBack };

// The move that releasing now would commit, from the offset alone.
std::optional<SwipeDeckAction> swipeDeckArmedAction(QPointF offset, QSizeF area, bool verticalSwipes);
// The release, from the offset and the speed (logical pixels per second). Comparisons are strict.
SwipeRelease swipeDeckRelease(QPointF offset, QPointF velocity, QSizeF area, bool verticalSwipes);

// The pointer's speed over its last ~100 ms of samples.
class SwipeVelocityTracker {
public:
    static constexpr qint64 kWindowMs = 100;
    void reset() { samples_.clear(); }
    void add(qint64 timeMs, QPointF position);
    QPointF velocity() const;

private:
    struct Sample {
        qint64 t;
        QPointF p;
    };
    QList<Sample> samples_;
};

class SwipeDeck : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 240;
    static constexpr double kTilt = 0.12;
    static constexpr double kFlyBeyond = 200;
    static constexpr double kBehindLift = 20;
    static constexpr double kBehindScale = 0.95;

    struct Callbacks {
        std::function<void(int, SwipeDeckAction)> onAction;
        std::function<void()> onCompleted;
        std::function<void(int)> onIndexChanged;
        std::function<void()> onBackSwipeAttempt;
        std::function<void(QPointF)> onDragOffset;
        std::function<void(std::optional<SwipeDeckAction>)> onArmedChanged;
    };

    SwipeDeck(int itemCount, std::function<QWidget*(int index)> itemBuilder, Callbacks callbacks, int initialIndex = 0,
              bool verticalSwipes = true, SwipeDeckController* controller = nullptr, QMargins insets = {},
              QWidget* parent = nullptr);
    ~SwipeDeck() override;

    int index() const { return index_; }
    int itemCount() const { return itemCount_; }
    QPointF offset() const { return offset_; }
    bool isAnimating() const;
    bool isDragging() const { return dragging_; }
    std::optional<SwipeDeckAction> armed() const { return armed_; }
    // A move from outside (buttons, keys); ignored while an animation runs.
    void trigger(SwipeDeckAction action);
    bool canGoBack() const { return index_ > 0; }
    // More (or fewer) cards than at first: a revision round appends the copy of a skipped card.
    void setItemCount(int count);
    QWidget* topCard() const { return top_; }
    void setInsets(QMargins insets);
    QMargins insets() const { return insets_; }
    // The top card changed its look while it moves: take a new picture of it.
    void invalidateTopPicture();
    // Builds the top card again (at rest only; a moving card keeps its view).
    void rebuildTopCard();
    // How many pictures of cards were taken (for the frame bench and tests).
    int picturesTaken() const { return pictures_; }

    // The drag itself, for the pointer and for tests: positions in the deck's coordinates, times
    // in milliseconds.
    void beginDrag(QPointF position, qint64 timeMs);
    void moveDrag(QPointF position, qint64 timeMs);
    void endDrag();
    void cancelDrag();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRectF area() const;
    QSizeF areaSize() const;
    void rebuildCards();
    void placeCards();
    void updateArmed(bool haptics);
    void setOffset(QPointF offset);
    void animateTo(QPointF target, std::function<void()> endStep);
    void snapBack();
    void commitForward(SwipeDeckAction action, QPointF direction);
    void commitBack();
    void finishForward(int oldIndex, SwipeDeckAction action);
    QPixmap pictureOf(QWidget* card);
    void dropPictures();
    // Pictures are taken here, never while painting (a grab inside a paint event repaints
    // recursively): the moving top card once per move, the card behind whenever it is stale.
    void takePictures();
    void watchBehind();

    int itemCount_;
    std::function<QWidget*(int)> builder_;
    Callbacks callbacks_;
    bool vertical_;
    QPointer<SwipeDeckController> controller_;
    QMargins insets_;
    int index_ = 0;
    QPointF offset_;
    QHash<int, QPointF> flyOut_;
    std::optional<SwipeDeckAction> armed_;
    bool dragging_ = false;
    bool backAnimating_ = false;
    QPointF backStart_;
    double backT_ = 0;
    QPointF animStart_;
    QPointF animTarget_;
    std::function<void()> pendingEnd_;
    platform::TweenRunner* runner_;
    bool running_ = false;
    QPointer<QWidget> top_;
    QPointer<QWidget> behind_;
    // Pictures of the cards while they move: taken once per move, not once per frame.
    QPixmap topPicture_;
    QPixmap behindPicture_;
    int pictures_ = 0;
    bool behindStale_ = false;
    bool picturing_ = false;
    int topIndex_ = -1;
    int behindIndex_ = -1;
    QPointF lastPointer_;
    SwipeVelocityTracker velocity_;
    QElapsedTimer pointerClock_;
    QPoint pressAt_;
    bool pressed_ = false;
};

// The one-key shortcuts of a deck: arrows, Space, Enter and Escape (Backspace as left when
// asked). Only key-down events act, only when a bare shortcut may fire; a held key's repeats are
// taken without acting.
struct SwipeDeckKeys {
    std::function<void()> onRight, onUp, onDown, onLeft, onSpace, onEnter, onEscape;
    bool backspaceAsLeft = false;
    // Whether the event was taken.
    bool handle(QKeyEvent* event) const;
    // Whether handle() would take it (for a shortcut override: the key is the deck's, not a
    // window shortcut's).
    bool takes(QKeyEvent* event) const { return callbackFor(event) != nullptr; }

private:
    const std::function<void()>* callbackFor(QKeyEvent* event) const;
};

}  // namespace app
