#include "tools/build_data/quran_sources.h"

#include "tools/build_data/sqlite_db.h"

#include <QFile>

namespace tools {

int correctedWordNumber(int surah, int ayah, int word) {
  // The word-by-word rows split "بعد ما" in three verses; the morphology counts it as one word.
  if ((surah == 2 && ayah == 181 && word > 3) || (surah == 8 && ayah == 6 && word > 4) ||
      (surah == 13 && ayah == 37 && word > 8))
    return word - 1;
  return word;
}

QString verseKey(int surah, int ayah) { return QStringLiteral("%1:%2").arg(surah).arg(ayah); }

QString wordKey(int surah, int ayah, int word) {
  return QStringLiteral("%1:%2:%3").arg(surah).arg(ayah).arg(word);
}

QString stripMarks(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool afterTatweel = false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // A hamza carried by a tatweel ("يسـٔلون") is the letter ئ.
    if (u == 0x0654 && afterTatweel) {
      out.append(QChar(0x0626));
      afterTatweel = false;
      continue;
    }
    if (u == 0x0640) afterTatweel = true;
    else if (!((u >= 0x064B && u <= 0x065F) || u == 0x0670)) afterTatweel = false;
    const bool mark = (u >= 0x0610 && u <= 0x061A) || (u >= 0x064B && u <= 0x065F) || u == 0x0670 ||
                      (u >= 0x06D6 && u <= 0x06ED) || u == 0x0640;
    if (mark) continue;
    out.append(u == 0x0671 ? QChar(0x0627) : c);
  }
  return out;
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read %1").arg(path));
  return file.readAll();
}

namespace {

bool isVerseNumber(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c.unicode() < 0x0660 || c.unicode() > 0x0669) return false;
  return true;
}

}  // namespace

std::vector<SourceWord> loadWords(const QString& quranDir) {
  Database db(quranDir + QStringLiteral("/uthmani-wbw.db"), Database::Mode::ReadOnly);
  auto st = db.prepare("SELECT id, location, surah, ayah, word, text FROM words ORDER BY id");
  std::vector<SourceWord> words;
  words.reserve(83668);
  while (st.step()) {
    SourceWord w;
    w.id = int(st.integer(0));
    w.location = st.text(1);
    w.surah = int(st.integer(2));
    w.ayah = int(st.integer(3));
    w.word = int(st.integer(4));
    w.text = st.text(5);
    w.corrected = correctedWordNumber(w.surah, w.ayah, w.word);
    words.push_back(std::move(w));
  }
  // The verse-end mark is the last row of its verse and holds the verse number.
  for (size_t i = 0; i < words.size(); ++i) {
    const bool last = i + 1 == words.size() || words[i + 1].surah != words[i].surah ||
                      words[i + 1].ayah != words[i].ayah;
    words[i].isEnd = last && isVerseNumber(words[i].text);
    if (last && !words[i].isEnd)
      fail(QStringLiteral("verse %1 has no verse-end mark").arg(verseKey(words[i].surah, words[i].ayah)));
  }
  return words;
}

QHash<QString, MorphologyRow> loadMorphology(const QString& quranDir) {
  const QString text = QString::fromUtf8(readFile(quranDir + QStringLiteral("/qac-words.tsv")));
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QHash<QString, MorphologyRow> rows;
  rows.reserve(lines.size());
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList f = lines[i].split(QLatin1Char('\t'));
    if (f.size() < 10) fail(QStringLiteral("short morphology row %1").arg(i + 1));
    MorphologyRow row;
    row.text = f[3];
    row.root = f[5];
    row.root.replace(QChar(0x0627), QChar(0x0623));  // in this column "ا" only stands for the hamza
    row.lemma = f[7];
    row.pos = f[8];
    row.posx = f[9];
    row.prefixes = int(f.value(10).count(QStringLiteral("prefix:")));
    rows.insert(wordKey(f[0].toInt(), f[1].toInt(), f[2].toInt()), row);
  }
  return rows;
}

