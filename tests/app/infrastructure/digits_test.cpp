/*
 * Checks the conversion between Western and Arabic-Indic digits in both directions, and asDigit,
 * which reads one character as a digit and reports the zero of its form. The conversions leave
 * other characters alone, Persian digits among them, while asDigit accepts Persian digits too.
 */
#include "app/infrastructure/utils/digits.h"

#include <gtest/gtest.h>

#include <utility>

using namespace app;

TEST(DigitsTest, TurnsDigitsEachWay) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"0123456789", "٠١٢٣٤٥٦٧٨٩"}, {"سورة 12 آية 3", "سورة ١٢ آية ٣"}, {"12:30", "١٢:٣٠"}, {"بلا أرقام", "بلا أرقام"}};
    for (const auto& [western, arabic] : cases) {
        EXPECT_EQ(toArabicDigits(QString::fromUtf8(western)), QString::fromUtf8(arabic)) << western;
        EXPECT_EQ(toWesternDigits(QString::fromUtf8(arabic)), QString::fromUtf8(western)) << western;
    }
    // Mixed text reads as Western; Eastern (Persian) digits are not Arabic-Indic ones and stay.
    EXPECT_EQ(toWesternDigits(QString::fromUtf8("١2٣")), QString("123"));
    EXPECT_EQ(toWesternDigits(QString::fromUtf8("۱۲")), QString::fromUtf8("۱۲"));
    EXPECT_EQ(toArabicDigits(QString::fromUtf8("٤5")), QString::fromUtf8("٤٥"));
}

TEST(DigitsTest, ReadsADigitOfEachFormWithItsZero) {
    // The refused characters include the direct neighbours of the ranges: / and : enclose 0 to 9,
    // U+066A follows the Arabic-Indic nine and U+06EF precedes the Persian zero.
    const struct {
        const char* text;
        std::optional<int> value;
        char16_t zero;
    } cases[] = {{"0", 0, u'0'},       {"9", 9, u'0'},       {"٠", 0, u'\u0660'}, {"٧", 7, u'\u0660'},
                 {"۰", 0, u'\u06F0'}, {"۹", 9, u'\u06F0'}, {"a", {}, 0},        {"/", {}, 0},
                 {":", {}, 0},         {"ب", {}, 0},         {"\u066A", {}, 0}, {"\u06EF", {}, 0}};
    for (const auto& c : cases) {
        const auto digit = asDigit(QString::fromUtf8(c.text).at(0));
        ASSERT_EQ(digit.has_value(), c.value.has_value()) << c.text;
        // Rows without a value end here; their zero is only a filler.
        if (!digit) continue;
        EXPECT_EQ(digit->value, *c.value) << c.text;
        EXPECT_EQ(digit->zero, c.zero) << c.text;
    }
}
