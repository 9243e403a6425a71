#include "app/presentation/word_image/widgets/word_image_photo.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "platform/net/network_image.h"
#include "platform/views/svg_icon.h"

#include <QPainter>

namespace app {

namespace {
const QColor kFallbackIconColor(0x94, 0xA3, 0xB8);  // a muted slate
}  // namespace

WordImagePhoto::WordImagePhoto(QString url, bool lowerHalf, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), lowerHalf_(lowerHalf) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto& loader = platform::NetworkImageLoader::instance();
    connect(&loader, &platform::NetworkImageLoader::finished, this, [this](const QString& u) {
        if (u == url_) update();
    });
    // Asked once at construction: an address that may not be fetched fails here, sending nothing.
    if (!url_.isEmpty()) loader.image(url_);
}

bool WordImagePhoto::showsFallback() const {
    if (url_.isEmpty()) return true;
    return !platform::NetworkImageLoader::instance().image(url_).has_value();
}

void paintWordImagePhoto(QPainter& p, const QRectF& box, const QString& url, bool lowerHalf) {
    const std::optional<QImage> picture = url.isEmpty() ? std::nullopt : platform::NetworkImageLoader::instance().image(url);
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    if (!picture || picture->isNull()) {
        p.fillRect(box, AppTheme::light().appColors.primarySurface);
        // From the icon cache: a grid of loading tiles would otherwise parse the drawing per tile.
        const double s = WordImagePhoto::kFallbackIcon;
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QPixmap icon = platform::SvgIcon::pixmap(appIconPath(QStringLiteral("image")), kFallbackIconColor, QSize(int(s), int(s)), dpr);
        p.drawPixmap(QRectF(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), icon, QRectF(icon.rect()));
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The area is as wide as the box and twice as tall; the picture covers it.
    const QSizeF area(box.width(), box.height() * 2.0);
    const QSizeF pic = picture->size();
    const double scale = std::max(area.width() / pic.width(), area.height() / pic.height());
    const QSizeF drawn(pic.width() * scale, pic.height() * scale);
    const QPointF areaTop(box.left(), lowerHalf ? box.top() - box.height() : box.top());
    const QRectF target(areaTop.x() + (area.width() - drawn.width()) / 2, areaTop.y() + (area.height() - drawn.height()) / 2, drawn.width(),
                        drawn.height());
    p.drawImage(target, *picture);
    p.restore();
}

void WordImagePhoto::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintWordImagePhoto(p, QRectF(rect()), url_, lowerHalf_);
}

}  // namespace app
