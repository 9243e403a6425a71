#include "app/data/models/quran/word_keys.h"

#include <QStringList>

namespace app {

QString verseKeyOf(int surah, int ayah) { return QStringLiteral("%1:%2").arg(surah).arg(ayah); }

QString wordKeyOf(int surah, int ayah, int word) {
    return QStringLiteral("%1:%2:%3").arg(surah).arg(ayah).arg(word);
}

int correctWordNumber(int surah, int ayah, int word) {
    int threshold = 0;
    if (surah == 2 && ayah == 181) threshold = 3;
    else if (surah == 8 && ayah == 6) threshold = 4;
    else if (surah == 13 && ayah == 37) threshold = 8;
    if (threshold > 0 && word > threshold) return word - 1;
    return word;
}

VerseRef parseVerseKey(const QString& key) {
    const QStringList parts = key.split(QLatin1Char(':'));
    if (parts.size() != 2) return {};
    bool okS = false, okA = false;
    const int s = parts[0].toInt(&okS);
    const int a = parts[1].toInt(&okA);
    if (!okS || !okA || s <= 0 || a <= 0) return {};
    return {s, a};
}

}  // namespace app
