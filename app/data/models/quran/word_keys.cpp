/*
 * Writes and reads colon-joined verse and word keys and corrects word numbers. Strict parsing
 * splits the key, checks the verse against the mushaf, then writes it again and compares, so
 * "02:5" fails although its numbers are valid.
 */
#include "app/data/models/quran/word_keys.h"

#include "app/data/models/quran/quran_facts.h"

namespace app {

QString verseKeyOf(int surah, int ayah) { return QStringLiteral("%1:%2").arg(surah).arg(ayah); }

QString wordKeyOf(int surah, int ayah, int word) {
    return QStringLiteral("%1:%2:%3").arg(surah).arg(ayah).arg(word);
}

QString verseOfWordKey(const QString& wordKey) {
    const qsizetype first = wordKey.indexOf(QLatin1Char(':'));
    // For "2:255:3" the colons are at 1 and 5, and the first five characters are "2:255".
    const qsizetype second = first < 0 ? -1 : wordKey.indexOf(QLatin1Char(':'), first + 1);
    return second < 0 ? wordKey : wordKey.left(second);
}

int correctWordNumber(int surah, int ayah, int word) {
    int threshold = 0;
    if (surah == 2 && ayah == 181) threshold = 3;
    else if (surah == 8 && ayah == 6) threshold = 4;
    else if (surah == 13 && ayah == 37) threshold = 8;
    // In 2:181 word 3 stays 3, 4 becomes 3 and 5 becomes 4.
    if (threshold > 0 && word > threshold) return word - 1;
    return word;
}

namespace {

// A number of one to nine ASCII digits, or 0.
int plainNumber(QStringView text) {
    // Nine digits reach at most 999,999,999, which fits an int without overflow.
    if (text.isEmpty() || text.size() > 9) return 0;
    int n = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

}  // namespace

VerseRef verseKeyParts(const QString& key) {
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0) return {plainNumber(key), 0};
    // Only the first colon splits, so "2:255:3" leaves "255:3", which is no plain number and gives
    // 2:0.
    return {plainNumber(QStringView(key).left(colon)), plainNumber(QStringView(key).mid(colon + 1))};
}

VerseRef parseVerseKey(const QString& key) {
    const VerseRef ref = verseKeyParts(key);
    // Only the form verseKeyOf writes: no leading zero.
    if (!quran::isVerse(ref.surah, ref.ayah) || verseKeyOf(ref) != key) return {};
    return ref;
}

QString verseKeyOf(const VerseRef& ref) { return verseKeyOf(ref.surah, ref.ayah); }

}  // namespace app
