/*
 * Moves a picture from a start box to a target widget in a mouse-transparent overlay above the
 * routes. The constructor marks the target as flying and starts the ticker, ticks advance t_ and
 * repaint, and finish() marks the landing and deletes the overlay. A QPointer covers a target that
 * is destroyed in flight.
 */
#include "app/presentation/membership/widgets/flight.overlay.h"

#include "platform/navigation/nav.h"
#include "platform/views/curves.h"

#include <QPainter>

#include <algorithm>

namespace app {

void FlightOverlay::launch(const std::function<FlightOverlay*()>& make) {
    platform::Nav* nav = platform::Nav::tryInstance();
    // Without an overlay make() is not called, so the target is not marked as flying.
    if (!nav || !nav->overlayContext()) return;
    nav->insertOverlay(make(), true);
}

FlightOverlay::FlightOverlay(QWidget* target, QRect fromInWindow, int ms, Flying flying)
    : target_(target), from_(fromInWindow), ms_(ms), flying_(std::move(flying)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&ticker_, &platform::Ticker::tick, this, [this](qint64 elapsed) {
        t_ = std::clamp(double(elapsed) / std::max(1, ms_), 0.0, 1.0);
        update();
        if (t_ >= 1) finish();
    });
    flying_(*target_, true);
    ticker_.start();
}

void FlightOverlay::finish() {
    ticker_.stop();
    if (target_) flying_(*target_, false);
    deleteLater();
}

void FlightOverlay::paintEvent(QPaintEvent*) {
    if (!target_) return finish();
    // Read anew on each paint, so the flight still lands right when the target moves or resizes.
    const QRect to(target_->mapTo(target_->window(), QPoint()), target_->size());
    const QPoint origin = mapFrom(window(), QPoint());
    const double e = platform::Curves::easeInOut.transform(t_);
    const QRectF now(from_.x() + (to.x() - from_.x()) * e + origin.x(), from_.y() + (to.y() - from_.y()) * e + origin.y(),
                     from_.width() + (to.width() - from_.width()) * e, from_.height() + (to.height() - from_.height()) * e);
    QPainter p(this);
    paintFlight(p, now);
}

}  // namespace app
