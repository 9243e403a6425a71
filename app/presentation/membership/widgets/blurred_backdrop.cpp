/*
 * Keeps the sharp picture until the first paint, then swaps it for a blurred pixmap and frees the
 * original, so later paints just draw.
 */
#include "app/presentation/membership/widgets/blurred_backdrop.h"

#include "platform/views/blur.h"

#include <QPainter>

namespace app {

void BlurredBackdrop::paint(QPainter& p, const QRect& box) {
    if (blurred_.isNull() && !behind_.isNull()) {
        QImage img = behind_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Scaling by the pixel ratio keeps the blur equally wide on screen: sigma 6 at ratio 2
        // becomes 12.
        platform::blurImage(img, sigma_ * img.devicePixelRatio());
        blurred_ = QPixmap::fromImage(img);
        behind_ = {};
    }
    if (!blurred_.isNull()) p.drawPixmap(box, blurred_);
}

}  // namespace app
