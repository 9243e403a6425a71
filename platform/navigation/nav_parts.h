#pragma once
// Widgets the navigator places inside its root: the barrier under dialogs and sheets, the layer
// that draws a surface while it comes in or goes out, and the default snack bar.

#include "platform/navigation/nav.h"

#include "platform/registry/registry.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace platform {

class Barrier : public QWidget {
    Q_OBJECT
public:
    Barrier(QWidget* parent, QColor color);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QColor color_;
    bool pressed_ = false;
};

// Draws a picture of a surface (and its barrier) at the transition's progress. It covers the
// root and swallows input while it runs.
class SurfaceLayer : public QWidget {
    Q_OBJECT
public:
    SurfaceLayer(QWidget* parent, QPixmap picture, QRect target, Transition transition, QColor barrier, bool rtl,
                 bool entering);
    void start();
    void finish();  // jumps to the end
    void setTarget(QRect target) {
        target_ = target;
        update();
    }
    bool entering() const { return entering_; }
    qreal progress() const { return t_; }

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap picture_;
    QRect target_;
    Transition transition_;
    QColor barrier_;
    bool rtl_;
    bool entering_;
    qreal t_;
    bool done_ = false;
    TweenRunner* tween_;
};

// Runs runner from `from` to `to` over ms along a Qt easing curve, on the platform clock.
void runEased(TweenRunner* runner, qreal from, qreal to, int ms, const QEasingCurve& curve,
              std::function<void(qreal)> onValue, std::function<void()> onDone = {});

// Paints a picture at progress t (0 out, 1 in place) the way the transition says.
void paintTransition(QPainter& p, const QPixmap& picture, const QRect& target, const Transition& transition, qreal t,
                     bool rtl);

class DefaultSnackBar : public QWidget {
    Q_OBJECT
public:
    DefaultSnackBar(const SnackBar& bar, QWidget* parent);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

signals:
    void actionPressed();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor background_;
    QLabel* label_;
    QPushButton* action_ = nullptr;
};

// The navigator's records of its routes.

// The pending result of one route's push.
struct Nav::RouteResult {
    std::optional<QVariant> value;
    std::coroutine_handle<> waiter;

    void complete(QVariant v) {
        if (value) return;
        value = std::move(v);
        if (auto h = std::exchange(waiter, {})) h.resume();
    }
};

// Borrows the state: the awaiting coroutine keeps it alive in a named local.
struct Nav::ResultAwaiter {
    RouteResult* state;
    bool await_ready() const noexcept { return state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    QVariant await_resume() { return *state->value; }
};

struct Nav::Entry {
    Route route;
    QPointer<QWidget> surface;
    QPointer<QWidget> barrier;
    QPointer<SurfaceLayer> layer;  // while coming in
    QPointer<QWidget> focus;       // what had the focus when a route covered it
    Transition transition;
    std::shared_ptr<RouteResult> result = std::make_shared<RouteResult>();
    bool dismissible = true;
    QColor barrierColor;
    Qt::Alignment alignment = Qt::AlignCenter;
    QMargins margins;
    qreal maxHeightFraction = 0.9;
    int maxWidth = 0;
};

// A route that left the stack: its widgets live until its exit is drawn, its objects until then.
struct Nav::Leaving {
    std::unique_ptr<Entry> entry;
    Registry::Detached objects;
    QPointer<SurfaceLayer> layer;
};

}  // namespace platform
