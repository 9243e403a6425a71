// Builds the Quran database (page_v4, chapter, verse, word and the word search index) from the
// committed sources.

#include "app/data/repositories/word_search_index.h"
#include "tools/build_data/builders.h"
#include "tools/build_data/quran_sources.h"
#include "tools/build_data/sqlite_db.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace tools {

namespace {

// Layout cells: '' is stored for "none"; integers may come as text.
QVariant layoutValue(const Statement& st, int col, bool integer) {
  // An invalid QVariant stands for "none", and the caller tests for it before it uses the word
  // ids.
  if (st.columnType(col) == SQLITE_NULL) return {};
  if (st.columnType(col) == SQLITE_INTEGER) return st.integer(col);
  const QString text = st.text(col).trimmed();
  if (text.isEmpty()) return {};
  if (!integer) return text;
  // Text that is no number stops the build; without the flag, toLongLong would silently give 0.
  bool ok = false;
  const qint64 v = text.toLongLong(&ok);
  if (!ok) fail(QStringLiteral("layout: not an integer: %1").arg(text));
  return v;
}

// The inserts name no columns, so the order here fixes the bind numbers. A column added or moved
// needs the same change in the matching insert.
const char* kSchema = R"SQL(
CREATE TABLE page_v4 (page_number INTEGER NOT NULL, line_number INTEGER NOT NULL, line_type TEXT NOT NULL,
  is_centered INTEGER, first_word_id INTEGER, last_word_id INTEGER, surah_number INTEGER);
CREATE TABLE chapter (id INTEGER PRIMARY KEY, name TEXT NOT NULL, verses_count INTEGER NOT NULL,
  page INTEGER NOT NULL, ligature TEXT NOT NULL);
CREATE TABLE verse (id INTEGER PRIMARY KEY, verse_key TEXT NOT NULL, surah INTEGER NOT NULL,
  ayah INTEGER NOT NULL, text TEXT NOT NULL, page INTEGER NOT NULL, uthmani TEXT NOT NULL);
CREATE TABLE word (id INTEGER PRIMARY KEY, location TEXT NOT NULL, surah INTEGER NOT NULL,
  ayah INTEGER NOT NULL, word INTEGER NOT NULL, text TEXT NOT NULL, code_v2 TEXT NOT NULL,
  code_v4 TEXT NOT NULL, type TEXT NOT NULL, occurrences_count INTEGER, base TEXT, simple TEXT NOT NULL);
)SQL";

// Run after the rows are in, so the indexes are built once and not updated per insert. The two
// unique ones then also fail the build if a verse occurs twice.
const char* kIndexes = R"SQL(
CREATE INDEX idx_page_v4_page ON page_v4(page_number, line_number);
CREATE UNIQUE INDEX idx_verse_key ON verse(verse_key);
CREATE UNIQUE INDEX idx_verse_surah_ayah ON verse(surah, ayah);
CREATE INDEX idx_verse_page ON verse(page);
CREATE INDEX idx_word_base ON word(base, type);
CREATE INDEX idx_word_simple ON word(simple);
CREATE INDEX idx_word_location ON word(location);
CREATE INDEX idx_word_surah_ayah ON word(surah, ayah);
)SQL";

// Glyph codes are keyed by the stored word number, except in 2:181 where the key follows the
// morphology: "2:181:3" holds both glyphs of "بعد ما".
QString glyphCode(const QJsonObject& codes, const SourceWord& w) {
  QString code;
  if (w.surah == 2 && w.ayah == 181 && (w.word == 3 || w.word == 4)) {
    const QString both = codes.value(QStringLiteral("2:181:3")).toString();
    if (both.size() != 2) fail(QStringLiteral("2:181:3 should hold two glyphs"));
    // Stored word 3 takes the first glyph and stored word 4 the second.
    code = both.mid(w.word == 3 ? 0 : 1, 1);
  } else if (w.surah == 2 && w.ayah == 181 && w.word > 4) {
    // After the shared key the numbers lag by one: stored word 5 reads "2:181:4".
    code = codes.value(wordKey(2, 181, w.word - 1)).toString();
  } else {
    code = codes.value(wordKey(w.surah, w.ayah, w.word)).toString();
  }
  if (code.isEmpty()) fail(QStringLiteral("no glyph code for %1").arg(w.location));
  return code;
}

}  // namespace

