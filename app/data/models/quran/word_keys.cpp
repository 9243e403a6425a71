#include "app/data/models/quran/word_keys.h"

#include "app/data/models/quran/quran_facts.h"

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

namespace {

// A number of one to three ASCII digits without a leading zero, or -1.
int plainNumber(QStringView text) {
    if (text.isEmpty() || text.size() > 3 || text.front() == u'0') return -1;
    int n = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

}  // namespace

VerseRef parseVerseKey(const QString& key) {
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0) return {};
    const int s = plainNumber(QStringView(key).left(colon));
    const int a = plainNumber(QStringView(key).mid(colon + 1));
    if (!quran::isVerse(s, a)) return {};
    return {s, a};
}

QString verseKeyOf(const VerseRef& ref) { return verseKeyOf(ref.surah, ref.ayah); }

}  // namespace app
