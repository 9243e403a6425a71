#pragma once
// Three small elements between the reader's scrolling views and the rest of the reader: the scroll
// gate that says whether a reading view is idle, scrolling or dragged fast (so costly work waits),
// the mouse-wheel page turner of the horizontal pagers, and the downward pull that opens search.

#include "platform/registry/rx.h"

#include <QObject>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QWidget;

namespace app {

// One scroll notification of a reading view, as its scrolling view reports it.
struct MushafScrollNotification {
    enum class Kind { start, update, end, other };
    Kind kind = Kind::other;
    // 0 for the watched view itself; a scroll view nested inside it reports 1 or more.
    int depth = 0;
    // The user's pointer moves the view (a finger, pen or mouse drag).
    bool drag = false;
    double delta = 0;
    double viewport = 0;
    // The drag event's own time, when the source gives one.
    std::optional<qint64> stampMicros;
};

class MushafScrollGate : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kQuietMicros = 160'000;
    static constexpr qint64 kIdleDelayMs = 80;
    static constexpr double kFastViewports = 1.75;

    explicit MushafScrollGate(std::function<void()> onIdle, std::function<void()> onActive = {},
                              QObject* parent = nullptr);
    ~MushafScrollGate() override;

    // Always false: the notification keeps going.
    bool handle(const MushafScrollNotification& n);
    void dispose();

    platform::Rx<bool> fast = false;
    platform::Rx<bool> active = false;
    bool dragging() const { return dragging_; }
    bool scrollIdle() const { return quietTimer_ == 0; }
    // Settling: quiet again, the idle callback still pending.
    bool settling() const { return quietTimer_ == 0 && idleTimer_ != 0; }
    double velocity() const { return velocity_; }

    // Wires a platform pager or list (their scroll signals) to handle().
    template <typename View>
    void watch(View* view, std::function<double()> viewportLength) {
        using Kind = MushafScrollNotification::Kind;
        connect(view, &View::scrollStarted, this, [this, viewportLength](bool drag) {
            handle({Kind::start, 0, drag, 0, viewportLength(), std::nullopt});
        });
        connect(view, &View::scrollUpdated, this, [this, viewportLength](double delta, bool drag) {
            handle({Kind::update, 0, drag, delta, viewportLength(), std::nullopt});
        });
        connect(view, &View::scrollEnded, this, [this] { handle({Kind::end}); });
    }

private:
    qint64 nowMicros() const;
    void hold();
    void onQuietElapsed();
    void settle();
    void sample(const MushafScrollNotification& n);
    void cancelQuiet();
    void cancelIdle();

    std::function<void()> onIdle_;
    std::function<void()> onActive_;
    bool dragging_ = false;
    qint64 startedMicros_ = 0;
    qint64 lastSampleMicros_ = 0;
    std::optional<qint64> lastEventStamp_;
    qint64 lastActivityMicros_ = 0;
    double velocity_ = 0;
    quint64 quietTimer_ = 0;
    quint64 idleTimer_ = 0;
    bool disposed_ = false;
};

// Turns pages with the mouse wheel over a horizontal pager: deltas add up to a threshold, a
// reversal starts again, and a turn is followed by a short pause in which the wheel is ignored.
class MushafWheelPageTurner : public QObject {
    Q_OBJECT
public:
    static constexpr double kThreshold = 40;
    static constexpr qint64 kCooldownMs = 240;

    MushafWheelPageTurner(QWidget* target, std::function<void(bool forward)> onTurn);
    // One vertical wheel delta in logical pixels, positive towards the reader (wheel down).
    void onDelta(double dy);
    double accumulated() const { return accumulated_; }
    // A scroll view inside the pager (a width-fitted page) that keeps the wheel while it can
    // still scroll in the wheel's direction.
    void watchNested(QAbstractScrollArea* area);
    // Qt's wheel angle (eighths of a degree, 120 a notch, positive away from the reader) in the
    // logical pixels above.
    static double logicalDeltaOf(int angleDeltaY);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> onTurn_;
    double accumulated_ = 0;
    std::optional<qint64> turnedAtMs_;
};

// The reader's search as a downward pull sees it.
class MushafPullSearchSink {
public:
    virtual ~MushafPullSearchSink() = default;
    virtual void dragUpdate(double progress) = 0;
    virtual void dragEnd(bool open) = 0;
    virtual void close() = 0;
    virtual double pullProgress() const = 0;
};

// A downward vertical drag over the single-page pager pulls the search open.
class MushafPullSearchHost {
public:
    static constexpr double kReferenceFraction = 0.45;
    static constexpr double kOpenProgress = 0.33;
    static constexpr double kOpenVelocity = 700;

    MushafPullSearchHost(MushafPullSearchSink* sink, double screenHeight);
    void dragStart();
    void dragUpdate(double dy);
    void dragEnd(double velocityY);
    void dragCancel();
    double pullDistance() const { return pullDistance_; }
    void setScreenHeight(double h) { reference_ = kReferenceFraction * h; }
    // Feeds the pager's vertical-drag signals into the host (alive as long as context).
    template <typename Pager>
    void watch(Pager* pager, QObject* context) {
        QObject::connect(pager, &Pager::verticalDragStarted, context, [this] { dragStart(); });
        QObject::connect(pager, &Pager::verticalDragUpdated, context, [this](double dy) { dragUpdate(dy); });
        QObject::connect(pager, &Pager::verticalDragEnded, context, [this](double v) { dragEnd(v); });
    }

private:
    MushafPullSearchSink* sink_;
    double reference_;
    double pullDistance_ = 0;
};

}  // namespace app
