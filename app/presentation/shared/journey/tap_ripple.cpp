/*
 * Grows a translucent circle from the press point until it covers the owner, then fades it out.
 * The fade waits for both the end of the growth and the release, and whichever comes last starts
 * it, so a quick tap still shows the full circle.
 */
#include "app/presentation/shared/journey/tap_ripple.h"

#include "app/infrastructure/theme/app_theme.h"
#include "platform/views/curves.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace app {

TapRipple::TapRipple(QWidget* owner) : QObject(owner), owner_(owner) {}

void TapRipple::press(QPointF at) {
    if (AppTheme::instance().reduceMotion.peek()) return;
    fade_.stop();
    held_ = true;
    centre_ = at;
    opacity_ = 1;
    // Far enough to cover the farthest corner of the owner from the press.
    const QRectF r = owner_->rect();
    double reach = 0;
    for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        reach = std::max(reach, std::hypot(corner.x() - at.x(), corner.y() - at.y()));
    grow_.run({0.0, reach, kGrowMs, platform::Curves::easeOut}, [this](double v) {
        radius_ = v;
        owner_->update();
    }, [this] {
        if (!held_) fade();
    });
}

void TapRipple::release() {
    // A press ignored under reduced motion leaves held_ false, so its release starts no fade.
    if (!held_) return;
    held_ = false;
    if (!grow_.isRunning()) fade();
}

void TapRipple::fade() {
    fade_.run({opacity_, 0.0, kFadeMs, platform::Curves::easeOut}, [this](double v) {
        opacity_ = v;
        owner_->update();
    });
}

void TapRipple::paint(QPainter& p, const QPainterPath& shape, QColor color) const {
    if (opacity_ <= 0 || radius_ <= 0) return;
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    // The factors multiply: an opaque colour is painted at 0.16 at first and at 0.08 once opacity_
    // has dropped to 0.5.
    color.setAlphaF(color.alphaF() * kAlpha * opacity_);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre_, radius_, radius_);
    p.restore();
}

}  // namespace app
