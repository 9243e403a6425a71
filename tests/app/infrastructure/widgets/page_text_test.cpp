// Text drawn by hand in the page's direction: an Arabic line keeps its closing mark at its end
// (the left), numbers and Latin text keep the order they had, the alignment keeps its sides, and
// the kit's painted texts on a right-to-left page look as an application started right to left
// would draw them.
#include "app/infrastructure/widgets/clamped_text.widget.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"

#include "tests/app/infrastructure/support.h"
#include "tests/support/as_arabic_app.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextOption>

#include <gtest/gtest.h>

#include <functional>

using namespace app;

namespace {

const QRectF kBox(10, 0, 280, 40);

// The text drawn black on white by the call, the painter in the application's direction as it is
// on a widget.
QImage drawn(const std::function<void(QPainter&)>& draw) {
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setLayoutDirection(QGuiApplication::layoutDirection());
    p.setPen(Qt::black);
    draw(p);
    return image;
}

// The columns that hold ink.
std::pair<int, int> inkSpan(const QImage& image) {
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

}  // namespace

TEST(PageText, AnArabicLineKeepsItsClosingMarkAtItsEndOnTheLeft) {
    const QString words = QStringLiteral("أحسنت");
    for (const QString& mark : {QStringLiteral("!"), QStringLiteral("»"), QStringLiteral(":")}) {
        SCOPED_TRACE(mark.toStdString());
        // By flags and by an option without a direction.
        const auto draw = [&](const QString& text, bool onPage, bool byOption = false) {
            return drawn([&](QPainter& p) {
                const int flags = Qt::AlignRight | Qt::AlignVCenter;
                if (byOption) drawPageText(p, kBox, text, QTextOption(Qt::Alignment(flags)), Qt::RightToLeft);
                else if (onPage) drawPageText(p, kBox, flags, text, Qt::RightToLeft);
                else p.drawText(kBox, flags, text);
            });
        };
        // The words stay where they stood alone, at the right edge; the mark comes after them.
        const QImage alone = draw(words, true);
        const QImage marked = draw(words + mark, true);
        const int wordsLeft = inkSpan(alone).first;
        EXPECT_EQ(alone.copy(wordsLeft, 0, alone.width() - wordsLeft, alone.height()),
                  marked.copy(wordsLeft, 0, marked.width() - wordsLeft, marked.height()));
        EXPECT_LT(inkSpan(marked).first, wordsLeft - 1);
        // An option lays the line out alike, to the pixel's fraction.
        const QImage aloneByOption = draw(words, true, true);
        const QImage markedByOption = draw(words + mark, true, true);
        EXPECT_NEAR(inkSpan(markedByOption).second, inkSpan(aloneByOption).second, 1);
        EXPECT_LT(inkSpan(markedByOption).first, inkSpan(aloneByOption).first - 1);
        // The painter alone, in the application's direction, set the mark at the right edge and
        // pushed the words away from it.
        const QImage plain = draw(words + mark, false);
        EXPECT_NE(alone.copy(wordsLeft, 0, alone.width() - wordsLeft, alone.height()),
                  plain.copy(wordsLeft, 0, plain.width() - wordsLeft, plain.height()));
    }
}

TEST(PageText, NumbersAndLatinTextKeepTheOrderTheyHad) {
    for (const QString& text : {QStringLiteral("12 - 3"), QStringLiteral("+5"), QStringLiteral("Tavrel 2"), QStringLiteral("3 / 10")}) {
        SCOPED_TRACE(text.toStdString());
        const QImage plain = drawn([&](QPainter& p) { p.drawText(kBox, Qt::AlignCenter, text); });
        EXPECT_EQ(drawn([&](QPainter& p) { drawPageText(p, kBox, Qt::AlignCenter, text, Qt::RightToLeft); }), plain);
        EXPECT_EQ(drawn([&](QPainter& p) { drawPageText(p, QPointF(20, 25), text, Qt::RightToLeft); }),
                  drawn([&](QPainter& p) { p.drawText(QPointF(20, 25), text); }));
    }
}

TEST(PageText, TheAlignmentKeepsTheSidesItHad) {
    const QString text = QStringLiteral("مرحبًا بك!");
    for (const int flags : {int(Qt::AlignLeft | Qt::AlignVCenter), int(Qt::AlignRight | Qt::AlignVCenter), int(Qt::AlignVCenter),
                            int(Qt::AlignCenter)}) {
        SCOPED_TRACE(flags);
        const auto [plainLeft, plainRight] = inkSpan(drawn([&](QPainter& p) { p.drawText(kBox, flags, text); }));
        const auto [left, right] = inkSpan(drawn([&](QPainter& p) { drawPageText(p, kBox, flags, text, Qt::RightToLeft); }));
        EXPECT_NEAR(left, plainLeft, 2);
        EXPECT_NEAR(right, plainRight, 2);
    }
    // From a point, the line still starts there.
    const auto [plainLeft, plainRight] = inkSpan(drawn([&](QPainter& p) { p.drawText(QPointF(40, 25), text); }));
    const auto [left, right] = inkSpan(drawn([&](QPainter& p) { drawPageText(p, QPointF(40, 25), text, Qt::RightToLeft); }));
    EXPECT_NEAR(left, plainLeft, 2);
    EXPECT_NEAR(right, plainRight, 2);
    // An option's alignment, too.
    for (const Qt::Alignment alignment : {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter}) {
        const QTextOption option(alignment);
        const auto [optionLeft, optionRight] = inkSpan(drawn([&](QPainter& p) { p.drawText(kBox, text, option); }));
        const auto [pageLeft, pageRight] = inkSpan(drawn([&](QPainter& p) { drawPageText(p, kBox, text, option, Qt::RightToLeft); }));
        EXPECT_NEAR(pageLeft, optionLeft, 2);
        EXPECT_NEAR(pageRight, optionRight, 2);
    }
}

TEST(PageText, AnOptionThatNamesItsDirectionKeepsIt) {
    const QString text = QStringLiteral("مرحبًا بك!");
    QTextOption ltr(Qt::AlignCenter);
    ltr.setTextDirection(Qt::LeftToRight);
    EXPECT_EQ(drawn([&](QPainter& p) { drawPageText(p, kBox, text, ltr, Qt::RightToLeft); }),
              drawn([&](QPainter& p) { p.drawText(kBox, text, ltr); }));
    EXPECT_TRUE(holdsRightToLeftLetter(text));
    EXPECT_FALSE(holdsRightToLeftLetter(QStringLiteral("12 - 3 ×")));
}

class PageTextWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::useBuildDataDir();
        test::resetTheme();
        // The page is right to left while the application keeps its default direction, as in the app.
        ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        page.setLayoutDirection(Qt::RightToLeft);
    }
    void TearDown() override { test::resetTheme(); }
    QWidget page;
};