void buildQuranDatabase(const QString& quranDir, const QString& outPath) {
  // The database is built beside the target, which is replaced only at the end, so a failure
  // leaves the earlier one in place. A leftover from a stopped run is removed first.
  const QString tmpPath = outPath + QStringLiteral(".tmp");
  QFile::remove(tmpPath);
  {
    // Lives only inside this block, so it is destroyed before the file is renamed.
    Database out(tmpPath, Database::Mode::Create);
    // Without a journal a failed build cannot be rolled back, which is acceptable only because the
    // file is a temporary one. The page size must be set before the first table is created.
    out.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096;");
    out.exec(kSchema);
    out.exec("BEGIN");

    // page_v4, and the page of every word and of every surah title line.
    std::vector<int> wordPage(83669, 0);
    std::map<int, int> titlePage;
    {
      Database layout(quranDir + QStringLiteral("/qpc-v4-tajweed-15-lines.db"), Database::Mode::ReadOnly);
      auto rd = layout.prepare(
          "SELECT page_number, line_number, line_type, is_centered, first_word_id, last_word_id, surah_number "
          "FROM pages ORDER BY page_number, line_number");
      auto ins = out.prepare("INSERT INTO page_v4 VALUES (?, ?, ?, ?, ?, ?, ?)");
      while (rd.step()) {
        QVariant v[7];
        // Column 2, the line type, is the only one read as text.
        for (int c = 0; c < 7; ++c) v[c] = layoutValue(rd, c, c != 2);
        for (int c = 0; c < 7; ++c) ins.bind(c + 1, v[c]);
        ins.run();
        const int page = v[0].toInt();
        const QString type = v[2].toString();
        // emplace keeps the first entry, so a surah with several title lines gets the lowest page.
        if (type == QLatin1String("surah_name")) titlePage.emplace(v[6].toInt(), page);
        if (type != QLatin1String("surah_name") && type != QLatin1String("basmallah") && v[4].isValid()) {
          // Both ends are included. An id beyond the vector is ignored, and a word that no line
          // covers keeps page 0.
          for (int id = v[4].toInt(); id <= v[5].toInt() && id < int(wordPage.size()); ++id) wordPage[id] = page;
        }
      }
    }

    // chapter
    std::map<int, int> versesCount;
    {
      Database names(quranDir + QStringLiteral("/quran-metadata-surah-name.sqlite"), Database::Mode::ReadOnly);
      auto rd = names.prepare("SELECT id, name_arabic, verses_count FROM chapters ORDER BY id");
      auto ins = out.prepare("INSERT INTO chapter VALUES (?, ?, ?, ?, ?)");
      while (rd.step()) {
        const int id = int(rd.integer(0));
        const auto page = titlePage.find(id);
        // The chapter page comes from the title lines, so the layout must be read before this.
        if (page == titlePage.end()) fail(QStringLiteral("surah %1 has no title line").arg(id));
        versesCount[id] = int(rd.integer(2));
        ins.bind(1, qint64(id));
        ins.bind(2, rd.text(1));
        ins.bind(3, rd.integer(2));
        ins.bind(4, qint64(page->second));
        // The ligature is one private-use character per surah, counted from U+F100: surah 1 gets
        // U+F100 and surah 114 gets U+F171.
        ins.bind(5, QString(QChar(char16_t(0xF100 + id - 1))));
        ins.run();
      }
    }

    const std::vector<SourceWord> words = loadWords(quranDir);
    const QHash<QString, MorphologyRow> morphology = loadMorphology(quranDir);
    const QHash<QString, QStringList> simpleTokens = loadSimpleTokens(quranDir);
    const QJsonObject codes =
        QJsonDocument::fromJson(readFile(quranDir + QStringLiteral("/qpc-v2.json"))).object();
    if (codes.isEmpty()) fail(QStringLiteral("qpc-v2.json is empty or not an object"));

    // verse: Uthmani text from the QPC Hafs table, simple text from Tanzil.
    QHash<QString, int> firstWordOfVerse;
    // Only the first row of each verse is entered, so a verse that runs over a page break is given
    // the page on which it starts.
    for (const SourceWord& w : words)
      if (!firstWordOfVerse.contains(verseKey(w.surah, w.ayah))) firstWordOfVerse.insert(verseKey(w.surah, w.ayah), w.id);
    {
      Database hafs(quranDir + QStringLiteral("/quran-metadata-ayah-qpc-hafs.sqlite"), Database::Mode::ReadOnly);
      auto rd = hafs.prepare("SELECT surah_number, ayah_number, text FROM verses ORDER BY surah_number, ayah_number");
      auto ins = out.prepare("INSERT INTO verse VALUES (?, ?, ?, ?, ?, ?, ?)");
      qint64 id = 0;
      while (rd.step()) {
        const int surah = int(rd.integer(0));
        const int ayah = int(rd.integer(1));
        const QString key = verseKey(surah, ayah);
        QString uthmani = rd.text(2);
        // The text ends in a (usually no-break) space and the verse number in Arabic-Indic digits.
        qsizetype cut = uthmani.size();
        while (cut > 0 && uthmani[cut - 1].unicode() >= 0x0660 && uthmani[cut - 1].unicode() <= 0x0669) --cut;
        // Fails when there are no digits at the end, when there is nothing but digits, or when no
        // space stands before them. isSpace accepts the no-break space too.
        if (cut == uthmani.size() || cut == 0 || !uthmani[cut - 1].isSpace())
          fail(QStringLiteral("verse %1 has no verse number").arg(key));
        // The cut leaves the space before the number; simplified removes it and joins runs of
        // spaces into one.
        uthmani = uthmani.left(cut).replace(QChar(0x00A0), QLatin1Char(' ')).simplified();
        if (!simpleTokens.contains(key) || !firstWordOfVerse.contains(key))
          fail(QStringLiteral("verse %1 missing from a source").arg(key));
        // Ids run from 1 in surah and verse order, as the query sorts them.
        ins.bind(1, ++id);
        ins.bind(2, key);
        ins.bind(3, qint64(surah));
        ins.bind(4, qint64(ayah));
        ins.bind(5, simpleTokens.value(key).join(QLatin1Char(' ')));
        ins.bind(6, qint64(wordPage[firstWordOfVerse.value(key)]));
        ins.bind(7, uthmani);
        ins.run();
      }
      // A complete text in this verse numbering has 6236 verses, so any other number means a
      // faulty source.
      if (id != 6236) fail(QStringLiteral("%1 verses instead of 6236").arg(id));
    }

    // word: classes first, so that every row knows how often its base occurs.
    std::vector<WordClass> classes;
    classes.reserve(words.size());
    // The key joins type and base with a newline, so one base under two types is counted apart.
    // The inserts below must build the same key.
    QHash<QString, int> baseCount;
    QString previousKey;
    for (const SourceWord& w : words) {
      // Uses the corrected number, not the stored one, because the morphology is looked up by it.
      // A word without a row there is classified from a null pointer.
      const QString key = wordKey(w.surah, w.ayah, w.corrected);
      const auto it = morphology.constFind(key);
      classes.push_back(classifyWord(w, it == morphology.cend() ? nullptr : &*it));
      // The two rows of "بعد ما" are one word of the morphology and count once, as the seeds do.
      if (!w.isEnd && key != previousKey) ++baseCount[classes.back().type + QLatin1Char('\n') + classes.back().base];
      // Only the row just before is remembered, so two rows count as one word only when they are
      // neighbours.
      previousKey = key;
    }
    auto ins = out.prepare("INSERT INTO word VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Each round handles one verse and moves i to the start of the next. This needs the rows of a
    // verse to stand together.
    for (size_t i = 0; i < words.size();) {
      size_t end = i;
      while (end < words.size() && words[end].surah == words[i].surah && words[end].ayah == words[i].ayah) ++end;
      const QString key = verseKey(words[i].surah, words[i].ayah);
      // The last row of a verse is its end marker and has no simple token. A verse of 5 rows asks
      // for 4 tokens, at indexes 0 to 3.
      const QStringList simple = alignSimpleTokens(key, simpleTokens.value(key), int(end - i - 1));
      for (size_t j = i; j < end; ++j) {
        const SourceWord& w = words[j];
        const WordClass& c = classes[j];
        const QString code = glyphCode(codes, w);
        ins.bind(1, qint64(w.id));
        ins.bind(2, w.location);
        ins.bind(3, qint64(w.surah));
        ins.bind(4, qint64(w.ayah));
        ins.bind(5, qint64(w.word));
        ins.bind(6, w.text);
        // The same glyph code fills both code columns.
        ins.bind(7, code);
        ins.bind(8, code);
        ins.bind(9, c.type);
        if (w.isEnd) {
          // The end marker must not read the token list, as its index lies one past the end; its
          // own text is stored instead.
          ins.bindNull(10);
          ins.bindNull(11);
          ins.bind(12, w.text);
        } else if (c.base.isEmpty()) {
          // A word without a base keeps its simple text but gets neither a base nor a count.
          ins.bindNull(10);
          ins.bindNull(11);
          ins.bind(12, simple[qsizetype(j - i)]);
        } else {
          ins.bind(10, qint64(baseCount.value(c.type + QLatin1Char('\n') + c.base)));
          ins.bind(11, c.base);
          ins.bind(12, simple[qsizetype(j - i)]);
        }
        ins.run();
      }
      i = end;
    }

    out.exec(kIndexes);
    out.exec(app::word_search::buildSql().toUtf8().constData());
    out.exec("COMMIT");
    // Gathers statistics for the query planner, so it has to follow the rows and the indexes.
    out.exec("ANALYZE");
  }
  // QFile::rename does not overwrite an existing file, so the old database has to go first.
  QFile::remove(outPath);
  if (!QFile::rename(tmpPath, outPath)) fail(QStringLiteral("cannot write %1").arg(outPath));
}

}  // namespace tools
