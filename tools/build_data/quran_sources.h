#pragma once
// Readers of the committed Quran source files shared by the database and seed builders.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace tools {

// One row of the word-by-word table: a word of the mushaf or a verse-end mark.
struct SourceWord {
  int id = 0;
  QString location;
  int surah = 0;
  int ayah = 0;
  int word = 0;       // as stored
  int corrected = 0;  // after the word-number correction
  QString text;
  bool isEnd = false;
};

// One row of the morphology, keyed by the corrected word number.
struct MorphologyRow {
  QString text;
  QString root;   // stored form (hamza radical written "أ"), empty without root
  QString lemma;
  QString pos;
  QString posx;
  int prefixes = 0;  // prefix segments (one letter each) before the stem
};

struct WordClass {
  QString type;   // "root", "name", "harf" or "end"
  QString base;   // empty for "end" and for a word without a base
};

int correctedWordNumber(int surah, int ayah, int word);
QString verseKey(int surah, int ayah);
QString wordKey(int surah, int ayah, int word);

// Removes vowel and Quranic marks and tatweel, and writes the wasla alef as a bare alef.
QString stripMarks(const QString& text);

std::vector<SourceWord> loadWords(const QString& quranDir);
QHash<QString, MorphologyRow> loadMorphology(const QString& quranDir);
// Simple-clean tokens per verse key, with the basmala prefix removed.
QHash<QString, QStringList> loadSimpleTokens(const QString& quranDir);

// The simple-clean token(s) of each word of one verse (verse-end mark excluded).
QStringList alignSimpleTokens(const QString& key, const QStringList& tokens, int wordCount);

WordClass classifyWord(const SourceWord& word, const MorphologyRow* morphology);

QByteArray readFile(const QString& path);

}  // namespace tools
