/*
 * Checks the PNG writer by a round trip: a generated image is encoded, Qt's own reader decodes the
 * bytes, and the two are compared pixel by pixel in a common format. The sizes run from one pixel
 * to a full poster, with and without alpha, and the opaque case is repeated for several source
 * layouts. A null image must give empty bytes.
 */
#include "platform/images/png_writer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Gradients, hard edges and noise, so that every filter case and several bands are met.
QImage sample(QSize size, bool seeThrough) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed makes the image the same on every run, so a failure can be repeated.
    quint32 noise = 12345;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits by definition, which this generator needs. The
            // higher bits are used below: a shift by 28 gives 0 to 15, a shift by 24 gives 0 to
            // 255.
            noise = noise * 1103515245u + 12345u;
            const int a = seeThrough ? int((x * 7 + y * 3 + (noise >> 28)) % 256) : 255;
            img.setPixelColor(x, y, QColor((x * 5) % 256, (y * 3) % 256, int(noise >> 24), a));
        }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 200, 90, seeThrough ? 120 : 255));
    p.drawEllipse(QRectF(size.width() * 0.2, size.height() * 0.3, size.width() * 0.5, size.height() * 0.4));
    return img;
}

}  // namespace

TEST(PngWriterTest, DecodesToTheSamePixels) {
    struct Case {
        QSize size;
        bool alpha;
    };
    const Case cases[] = {
        {{1, 1}, false},     {{1, 1}, true},       // one pixel
        {{3, 700}, false},   {{5, 999}, true},     // narrow and tall: many bands
        {{1080, 1920}, false},                     // a poster
        {{257, 95}, true},                         // fewer rows than a band
    };
    for (const Case& c : cases) {
        const QImage image = sample(c.size, c.alpha);
        const QByteArray bytes = platform::writePng(image, c.alpha);
        ASSERT_FALSE(bytes.isEmpty()) << c.size.width() << "x" << c.size.height();
        QImage back;
        ASSERT_TRUE(back.loadFromData(bytes, "PNG")) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(back.hasAlphaChannel(), c.alpha);
        // The source holds premultiplied colours, so the writer has to undo the alpha just as Qt's
        // conversion does; a rounding difference of one step in one channel fails here.
        EXPECT_TRUE(back.convertToFormat(QImage::Format_ARGB32) == image.convertToFormat(QImage::Format_ARGB32))
            << c.size.width() << "x" << c.size.height() << (c.alpha ? " with alpha" : "");
    }
}

TEST(PngWriterTest, AnOpaqueImageWrittenWithoutAlphaDropsNothingElse) {
    QImage image = sample({64, 300}, false);
    // The same picture in three memory layouts: four bytes with an unused alpha, four with a real
    // one, and three with none.
    for (const QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        const QImage in = image.convertToFormat(f);
        QImage back;
        ASSERT_TRUE(back.loadFromData(platform::writePng(in, false), "PNG")) << int(f);
        EXPECT_TRUE(back.convertToFormat(QImage::Format_RGB32) == image.convertToFormat(QImage::Format_RGB32)) << int(f);
    }
}

TEST(PngWriterTest, ANullImageGivesNoBytes) { EXPECT_TRUE(platform::writePng(QImage(), false).isEmpty()); }
