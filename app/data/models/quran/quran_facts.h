#pragma once
// The fixed facts of the mushaf the app reads: its pages, surahs, verses and juz, and the first
// page of each juz. Every layer checks a page or a surah against these names rather than its own 604.

#include <algorithm>
#include <array>

namespace app::quran {

inline constexpr int kFirstPage = 1;
inline constexpr int kPageCount = 604;
// Pages side by side: the first spread holds pages 1 and 2.
inline constexpr int kSpreadCount = kPageCount / 2;
inline constexpr int kSurahCount = 114;
inline constexpr int kJuzCount = 30;

// The first page of each juz.
inline constexpr std::array<int, kJuzCount> kJuzFirstPage = {1,   22,  42,  62,  82,  102, 121, 142, 162, 182,
                                                             201, 222, 242, 262, 282, 302, 322, 342, 362, 382,
                                                             402, 422, 442, 462, 482, 502, 522, 542, 562, 582};

// The number of verses of each surah, 6,236 in all.
inline constexpr std::array<int, kSurahCount> kVerseCounts = {
    7,  286, 200, 176, 120, 165, 206, 75, 129, 109, 123, 111, 43, 52, 99, 128, 111, 110, 98, 135, 112, 78, 118,
    64, 77,  227, 93,  88,  69,  60,  34, 30,  73,  54,  45,  83, 182, 88, 75, 85,  54,  53,  89,  59, 37, 35,
    38, 29,  18,  45,  60,  49,  62,  55, 78,  96,  29,  22,  24, 13,  14, 11, 11,  18,  12,  12,  30, 52, 52,
    44, 28,  28,  20,  56,  40,  31,  50, 40,  46,  42,  29,  19, 36,  25, 22, 17,  19,  26,  30,  20, 15, 21,
    11, 8,   8,   19,  5,   8,   8,   11, 11,  8,   3,   9,   5,  4,   7,  3,  6,   3,   5,   4,   5,  6};
inline constexpr int kVerseCount = 6236;

constexpr bool isPage(int page) { return page >= kFirstPage && page <= kPageCount; }
constexpr int clampPage(int page) { return std::clamp(page, kFirstPage, kPageCount); }
constexpr bool isSurah(int surah) { return surah >= 1 && surah <= kSurahCount; }
// The verses of a surah, or 0 outside the surahs.
constexpr int verseCountOf(int surah) { return surah >= 1 && surah <= kSurahCount ? kVerseCounts[surah - 1] : 0; }
constexpr bool isVerse(int surah, int ayah) { return ayah >= 1 && ayah <= verseCountOf(surah); }
constexpr bool isJuz(int juz) { return juz >= 1 && juz <= kJuzCount; }

// The juz holding a page, or -1 outside the pages.
constexpr int juzOfPage(int page) {
    if (!isPage(page)) return -1;
    int juz = 1;
    for (int i = 0; i < kJuzCount && kJuzFirstPage[i] <= page; ++i) juz = i + 1;
    return juz;
}

// The first and the last page of a juz, or -1 outside the juz.
constexpr int firstPageOfJuz(int juz) { return isJuz(juz) ? kJuzFirstPage[juz - 1] : -1; }
constexpr int lastPageOfJuz(int juz) {
    if (!isJuz(juz)) return -1;
    return juz == kJuzCount ? kPageCount : kJuzFirstPage[juz] - 1;
}

static_assert([] {
    int sum = 0;
    for (int n : kVerseCounts) sum += n;
    return sum == kVerseCount;
}());

}  // namespace app::quran
