// Phone numbers in international form: what parses, into which country and national number,
// and what is refused.
#include "platform/phone/phone_numbers.h"

#include <gtest/gtest.h>

using platform::phone::parseInternational;

// Parsing and validity are separate answers: "+96650" is split into 966 and 50 although it is not
// valid. In "+9660501234567" the digits after 966 are 0501234567, and the leading 0 is dropped to
// give 501234567.
TEST(PhoneNumbersTest, ParsesIntoCountryAndNationalNumber) {
    const struct {
        const char* text;
        const char* iso;
        int code;
        const char* national;
        bool valid;
        const char* international;
    } cases[] = {
        {"+966501234567", "SA", 966, "501234567", true, "+966501234567"},
        {"+966 50 123 4567", "SA", 966, "501234567", true, "+966501234567"},
        {"+9660501234567", "SA", 966, "501234567", true, "+966501234567"},  // the national prefix goes
        {"+96650", "SA", 966, "50", false, "+96650"},
        {"+971٥٠١٢٣٤٥٦٧", "AE", 971, "501234567", true, "+971501234567"},  // Arabic-Indic digits
    };
    for (const auto& c : cases) {
        const auto n = parseInternational(QString::fromUtf8(c.text));
        // Asserted, not just expected, because the lines below dereference the result.
        ASSERT_TRUE(n) << c.text;
        EXPECT_EQ(n->isoCode, c.iso) << c.text;
        EXPECT_EQ(n->countryCode, c.code) << c.text;
        EXPECT_EQ(n->nationalNumber, c.national) << c.text;
        EXPECT_EQ(n->valid, c.valid) << c.text;
        EXPECT_EQ(n->international(), c.international) << c.text;
    }
}

TEST(PhoneNumbersTest, RefusesWhatIsNoPhoneNumber) {
    // Among these, "+971" has a country code but no national number, and "0501234567" has no plus
    // sign to say that a country code follows.
    for (const char* text : {"", "+", "+971", "0501234567", "+966abc", "+966 50x1234567", "+999123"})
        EXPECT_FALSE(parseInternational(QString::fromUtf8(text))) << text;
    EXPECT_EQ(platform::phone::diallingCodeOf("AE"), 971);
    // An unknown country gives 0 instead of an error, so callers must test for it.
    EXPECT_EQ(platform::phone::diallingCodeOf("ZZ"), 0);
}
