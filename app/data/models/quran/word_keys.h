#pragma once
// Verse and word keys, and the word-number correction of the three verses whose stored word
// numbers run one ahead of the recitation's numbering.

#include <QString>

namespace app {

// "2:255"
QString verseKeyOf(int surah, int ayah);
// "2:255:3"; `word` is the corrected number.
QString wordKeyOf(int surah, int ayah, int word);
// The verse of a word key ("2:255" for "2:255:3"); a key without a word part as it is.
QString verseOfWordKey(const QString& wordKey);

// Lowers a stored word number (or a 1-based position in the Uthmani text) by one above the
// threshold of 2:181 (3), 8:6 (4) and 13:37 (8); every other word keeps its number.
int correctWordNumber(int surah, int ayah, int word);

struct VerseRef {
    int surah = 0;
    int ayah = 0;
    bool valid() const { return surah > 0 && ayah > 0; }
    bool operator==(const VerseRef&) const = default;
};
// The one reader of verse keys. It takes a key exactly as verseKeyOf writes it: two ASCII numbers
// without sign, space or leading zero, naming a verse of the mushaf (surah 1 to 114, verse 1 to
// its count). Anything else, Arabic-Indic digits too, is an invalid ref (0:0), so that what it
// accepts is always verseKeyOf(ref).
VerseRef parseVerseKey(const QString& key);
// The two numbers of "s:a" as they stand, each 0 where it is not plain ASCII digits ("2" gives
// 2:0), without asking whether the verse exists: for a stored range that is clamped to the mushaf.
VerseRef verseKeyParts(const QString& key);
// "2:255" for the ref.
QString verseKeyOf(const VerseRef& ref);

}  // namespace app
