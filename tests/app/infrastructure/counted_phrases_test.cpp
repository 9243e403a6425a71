#include "app/infrastructure/utils/counted_phrases.h"

#include <gtest/gtest.h>

using namespace app;

TEST(ArabicCountTest, TakesIcusCategories) {
    using C = ArabicPluralCategory;
    const std::pair<qint64, C> cases[] = {
        {0, C::zero},    {1, C::one},     {2, C::two},     {3, C::few},     {10, C::few},   {11, C::many},
        {99, C::many},   {100, C::other}, {101, C::other}, {102, C::other}, {103, C::few},  {110, C::few},
        {111, C::many},  {199, C::many},  {200, C::other}, {1000, C::other}, {1003, C::few}, {1642, C::many},
        {-3, C::other},
    };
    for (const auto& [n, category] : cases) EXPECT_EQ(arabicPluralCategory(n), category) << n;
}

// Each noun the app counts, at one, two, 3–10, 11–99 and 100 and more.
TEST(ArabicCountTest, SaysEachNounInTheFormItsNumberNeeds) {
    struct Row {
        const ArabicNoun& noun;
        const char *one, *two, *seven, *twentyFive, *hundred, *hundredAndFive;
    };
    const Row rows[] = {
        {nouns::root(), "جذر واحد", "جذران", "7 جذور", "25 جذرًا", "100 جذر", "105 جذور"},
        {nouns::verse(), "آية واحدة", "آيتان", "7 آيات", "25 آية", "100 آية", "105 آيات"},
        {nouns::surah(), "سورة واحدة", "سورتان", "7 سور", "25 سورة", "100 سورة", "105 سور"},
        {nouns::word(), "كلمة واحدة", "كلمتان", "7 كلمات", "25 كلمة", "100 كلمة", "105 كلمات"},
        {nouns::topic(), "موضوع واحد", "موضوعان", "7 مواضيع", "25 موضوعًا", "100 موضوع", "105 مواضيع"},
        {nouns::round(), "جولة واحدة", "جولتان", "7 جولات", "25 جولة", "100 جولة", "105 جولات"},
        {nouns::day(), "يوم واحد", "يومان", "7 أيام", "25 يومًا", "100 يوم", "105 أيام"},
        {nouns::page(), "صفحة واحدة", "صفحتان", "7 صفحات", "25 صفحة", "100 صفحة", "105 صفحات"},
        {nouns::form(), "تصريف واحد", "تصريفان", "7 تصريفات", "25 تصريفًا", "100 تصريف", "105 تصريفات"},
        {nouns::question(), "سؤال واحد", "سؤالان", "7 أسئلة", "25 سؤالًا", "100 سؤال", "105 أسئلة"},
        {nouns::game(), "لعبة واحدة", "لعبتان", "7 ألعاب", "25 لعبة", "100 لعبة", "105 ألعاب"},
        {nouns::group(), "مجموعة واحدة", "مجموعتان", "7 مجموعات", "25 مجموعة", "100 مجموعة", "105 مجموعات"},
        {nouns::minute(), "دقيقة واحدة", "دقيقتان", "7 دقائق", "25 دقيقة", "100 دقيقة", "105 دقائق"},
        {nouns::certificate(), "شهادة واحدة", "شهادتان", "7 شهادات", "25 شهادة", "100 شهادة", "105 شهادات"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(arabicCount(1, r.noun), QString::fromUtf8(r.one));
        EXPECT_EQ(arabicCount(2, r.noun), QString::fromUtf8(r.two));
        EXPECT_EQ(arabicCount(7, r.noun), QString::fromUtf8(r.seven));
        EXPECT_EQ(arabicCount(25, r.noun), QString::fromUtf8(r.twentyFive));
        EXPECT_EQ(arabicCount(100, r.noun), QString::fromUtf8(r.hundred));
        EXPECT_EQ(arabicCount(105, r.noun), QString::fromUtf8(r.hundredAndFive));
    }
}

TEST(ArabicCountTest, TheCaseChangesOnlyOneAndTwo) {
    struct Case {
        qint64 n;
        ArabicCase c;
        const char* text;
    };
    const Case cases[] = {
        {1, ArabicCase::nominative, "جذر واحد"}, {1, ArabicCase::accusative, "جذرًا واحدًا"},
        {1, ArabicCase::genitive, "جذر واحد"},   {2, ArabicCase::nominative, "جذران"},
        {2, ArabicCase::accusative, "جذرين"},    {2, ArabicCase::genitive, "جذرين"},
        {12, ArabicCase::genitive, "12 جذرًا"},  {4, ArabicCase::accusative, "4 جذور"},
        {1, ArabicCase::accusative, "جذرًا واحدًا"}, {0, ArabicCase::nominative, "0 جذرًا"},
        {0, ArabicCase::genitive, "0 جذرًا"},
    };
    for (const Case& c : cases) EXPECT_EQ(arabicCount(c.n, nouns::root(), c.c), QString::fromUtf8(c.text)) << c.n;
    EXPECT_EQ(arabicDayCount(1), QString::fromUtf8("يوماً واحداً"));
}

TEST(ArabicCountTest, AnAdjectiveAgreesWithItsCount) {
    const ArabicNoun saved = nouns::round().described({"محفوظة", "محفوظة", "محفوظتان", "محفوظتين", "محفوظة"});
    const ArabicNoun due = nouns::root().described({"مستحق", "مستحقًا", "مستحقان", "مستحقين", "مستحقة"});
    const std::tuple<qint64, const ArabicNoun*, const char*> cases[] = {
        {1, &saved, "جولة واحدة محفوظة"}, {2, &saved, "جولتان محفوظتان"}, {3, &saved, "3 جولات محفوظة"},
        {11, &saved, "11 جولة محفوظة"},    {100, &saved, "100 جولة محفوظة"}, {1, &due, "جذر واحد مستحق"},
        {2, &due, "جذران مستحقان"},        {7, &due, "7 جذور مستحقة"},      {40, &due, "40 جذرًا مستحقًا"},
        {200, &due, "200 جذر مستحق"},
    };
    for (const auto& [n, noun, text] : cases) EXPECT_EQ(arabicCount(n, *noun), QString::fromUtf8(text)) << n;
    EXPECT_EQ(arabicCountedWord(3, nouns::root()), QString::fromUtf8("جذور"));
    EXPECT_EQ(arabicCountedWord(30, nouns::root()), QString::fromUtf8("جذرًا"));
}
