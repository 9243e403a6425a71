#pragma once
// Verse and word keys, and the word-number correction of the three verses whose stored word
// numbers run one ahead of the recitation's numbering.

#include <QString>

namespace app {

// "2:255"
QString verseKeyOf(int surah, int ayah);
// "2:255:3"; `word` is the corrected number.
QString wordKeyOf(int surah, int ayah, int word);

// Lowers a stored word number (or a 1-based position in the Uthmani text) by one above the
// threshold of 2:181 (3), 8:6 (4) and 13:37 (8); every other word keeps its number.
int correctWordNumber(int surah, int ayah, int word);

struct VerseRef {
    int surah = 0;
    int ayah = 0;
    bool operator==(const VerseRef&) const = default;
};
// Parses "s:a" with both parts positive decimal integers; an invalid ref (0:0) otherwise.
VerseRef parseVerseKey(const QString& key);

}  // namespace app
