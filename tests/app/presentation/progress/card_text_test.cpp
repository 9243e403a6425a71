// How the progress cards draw one piece of text: in the card's direction whatever the text
// starts with, and never clipped to its box.

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/progress/widgets/jewel.widget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using namespace app;

QFont cardFont() {
    AppTheme::loadFonts();
    return appTextTheme().apply({QStringLiteral("Montserrat"), QStringLiteral("Cairo")}, Qt::black).titleSmall.font();
}

QImage drawn(const QString& text, QRectF box, QSize size = {360, 40}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(cardFont());
    p.setPen(Qt::black);
    drawCardText(p, box, Qt::AlignVCenter | Qt::AlignRight, text, Qt::RightToLeft);
    return image;
}

bool inkAt(const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) < 160) return true;
    return false;
}

// The width of the rightmost run of ink, a gap of 4 empty columns (a space) ending it.
int rightmostRun(const QImage& image) {
    int x = image.width() - 1;
    while (x >= 0 && !inkAt(image, x)) --x;
    const int end = x;
    int gap = 0, start = x;
    for (; x >= 0 && gap < 4; --x) {
        if (inkAt(image, x)) {
            gap = 0;
            start = x;
        } else {
            ++gap;
        }
    }
    return end - start + 1;
}

TEST(CardTextTest, ANumberMarkedLeftToRightStillComesFirstRightToLeft) {
    // "123456 يومًا" reads number first: from the right, the number's pixels come before the word's.
    const QRectF box(0, 0, 360, 40);
    const QImage whole = drawn(QStringLiteral("\u200E123456 يومًا"), box);
    const QImage number = drawn(QStringLiteral("\u200E123456"), box);
    const int w = rightmostRun(number);
    ASSERT_GT(w, 10);
    EXPECT_NEAR(rightmostRun(whole), w, 2);
}

TEST(CardTextTest, DotsBelowTheBoxAreNotCut) {
    // A box too low for the font: the two dots of a final "ي" still reach below it.
    const QImage image = drawn(QStringLiteral("في"), QRectF(0, 4, 360, 14), {360, 40});
    int below = 0;
    for (int y = 18; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++below;
    EXPECT_GT(below, 0);
}

}  // namespace
