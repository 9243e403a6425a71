#pragma once
// A picture on its way from where it was tapped to its target's place, drawn above every route
// in the navigator's overlay and eased in and out over its time; the target is told when the
// flight takes off and when it lands.

#include "platform/views/ticker.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;

namespace app {

class FlightOverlay : public QWidget {
public:
    // Shows the flight make() builds, where the navigator has an overlay to put it in.
    static void launch(const std::function<FlightOverlay*()>& make);
    void finish();
    double progress() const { return t_; }

protected:
    using Flying = std::function<void(QWidget& target, bool flying)>;
    FlightOverlay(QWidget* target, QRect fromInWindow, int ms, Flying flying);
    QWidget* target() const { return target_; }
    // Draws the picture in the box it has reached.
    virtual void paintFlight(QPainter& p, const QRectF& now) = 0;
    void paintEvent(QPaintEvent*) final;

private:
    QPointer<QWidget> target_;
    QRect from_;
    int ms_;
    Flying flying_;
    double t_ = 0;
    platform::Ticker ticker_{this};
};

}  // namespace app
