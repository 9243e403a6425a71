/*
 * Checks the page, juz and surah arithmetic with fixed values on both sides of each limit. Lookups
 * from page to juz and back must agree with each other, and out-of-range input gives -1, except in
 * clamping, which moves it to the nearest page.
 */
#include "app/data/models/quran/quran_facts.h"

#include <gtest/gtest.h>

#include <utility>

using namespace app;

TEST(QuranFactsTest, JuzComesFromTheFirstPageTable) {
    const std::pair<int, int> cases[] = {{1, 1},    {21, 1},   {22, 2},   {41, 2},   {42, 3},  {120, 6},
                                         {121, 7},  {141, 7},  {142, 8},  {200, 10}, {201, 11}, {221, 11},
                                         {222, 12}, {581, 29}, {582, 30}, {604, 30}, {0, -1},  {605, -1},
                                         {-5, -1}};
    for (auto [page, juz] : cases) EXPECT_EQ(quran::juzOfPage(page), juz) << "page " << page;
    // Every juz begins where the table says and the page before belongs to the previous one.
    for (int juz = 2; juz <= 30; ++juz) {
        const int first = quran::firstPageOfJuz(juz);
        EXPECT_EQ(quran::juzOfPage(first), juz);
        EXPECT_EQ(quran::juzOfPage(first - 1), juz - 1);
        EXPECT_EQ(quran::lastPageOfJuz(juz - 1), first - 1);
    }
    // A plain rule of 20 pages a juz, starting from page 22 for juz 2, would give 122 and 202
    // here; the table has 121 and 201.
    EXPECT_EQ(quran::firstPageOfJuz(7), 121);
    EXPECT_EQ(quran::firstPageOfJuz(11), 201);
    EXPECT_EQ(quran::lastPageOfJuz(30), 604);
    for (int juz : {0, 31, -1}) {
        EXPECT_EQ(quran::firstPageOfJuz(juz), -1) << "juz " << juz;
        EXPECT_EQ(quran::lastPageOfJuz(juz), -1) << "juz " << juz;
    }
}

TEST(QuranFactsTest, PagesAndSurahsHaveTheirBounds) {
    struct Case { int value; bool page; int clamped; bool surah; };
    const Case cases[] = {{-3, false, 1, false}, {0, false, 1, false},   {1, true, 1, true},     {114, true, 114, true},
                          {115, true, 115, false}, {604, true, 604, false}, {605, false, 604, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(quran::isPage(c.value), c.page) << c.value;
        EXPECT_EQ(quran::clampPage(c.value), c.clamped) << c.value;
        EXPECT_EQ(quran::isSurah(c.value), c.surah) << c.value;
    }
    // Two pages make a spread, so an odd page count would leave a page without a place.
    EXPECT_EQ(quran::kSpreadCount * 2, quran::kPageCount);
}
