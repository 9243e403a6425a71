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
