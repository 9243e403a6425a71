// A rounded box drawn in bands has the pixels of the one rounded rect it stands for: filled or
// outlined, at whole and fractional scales, whole or with only a part exposed.
#include "app/infrastructure/widgets/banded_fill.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace app;

namespace {

constexpr double kScales[] = {1.0, 2.0, 1.5};

}  // namespace

// The tall panels of a list, no border: on opaque and clear images.
TEST(BandedFill, PaintsTheSamePixelsAsOneRoundedFill) {
    const QColor tint(40, 90, 200, 56);
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
        for (const double dpr : kScales)
            for (const QRect r : {QRect(0, 0, 400, 1800), QRect(3, -40, 250, 700), QRect(2, 1, 204, 40), QRect(0, 0, 90, 20)})
                for (const QRect exposed : {QRect(0, 0, 420, 1000), QRect(10, 30, 200, 333), QRect(0, 640, 420, 60)}) {
                    QImage plain(QSize(420, 1000) * dpr, format), bands(QSize(420, 1000) * dpr, format);
                    for (QImage* image : {&plain, &bands}) {
                        image->setDevicePixelRatio(dpr);
                        image->fill(format == QImage::Format_RGB32 ? QColor(250, 246, 240) : QColor(Qt::transparent));
                        QPainter p(image);
                        if (exposed != QRect(0, 0, 420, 1000)) p.setClipRect(exposed);  // a whole paint has no clip of its own
                        p.setRenderHint(QPainter::Antialiasing);
                        p.setPen(Qt::NoPen);
                        p.setBrush(tint);
                        if (image == &plain) p.drawRoundedRect(QRectF(r), 12, 12);
                        else drawBandedRoundedRect(p, r, 12, exposed);
                    }
                    EXPECT_EQ(plain, bands) << "format " << int(format) << " dpr " << dpr << " rect " << r.y() << "+"
                                            << r.height() << " exposed " << exposed.y() << "+" << exposed.height();
                }
}

// A tile's box: its border half a pixel in, under the painter's opacity; the painter's pen is
// left as it was.
TEST(BandedFill, ABorderedBoxHasTheRoundedRectsPixels) {
    const QPen border(QColor(20, 60, 200, 26), 1);
    const QPen before(Qt::red, 3);
    auto paint = [&](QSize size, double dpr, const QRect& exposed, bool clipped, bool banded) {
        QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        QPainter p(&image);
        if (clipped) p.setClipRect(exposed);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.55);
        p.setBrush(QColor(221, 227, 255));
        const QRect area(QPoint(), size);
        if (banded) {
            p.setPen(before);
            drawBandedRoundedRect(p, area, 14, exposed, border);
            EXPECT_EQ(p.pen(), before);
        } else {
            p.setPen(border);
            p.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        }
        return image;
    };
    for (const QSize size : {QSize(80, 61), QSize(140, 90), QSize(40, 24)})
        for (const double dpr : kScales)
            for (const QRect& exposed : {QRect(QPoint(), size), QRect(3, 7, size.width() / 2, size.height() / 2)})
                for (const bool clipped : {false, true}) {
                    // Without a clip only the whole box is a paint's exposed rect.
                    if (!clipped && exposed != QRect(QPoint(), size)) continue;
                    SCOPED_TRACE(QStringLiteral("%1x%2 at %3, clipped %4").arg(size.width()).arg(size.height()).arg(dpr).arg(clipped).toStdString());
                    EXPECT_EQ(paint(size, dpr, exposed, clipped, true), paint(size, dpr, exposed, clipped, false));
                }
}
