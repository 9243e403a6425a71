/*
 * Checks the app's text and link helpers, mostly with pairs of input and expected output: colours,
 * root letters, digits, footnotes, styled spans, links and Arabic counts. Opening links involves
 * shared state, since AppUtils passes a link on to handlers that are set statically. The fixture
 * there replaces both handlers with recorders, so a case can tell who received the link and in
 * what form.
 */
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/theme/app_theme.h"

#include <gtest/gtest.h>

#include <tavrel/build_settings.h>

using namespace app;

TEST(AppUtilsTest, ParsesHexColoursOrFallsBack) {
    const QColor fallback(1, 2, 3);
    struct Case { std::optional<QString> text; QRgb expected; };
    // Six digits get full alpha, so 4363d8 gives FF4363D8; eight digits carry alpha first, so
    // 804363D8 keeps 80. One leading # is allowed. +12345 has six characters, yet the sign is no
    // hex digit, so the fallback comes back.
    const Case cases[] = {
        {QString("#4363D8"), 0xFF4363D8}, {QString("4363d8"), 0xFF4363D8}, {QString("804363D8"), 0x804363D8},
        {QString("#00FFFFFF"), 0x00FFFFFF}, {QString("#abc"), fallback.rgba()}, {QString("zzzzzz"), fallback.rgba()},
        {QString("#12345"), fallback.rgba()}, {QString(""), fallback.rgba()}, {std::nullopt, fallback.rgba()},
        {QString("##4363D8"), fallback.rgba()}, {QString("+12345"), fallback.rgba()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppUtils::tryParseHexColor(c.text, fallback).rgba(), c.expected) << c.text.value_or("<none>").toStdString();
}

TEST(AppUtilsTest, SplitsRootLetters) {
    EXPECT_EQ(AppUtils::splitRootLetters(QString("  كتب ")), QString("ك ت ب"));
    // Spaces already in the text do not add up: the double one here still ends as a single space
    // between letters.
    EXPECT_EQ(AppUtils::splitRootLetters(QString("ك ت  ب")), QString("ك ت ب"));
    EXPECT_EQ(AppUtils::splitRootLetters(std::nullopt), QString());
    EXPECT_EQ(AppUtils::splitRootLetters(QString("   ")), QString());
}

TEST(AppUtilsTest, WritesArabicIndicDigits) {
    EXPECT_EQ(AppUtils::toArabicNumbers(2025), QString("٢٠٢٥"));
    EXPECT_EQ(AppUtils::toArabicNumbers(-3), QString("-٣"));
    EXPECT_EQ(AppUtils::toArabicNumbers(0), QString("٠"));
    EXPECT_EQ(AppUtils::toArabicNumbers(1234567890), QString("١٢٣٤٥٦٧٨٩٠"));
}

TEST(AppUtilsTest, MovesFootnotesToTheEnd) {
    EXPECT_EQ(AppUtils::processText(""), QString());
    // A blank note vanishes without leaving a number, and with no other notes the closing section
    // is left out too.
    EXPECT_EQ(AppUtils::processText("نص [[  ]]بلا هوامش"), QString("نص بلا هوامش"));
    // Notes are numbered in order of appearance, and the text of a note is trimmed at its ends
    // while an inner line break survives.
    EXPECT_EQ(AppUtils::processText("أ[[ هامش أول ]]ب[[ثان\nبسطرين]]ج"),
              QString("أ [1] ب [2] ج\n\n\n--- المراجع والهوامش ---\n\n[1] هامش أول\n[2] ثان\nبسطرين"));
    // The empty first note uses up no number, so the second one becomes [1].
    EXPECT_EQ(AppUtils::processText("[[]]أ[[ن]]"), QString("أ [1] \n\n\n--- المراجع والهوامش ---\n\n[1] ن"));
}

TEST(AppUtilsTest, FormatsDefinitionSpans) {
    TextStyle base;
    base.size = 16;
    const QColor quote(0x11, 0x22, 0x33);
    // The quotation cuts the bold part in three, which gives seven spans: plain, bold, bold
    // quotation, bold, plain, quotation, plain. The asterisks are dropped and the quotation
    // brackets are kept.
    const auto spans =
        AppUtils::buildFormattedDefinitionSpans("قال **معنى ﴿ربّ﴾ هنا** ثم ﴿الحمد﴾.", base, quote);
    ASSERT_EQ(spans.size(), 7);
    EXPECT_EQ(spans[0].text, QString("قال "));
    EXPECT_EQ(spans[0].style, base);
    EXPECT_EQ(spans[1].text, QString("معنى "));
    EXPECT_EQ(spans[1].style.weight, 700);
    EXPECT_EQ(spans[2].text, QString("﴿ربّ﴾"));
    EXPECT_EQ(spans[2].style.weight, 700);  // a quotation inside bold keeps both
    EXPECT_EQ(spans[2].style.color, quote);
    EXPECT_EQ(spans[3].text, QString(" هنا"));
    EXPECT_EQ(spans[4].text, QString(" ثم "));
    EXPECT_EQ(spans[5].text, QString("﴿الحمد﴾"));
    EXPECT_EQ(spans[5].style.weight, 400);
    EXPECT_EQ(spans[6].text, QString("."));
    // Without a colour the theme's primary is used.
    const auto themed = AppUtils::buildFormattedDefinitionSpans("﴿ص﴾", base);
    ASSERT_EQ(themed.size(), 1);
    EXPECT_EQ(themed[0].style.color, AppTheme::instance().current().appColors.primary);
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppUtils::setExternalLauncher([this](const QUrl& u) { external << u.toString(); return true; });
        AppUtils::setDeepLinkHandler([this](const QUrl& u) { deep << u.toString(); });
    }
    // The lambdas hold this, so they must be cleared before the fixture is destroyed.
    void TearDown() override {
        AppUtils::setExternalLauncher({});
        AppUtils::setDeepLinkHandler({});
    }
    QStringList external, deep;
};

