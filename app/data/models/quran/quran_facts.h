#pragma once
// The fixed facts of the mushaf the app reads: its pages, surahs and juz, and the first page of
// each juz. Every layer checks a page or a surah against these names rather than its own 604.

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

constexpr bool isPage(int page) { return page >= kFirstPage && page <= kPageCount; }
constexpr int clampPage(int page) { return std::clamp(page, kFirstPage, kPageCount); }
constexpr bool isSurah(int surah) { return surah >= 1 && surah <= kSurahCount; }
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

}  // namespace app::quran
