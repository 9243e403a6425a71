#pragma once
// A short verse with its surah name, for tests that show a card.

#include "app/data/models/quran/quran_ayah.model.h"

namespace app::test {

inline QuranAyah sampleAyah() {
    QuranAyah a;
    a.id = 2;
    a.verseKey = "1:2";
    a.surah = 1;
    a.ayah = 2;
    a.page = 1;
    a.uthmani = QStringLiteral("ٱلۡحَمۡدُ لِلَّهِ رَبِّ ٱلۡعَٰلَمِينَ");
    a.surahName = QStringLiteral("الفاتحة");
    return a;
}

}  // namespace app::test