TEST_F(PageTextWidgetTest, AClampedTextEndsItsLastLineWithTheEllipsisOnTheLeft) {
    auto* text = new ClampedText(QStringLiteral("كلمة تتبعها كلمة أخرى ثم كلمات كثيرة لا يسعها سطر واحد من هذا العرض الضيق"),
                                 TextStyle{}, 1, &page);
    text->resize(180, text->heightForWidth(180));
    page.resize(text->size());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QImage shot = text->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto rowsOfInk = [&](int from, int to) {
        int rows = 0;
        for (int y = 0; y < shot.height(); ++y) {
            bool any = false;
            for (int x = from; x <= to; ++x) any = any || qGray(shot.pixel(x, y)) < 200;
            rows += any;
        }
        return rows;
    };
    int left = shot.width(), right = -1;
    for (int x = 0; x < shot.width(); ++x)
        if (rowsOfInk(x, x) > 0) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ASSERT_LT(left, right) << qGray(shot.pixel(0, 0));
    // The ellipsis's dots, a few rows tall, end the line on the left; the first word, taller,
    // starts it on the right.
    EXPECT_LE(rowsOfInk(left, left + 3), 4) << "the line's left end is a letter, not the ellipsis";
    EXPECT_GT(rowsOfInk(right - 3, right), 4);
}

TEST_F(PageTextWidgetTest, AKitButtonsLabelKeepsItsMarkAfterItsWords) {
    auto* button = new KitButton(KitButton::ghost([](const ThemeData& t) { return t.colorScheme.primary; }, 8, 0.1, 0.2),
                                 QStringLiteral("هيا نبدأ!"), {}, &page);
    button->resize(button->sizeHint().expandedTo(QSize(120, 36)));
    page.resize(button->size());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto [onPage, asArabic] = testing_support::shownAndAsArabicApp(button);
    EXPECT_EQ(onPage, asArabic) << "the exclamation mark moved before the words";
}