QHash<QString, QStringList> loadSimpleTokens(const QString& quranDir) {
  static const QStringList basmala = {QStringLiteral("بسم"), QStringLiteral("الله"),
                                      QStringLiteral("الرحمن"), QStringLiteral("الرحيم")};
  const QString text = QString::fromUtf8(readFile(quranDir + QStringLiteral("/quran-simple-clean.txt")));
  QHash<QString, QStringList> verses;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1Char('#'))) continue;
    const QStringList f = line.trimmed().split(QLatin1Char('|'));
    if (f.size() != 3) continue;
    const int surah = f[0].toInt();
    const int ayah = f[1].toInt();
    QStringList tokens = f[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (ayah == 1 && surah != 1 && surah != 9) {
      if (tokens.mid(0, 4) != basmala) fail(QStringLiteral("verse %1:1 lacks the basmala prefix").arg(surah));
      tokens = tokens.mid(4);
    }
    verses.insert(verseKey(surah, ayah), tokens);
  }
  return verses;
}

QStringList alignSimpleTokens(const QString& key, const QStringList& tokens, int wordCount) {
  // The Uthmani script writes some phrases as one word: the vocative "يا" with its noun,
  // "ها أنتم", "يا ابن أم", "إل ياسين" and "وأن لو"; the three corrected verses write
  // "بعدما" where the word rows have two words.
  const bool splitBaadama = key == QLatin1String("2:181") || key == QLatin1String("8:6") ||
                            key == QLatin1String("13:37");
  QStringList out;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const QString& t = tokens[i];
    const QString next = i + 1 < tokens.size() ? tokens[i + 1] : QString();
    if (t == QStringLiteral("يا") && next == QStringLiteral("ابن") && i + 2 < tokens.size() &&
        tokens[i + 2] == QStringLiteral("أم")) {
      out.append(tokens.mid(i, 3).join(QLatin1Char(' ')));
      i += 2;
    } else if (!next.isEmpty() &&
               (t == QStringLiteral("يا") || t == QStringLiteral("ويا") ||
                (t == QStringLiteral("ها") && next == QStringLiteral("أنتم")) ||
                (t == QStringLiteral("إل") && next == QStringLiteral("ياسين")) ||
                (t == QStringLiteral("وأن") && next == QStringLiteral("لو") && key == QLatin1String("72:16")))) {
      out.append(t + QLatin1Char(' ') + next);
      ++i;
    } else if (splitBaadama && t == QStringLiteral("بعدما")) {
      out.append(QStringLiteral("بعد"));
      out.append(QStringLiteral("ما"));
    } else {
      out.append(t);
    }
  }
  if (out.size() != wordCount)
    fail(QStringLiteral("verse %1: %2 simple tokens for %3 words").arg(key).arg(out.size()).arg(wordCount));
  return out;
}

namespace {

// A particle's base as the text writes it: the corpus numbers homographs ("مع2", "إذا2"), and
// dropping the small alef of a few lemmas leaves a spelling no word has ("هذن" for هذان).
QString particleBase(QString lemma) {
  while (!lemma.isEmpty() && lemma.back().isDigit()) lemma.chop(1);
  static const QHash<QString, QString> written = {
      {QStringLiteral("ئن"), QStringLiteral("الآن")},    {QStringLiteral("هذن"), QStringLiteral("هذان")},
      {QStringLiteral("الئى"), QStringLiteral("اللائي")}, {QStringLiteral("ذنك"), QStringLiteral("ذانك")},
      {QStringLiteral("هتين"), QStringLiteral("هاتين")}};
  return written.value(lemma, lemma);
}

}  // namespace

WordClass classifyWord(const SourceWord& word, const MorphologyRow* m) {
  if (word.isEnd) return {QStringLiteral("end"), QString()};
  if (!m) fail(QStringLiteral("no morphology for %1").arg(word.location));
  const QString lemma = stripMarks(m->lemma);
  // The one divine name of the corpus; every other proper noun is a word of its root, and
  // without a root a word with no base.
  if (lemma == QStringLiteral("الله") || lemma == QStringLiteral("اللهم"))
    return {QStringLiteral("name"), QStringLiteral("الله")};
  if (!m->root.isEmpty()) return {QStringLiteral("root"), m->root};
  if (m->posx == QLatin1String("proper")) return {QStringLiteral("root"), QString()};
  // The opening letter groups carry no lemma; their letters are their base.
  if (m->pos == QLatin1String("initials")) return {QStringLiteral("harf"), stripMarks(m->text)};
  // Personal pronouns carry no lemma either: their base is the pronoun without its one-letter
  // prefixes ("ولهم" is "هم").
  if (lemma.isEmpty()) {
    const QString bare = stripMarks(m->text);
    const QString pronoun = bare.mid(m->prefixes);
    return {QStringLiteral("harf"), pronoun.isEmpty() ? bare : pronoun};
  }
  return {QStringLiteral("harf"), particleBase(lemma)};
}

}  // namespace tools