TEST_F(OpenUrlTest, OpensOnlySafeSchemesAndRoutesOwnLinksToDeepLinks) {
    using R = AppUtils::OpenResult;
    // The site name comes from the build settings, so the cases follow whatever site the build
    // names.
    const QString site = QString::fromUtf8(tavrel::build::kMakerSite);
    struct Case { std::optional<QString> link; R result; QString handedOver; };
    const Case cases[] = {
        {"https://example.org/a?b=1", R::external, "https://example.org/a?b=1"},
        {"http://example.org", R::external, "http://example.org"},
        {"mailto:someone@example.org", R::external, "mailto:someone@example.org"},
        {"https://" + site + "/quran/2/255", R::deepLink, "tavrel://" + site + "/quran/2/255"},
        {"http://www." + site + "/roots/كتب", R::deepLink, "tavrel://www." + site + "/roots/كتب"},
        {"https://" + site + "/map", R::deepLink, "tavrel://" + site + "/map"},
        {"https://" + site + "/about", R::external, "https://" + site + "/about"},
        {"https://" + site + "/roots-guide", R::external, "https://" + site + "/roots-guide"},
        {"https://" + site + "/mapping", R::external, "https://" + site + "/mapping"},
        {"https://" + site + "/roots", R::deepLink, "tavrel://" + site + "/roots"},
        {"tavrel://roots/ktb", R::deepLink, "tavrel://roots/ktb"},
        {"file:///etc/passwd", R::refused, ""},
        {"\\\\server\\share\\x.exe", R::refused, ""},
        {"//server/share/x.exe", R::refused, ""},
        {"C:\\Windows\\notepad.exe", R::refused, ""},
        {"javascript:alert(1)", R::refused, ""},
        {"ftp://example.org/x", R::refused, ""},
        {"smb://server/share", R::refused, ""},
        {"/etc/passwd", R::refused, ""},
        {"https:///nohost", R::refused, ""},
        {std::nullopt, R::ignored, ""},
        {"   ", R::ignored, ""},
    };
    for (const Case& c : cases) {
        // The cases share the recorders, so the lists are emptied first; otherwise an earlier link
        // would count for this one.
        external.clear();
        deep.clear();
        const R r = AppUtils::openUrl(c.link);
        const std::string label = c.link.value_or("<none>").toStdString();
        EXPECT_EQ(int(r), int(c.result)) << label;
        if (c.result == R::external) EXPECT_EQ(external, QStringList{c.handedOver}) << label;
        else EXPECT_TRUE(external.isEmpty()) << label;
        // Compared as QUrl, so percent-encoded and plain Arabic letters count as equal. value(0)
        // gives an empty text when nothing was recorded, where an index would be out of range.
        if (c.result == R::deepLink) EXPECT_EQ(QUrl(deep.value(0)), QUrl(c.handedOver)) << label;
        else EXPECT_TRUE(deep.isEmpty()) << label;
    }
}

TEST(CountedPhrasesTest, ChoosesTheFormByNumber) {
    // One and two are written as words without a numeral, 3 to 10 take the plural, and 11 takes
    // the last form, into which 0 and -4 fall too.
    EXPECT_EQ(arabicVerseCount(1), QString("آية واحدة"));
    EXPECT_EQ(arabicVerseCount(2), QString("آيتين"));
    EXPECT_EQ(arabicVerseCount(3), QString("3 آيات"));
    EXPECT_EQ(arabicVerseCount(10), QString("10 آيات"));
    EXPECT_EQ(arabicVerseCount(11), QString("11 آية"));
    EXPECT_EQ(arabicVerseCount(0), QString("0 آية"));
    EXPECT_EQ(arabicVerseCount(-4), QString("-4 آية"));
    struct Row { QString (*fn)(int); const char* one; const char* two; const char* few; const char* other; };
    const Row rows[] = {
        {arabicDayCount, "يوماً واحداً", "يومين", "أيام", "يوماً"},
        {arabicMonthCount, "شهر واحد", "شهرين", "أشهر", "شهراً"},
        {arabicYearCount, "سنة واحدة", "سنتان", "سنوات", "سنة"},
        {arabicSurahCount, "سورة واحدة", "سورتين", "سور", "سورة"},
        {arabicRootCount, "جذرًا واحدًا", "جذرين", "جذور", "جذرًا"},
        {arabicGroupCount, "مجموعة واحدة", "مجموعتين", "مجموعات", "مجموعة"},
        {arabicRepetitionCount, "مرة واحدة", "مرتين", "مرات", "مرة"},
        {arabicPlaceCount, "موضع واحد", "موضعان", "مواضع", "موضعًا"},
        {arabicPersonCount, "شخصاً واحداً", "شخصين", "أشخاص", "شخصاً"},
        {arabicTypeCount, "نوع واحد", "نوعان", "أنواع", "نوعًا"},
        {arabicTopicCount, "موضوع واحد", "موضوعان", "مواضيع", "موضوعًا"},
    };
    // 7 stands for the range 3 to 10 and 25 for the numbers above it; the edges of that range are
    // checked with the verses.
    for (const Row& r : rows) {
        EXPECT_EQ(r.fn(1), QString::fromUtf8(r.one));
        EXPECT_EQ(r.fn(2), QString::fromUtf8(r.two));
        EXPECT_EQ(r.fn(7), "7 " + QString::fromUtf8(r.few));
        EXPECT_EQ(r.fn(25), "25 " + QString::fromUtf8(r.other));
    }
}
