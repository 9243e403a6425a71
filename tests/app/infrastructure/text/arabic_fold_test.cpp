/*
 * Pins down two Arabic normal forms and the substring match built on them. The root form drops
 * vowel marks and tatweel, trims the ends and turns the alef variants into bare alef; the search
 * form also merges final ى with ي and ة with ه. The last test shows which side of a match gets
 * normalized.
 */
#include "app/infrastructure/text/arabic_fold.h"

#include <gtest/gtest.h>

using namespace app;

namespace {
// UTF-8 text that gtest can print when a case fails. A null and an empty QString both become "",
// so the comparisons don't tell them apart.
std::string s(const QString& q) { return q.toStdString(); }
}

TEST(OfflineTextNormalizer, RootKeyFoldsMarksAndAlefButNotMaqsuraOrTaMarbuta) {
    struct Case {
        QString in;
        QString out;
    };
    // Decomposed input must agree with precomposed: alef plus U+0654 loses the mark and ends as
    // the same bare alef as أ. Hamza on other carriers, and the Farsi yeh, stay as they are.
    const Case cases[] = {
        {QString(), QString()},
        {QString::fromUtf16(u"\u064E\u0651\u0652"), QString()},
        {QString::fromUtf16(u" \t\u00A0\u2003\uFEFF"), QString()},
        {QStringLiteral("قَوْلٌ"), QStringLiteral("قول")},
        {QString::fromUtf16(u"\u0645\u062F\u0651\u064E"), QStringLiteral("مد")},
        {QStringLiteral("ٱلله"), QStringLiteral("الله")},
        {QStringLiteral("آمن"), QStringLiteral("امن")},
        {QStringLiteral("أمر"), QStringLiteral("امر")},
        {QStringLiteral("إله"), QStringLiteral("اله")},
        {QString::fromUtf16(u"\u0627\u0654\u0645\u0631"), QStringLiteral("امر")},
        {QStringLiteral("رحـــمة"), QStringLiteral("رحمة")},
        {QStringLiteral("هدى"), QStringLiteral("هدى")},
        {QString::fromUtf16(u"\uFEFF كتب \u3000"), QStringLiteral("كتب")},
        {QStringLiteral("ءؤئی"), QStringLiteral("ءؤئی")},
    };
    for (const auto& c : cases) EXPECT_EQ(s(normalizeArabicRoot(c.in)), s(c.out)) << s(c.in);
}

TEST(OfflineTextNormalizer, SearchFormAlsoFoldsMaqsuraAndTaMarbuta) {
    EXPECT_EQ(s(normalizeArabicForSearch(QString())), "");
    EXPECT_EQ(s(normalizeArabicForSearch(QStringLiteral("   "))), "");
    EXPECT_EQ(normalizeArabicForSearch(QStringLiteral("هدى")), normalizeArabicForSearch(QStringLiteral("هدي")));
    // The root form must keep these pairs apart, or two different roots would share one key.
    EXPECT_NE(normalizeArabicRoot(QStringLiteral("هدى")), normalizeArabicRoot(QStringLiteral("هدي")));
    EXPECT_EQ(normalizeArabicForSearch(QStringLiteral("رحمة")), normalizeArabicForSearch(QStringLiteral("رحمه")));
    EXPECT_NE(normalizeArabicRoot(QStringLiteral("رحمة")), normalizeArabicRoot(QStringLiteral("رحمه")));
}

TEST(OfflineTextNormalizer, ContainsAnyNormalized) {
    EXPECT_FALSE(containsAnyNormalized(std::nullopt, {QStringLiteral("ا")}));
    EXPECT_FALSE(containsAnyNormalized(QString(), {QStringLiteral("ا")}));
    EXPECT_FALSE(containsAnyNormalized(QStringLiteral("سورة البقرة"), {}));
    EXPECT_TRUE(containsAnyNormalized(QStringLiteral("سورة البقرة"), {QStringLiteral("البقره")}));
    // Needles are compared as given, so the caller must pass them already in search form: the text
    // becomes البقره, which no longer contains ة.
    EXPECT_FALSE(containsAnyNormalized(QStringLiteral("سورة البقرة"), {QStringLiteral("البقرة")}));
    // One matching needle is enough, and it may span words because the text's spaces are removed
    // first.
    EXPECT_TRUE(containsAnyNormalized(QStringLiteral("سورة البقرة"), {QStringLiteral("x"), QStringLiteral("سورهالبقره")}));
    // An empty needle matches, as every string contains the empty one.
    EXPECT_TRUE(containsAnyNormalized(QStringLiteral("كتب"), {QString()}));
    // Only plain spaces are dropped.
    EXPECT_FALSE(containsAnyNormalized(QString::fromUtf16(u"\u0633\u00A0\u0628"), {QStringLiteral("سب")}));
}
