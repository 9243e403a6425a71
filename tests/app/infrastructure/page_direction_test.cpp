// A Latin word in an Arabic label drawn by the style (a button, a check box, a radio button)
// stands where a right-to-left reader ends the line, on the left, and the label keeps its place.
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/page_direction.style.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace app;

namespace {

// The columns where two pictures differ: where the only changed word was drawn.
std::pair<int, int> changedColumns(const QImage& a, const QImage& b) {
    int left = a.width(), right = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) left = std::min(left, x), right = std::max(right, x);
    return {left, right};
}

struct Case {
    const char* name;
    std::function<QAbstractButton*(const QString&)> make;
};

}  // namespace

TEST(PageDirectionStyle, ALatinWordInAnArabicLabelEndsTheLineOnTheLeftAndTheLabelKeepsItsPlace) {
    AppTheme::instance().install();
    const QString words = QStringLiteral("استخدم حساب ");
    const Case cases[] = {
        // Held to one side, so that a wider word moves only its own columns.
        {"push button", [](const QString& t) {
             auto* b = new QPushButton(t);
             b->setStyleSheet(QStringLiteral("text-align: right"));
             return b;
         }},
        {"check box", [](const QString& t) { return new QCheckBox(t); }},
        {"radio button", [](const QString& t) { return new QRadioButton(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = [&](const QString& text, Qt::LayoutDirection direction) {
            std::unique_ptr<QAbstractButton> b(c.make(text));
            b->setLayoutDirection(direction);
            b->resize(320, 48);
            return b->grab().toImage();
        };
        const QImage bare = picture(QString(), Qt::RightToLeft);
        const QImage named = picture(words + QStringLiteral("Google"), Qt::RightToLeft);
        // The same letters in another order are as wide, so only the Latin word's columns change.
        const QImage reordered = picture(words + QStringLiteral("Gogole"), Qt::RightToLeft);
        ASSERT_EQ(changedColumns(named, bare), changedColumns(reordered, bare)) << "the two words differ in width";
        const auto [latinLeft, latinRight] = changedColumns(named, reordered);
        const auto [labelLeft, labelRight] = changedColumns(named, bare);
        ASSERT_GE(latinRight, 0) << "the Latin word was not drawn";
        EXPECT_GE(latinLeft, labelLeft);
        EXPECT_LT(latinRight, (labelLeft + labelRight) / 2) << "the Latin word came first, on the right";

        // The same label's ink covers the same columns as before, only in the reader's order.
        const QImage leftToRight = picture(words + QStringLiteral("Google"), Qt::LeftToRight);
        const auto [ltrLeft, ltrRight] = changedColumns(leftToRight, picture(QString(), Qt::LeftToRight));
        EXPECT_NEAR(labelRight - labelLeft, ltrRight - ltrLeft, 1) << "the label's width changed";
    }
}

TEST(PageDirectionStyle, InstallingTwiceKeepsOneStyleUnderTheStyleSheet) {
    AppTheme::instance().install();
    const QStyle* first = QApplication::style();
    PageDirectionStyle::install();
    AppTheme::instance().install();
    EXPECT_EQ(QApplication::style(), first);
}
