// Figures in equal cells: a count that changes its digits keeps its width and leaves the rest of
// its line where it was, in the app's own proportional-figure face.
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/tabular_figures.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace app;

namespace {

// The text drawn right-aligned in black on white, with tabular figures or as Qt draws it.
QImage drawnRightToLeft(const QString& text, const QFont& font, bool tabular, int width) {
    QImage img(width, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    QTextOption o(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    o.setTextDirection(Qt::RightToLeft);
    if (tabular) drawTabularText(p, QRectF(img.rect()), text, o);
    else p.drawText(QRectF(img.rect()), text, o);
    return img;
}

// The leftmost inked column of the text drawn right-aligned (or none).
int leftInk(const QString& text, const QFont& font, bool tabular) {
    const QImage img = drawnRightToLeft(text, font, tabular, 320);
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) return x;
    return -1;
}

}  // namespace

TEST(TabularFigures, ACountKeepsItsWidthAndTheLineItsPlace) {
    AppTheme::loadFonts();
    QFont font = AppTheme::instance().current().textTheme.titleLarge.withWeight(800).font();
    font.setPixelSize(26);
    const QFontMetricsF m(font);
    if (m.horizontalAdvance(QStringLiteral("1")) == m.horizontalAdvance(QStringLiteral("8")))
        GTEST_SKIP() << "this face's figures are tabular already";
    const QStringList shown{QStringLiteral("11%"), QStringLiteral("48%"), QStringLiteral("80%")};
    for (const QString& t : shown) EXPECT_DOUBLE_EQ(tabularTextWidth(t, font), tabularTextWidth(shown.first(), font)) << t.toStdString();
    // A right-aligned line "1 من 20" and "8 من 20": the words and the second number stay put.
    const QString a = QStringLiteral("1 من 20 جذراً"), b = QStringLiteral("8 من 20 جذراً");
    EXPECT_NE(leftInk(a, font, false), leftInk(b, font, false));  // proportional as drawn plainly
    EXPECT_EQ(leftInk(a, font, true), leftInk(b, font, true));
    // Every character is still drawn: as wide as the plain text give or take the digit cells.
    EXPECT_GT(leftInk(a, font, true), 0);
}

// A line whose figures are all the widest one is drawn as the plain text draws it: each number,
// the one after "من" too, in its own place among the right-to-left words.
TEST(TabularFigures, EachNumberIsDrawnInItsOwnPlace) {
    AppTheme::loadFonts();
    QFont font = AppTheme::instance().current().textTheme.bodySmall.font();
    font.setPixelSize(18);
    const QFontMetricsF m(font);
    QChar widest(u'0');
    for (char16_t d = u'0'; d <= u'9'; ++d)
        if (m.horizontalAdvance(QChar(d)) > m.horizontalAdvance(widest)) widest = QChar(d);
    const auto drawn = [&](const QString& text, bool tabular) { return drawnRightToLeft(text, font, tabular, 420); };
    for (const QString& pattern : {QStringLiteral("W من W جذور · بقي W"), QStringLiteral("WW من WW جذرًا"), QStringLiteral("WW%")}) {
        const QString text = QString(pattern).replace(QLatin1Char('W'), widest);
        // The columns that carry ink: a number drawn elsewhere leaves its own columns empty.
        const auto inkedColumns = [](const QImage& img) {
            QList<bool> columns(img.width(), false);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 128) columns[x] = true;
            return columns;
        };
        const QList<bool> plain = inkedColumns(drawn(text, false)), tabular = inkedColumns(drawn(text, true));
        int differing = 0;
        for (int x = 0; x < int(plain.size()); ++x) differing += plain[x] != tabular[x];
        EXPECT_LE(differing, 4) << text.toStdString();
    }
}
