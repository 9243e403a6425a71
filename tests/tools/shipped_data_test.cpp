// Checks of the data the build ships: the Quran database against the page fonts, the timings
// and the offline seeds.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>
#include <QSet>

#include <map>
#include "test_dirs.h"

namespace {

// Set while the program loads, before a test body runs. Both folders end in a slash, so file names
// are appended directly.
const QString kData = (testdirs::data() + QStringLiteral("/assets/data/"));
const QString kFonts = (testdirs::data() + QStringLiteral("/assets/fonts/"));

// A read-only connection to the Quran database for the length of one test. A test asserts ok()
// first, since the queries use the handle without checking it. A query that fails to prepare marks
// the running test as failed and then yields no rows.
class QuranDb {
public:
  QuranDb() {
    const QByteArray path = (kData + "quran-v4.db").toUtf8();
    if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      // SQLite can hand back a handle even when opening fails, and it has to be closed. The null
      // left afterwards is what ok() tests, and closing null in the destructor does nothing.
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~QuranDb() { sqlite3_close(db_); }
  bool ok() const { return db_ != nullptr; }

  // Rows of a query as texts (NULL as a null QString).
  std::vector<QStringList> rows(const char* sql, std::initializer_list<QVariant> args = {}) const {
    std::vector<QStringList> out;
    sqlite3_stmt* st = nullptr;
    // An EXPECT, because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns rows. After a failure st is null: the step below gives no row and
    // finalizing null is harmless.
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    int i = 0;
    for (const QVariant& a : args) {
      // SQLite numbers its parameters from 1, so the counter moves before the bind.
      ++i;
      if (a.typeId() == QMetaType::QString) {
        const QByteArray u = a.toString().toUtf8();
        // The UTF-8 bytes die at the end of this block, before the statement runs, so SQLite is
        // told to take its own copy.
        sqlite3_bind_text(st, i, u.constData(), u.size(), SQLITE_TRANSIENT);
      } else {
        // Whatever is not a QString is bound as a 64-bit integer, so {604} compares as a number
        // with page_number.
        sqlite3_bind_int64(st, i, a.toLongLong());
      }
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        // SQLite turns numbers into text here, so ids come back as "2" and callers use toInt() or
        // compare strings. The pointer lasts only until the next step, hence the copy into a
        // QString. An empty text stays a non-null QString, which lets isNull() tell it from NULL.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        row.append(t ? QString::fromUtf8(t) : QString());
      }
      out.push_back(row);
    }
    sqlite3_finalize(st);
    return out;
  }
  // First column of the first row. No row and a NULL value both come back as a null QString, which
  // toInt() reads as 0.
  QString one(const char* sql, std::initializer_list<QVariant> args = {}) const {
    const auto r = rows(sql, args);
    return r.empty() ? QString() : r.front().value(0);
  }

private:
  sqlite3* db_ = nullptr;
};

// A file that cannot be opened or parsed gives a null document. Its object and arrays are then
// empty, so the size and emptiness assertions of the callers are what report it.
QJsonDocument readJson(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll());
}

// Turns a stored word number into the morphology's number in the three verses where two stored
// rows form one word. In 2:181 the stored words 3, 4 and 5 become 3, 3 and 4; elsewhere the number
// is unchanged. The CASE in the occurrence query of HoldsTheWholeQuran repeats this rule in SQL,
// so the two must change together.
int corrected(int surah, int ayah, int word) {
  if ((surah == 2 && ayah == 181 && word > 3) || (surah == 8 && ayah == 6 && word > 4) ||
      (surah == 13 && ayah == 37 && word > 8))
    return word - 1;
  return word;
}

TEST(QuranDatabase, HoldsTheWholeQuran) {
  QuranDb db;
  ASSERT_TRUE(db.ok());
  // Each query gives one number. Those expected to be 0 count the rows that break a rule.
  // Comparing with '' finds empty texts but lets NULL through, which page lines without words rely
  // on. The word total includes one 'end' row per verse, leaving 83668 - 6236 = 77432 others. The
  // basmala pattern needs a space and more text after the phrase, so 1:1, which is the phrase
  // alone, is not counted.
  const std::pair<const char*, int> counts[] = {
      {"SELECT count(*) FROM chapter", 114},
      {"SELECT count(*) FROM verse", 6236},
      {"SELECT count(*) FROM word", 83668},
      {"SELECT count(DISTINCT page_number) FROM page_v4", 604},
      {"SELECT count(*) FROM word WHERE type = 'end'", 6236},
      {"SELECT count(*) FROM verse WHERE id NOT BETWEEN 1 AND 6236", 0},
      {"SELECT sum(verses_count) FROM chapter", 6236},
      {"SELECT count(*) FROM page_v4 WHERE is_centered = '' OR first_word_id = '' OR surah_number = ''", 0},
      {"SELECT count(*) FROM word WHERE code_v4 = '' OR code_v2 <> code_v4", 0},
      {"SELECT count(*) FROM word WHERE type IN ('name', 'harf') AND base IS NULL", 0},
      {"SELECT count(*) FROM word WHERE base = ''", 0},
      // The proper nouns without a root of the corpus.
      {"SELECT count(*) FROM word WHERE type = 'root' AND base IS NULL", 895},
      {"SELECT count(*) FROM word WHERE type NOT IN ('root', 'name', 'harf', 'end')", 0},
      {"SELECT count(DISTINCT base) FROM word WHERE type = 'root'", 1642},
      // A base counts words of the morphology: the two rows of "بعد ما" are one word.
      {"SELECT count(*) FROM word w JOIN (SELECT type, base, count(DISTINCT surah || ':' || ayah || ':' || "
       "CASE WHEN (surah = 2 AND ayah = 181 AND word > 3) OR (surah = 8 AND ayah = 6 AND word > 4) OR "
       "(surah = 13 AND ayah = 37 AND word > 8) THEN word - 1 ELSE word END) AS n FROM word GROUP BY type, base) g "
       "ON g.type = w.type AND g.base = w.base WHERE w.occurrences_count <> g.n", 0},
      {"SELECT count(*) FROM verse WHERE uthmani LIKE '%  %' OR uthmani LIKE '% ' OR text LIKE 'بسم الله الرحمن "
       "الرحيم %'", 0},
  };
  // A query that fails to prepare would read as 0 here and match a 0 row, but rows() has already
  // failed the test by then.
  for (const auto& [sql, expected] : counts) EXPECT_EQ(db.one(sql).toInt(), expected) << sql;
  EXPECT_EQ(db.one("SELECT text FROM verse WHERE verse_key = '1:1'"), QStringLiteral("بسم الله الرحمن الرحيم"));
  // The second surah's first verse is its opening letters, with no basmala before them.
  EXPECT_EQ(db.one("SELECT text FROM verse WHERE verse_key = '2:1'"), QStringLiteral("الم"));
  // "۞" stays a separate first word of its verse, never glued to a word or in the middle.
  EXPECT_EQ(db.one("SELECT count(*) FROM verse WHERE instr(uthmani, '۞') > 0 AND uthmani NOT LIKE '۞ %'").toInt(), 0);
  // The text is searched from its second character, so a sign found here stands somewhere other
  // than the start.
  EXPECT_EQ(db.one("SELECT count(*) FROM verse WHERE instr(substr(uthmani, 2), '۞') > 0").toInt(), 0);
  // Keeps the two zero counts above meaningful: they would also hold if the sign were missing from
  // the whole text.
  EXPECT_GT(db.one("SELECT count(*) FROM verse WHERE uthmani LIKE '۞ %'").toInt(), 100);
  EXPECT_TRUE(db.one("SELECT uthmani FROM verse WHERE verse_key = '2:142'").startsWith(QStringLiteral("۞ سَيَقُولُ")));
  // 2:72 separates its number by a plain space in the source.
  EXPECT_FALSE(db.one("SELECT uthmani FROM verse WHERE verse_key = '2:72'").contains(QStringLiteral("٧٢")));
}

TEST(QuranDatabase, ChaptersStartOnTheirTitlePageAndCarryTheirLigature) {
  QuranDb db;
  ASSERT_TRUE(db.ok());
  // The subquery looks up the page of the chapter's first verse, so the page stored with the
  // chapter is checked against the verse table and not against a fixed list.
  const auto rows = db.rows("SELECT c.id, c.page, c.ligature, (SELECT page FROM verse v WHERE v.surah = c.id AND "
                            "v.ayah = 1), c.name FROM chapter c ORDER BY c.id");
  ASSERT_EQ(rows.size(), 114u);
  for (const QStringList& r : rows) {
    const int id = r[0].toInt();
    EXPECT_EQ(r[1], r[3]) << id;
    // The ligatures are consecutive code points: surah 1 is U+F100 and surah 114 is U+F100 + 113 =
    // U+F171. SharedFonts looks for the same range in the surah name font, so the base must change
    // in both places.
    EXPECT_EQ(r[2], QString(QChar(char16_t(0xF100 + id - 1)))) << id;
  }
  EXPECT_EQ(rows[0][4], QStringLiteral("الفاتحة"));
  EXPECT_EQ(rows[1][1], QStringLiteral("2"));
  EXPECT_EQ(rows[113][1], QStringLiteral("604"));
}

TEST(QuranDatabase, PagesBeginAndEndWhereThePrintedMushafDoes) {
  QuranDb db;
  ASSERT_TRUE(db.ok());
  // A page has several lines, so its first word is the smallest first_word_id and its last the
  // largest last_word_id. min and max skip the NULL of lines without words. An empty text would
  // not be skipped: SQLite sorts text after numbers, so max would return it.
  const char* first = "SELECT w.surah || ':' || w.ayah FROM word w WHERE w.id = (SELECT min(first_word_id) FROM page_v4 "
                      "WHERE page_number = ?)";
  const char* last = "SELECT w.surah || ':' || w.ayah || ':' || w.type FROM word w WHERE w.id = (SELECT "
                     "max(last_word_id) FROM page_v4 WHERE page_number = ?)";
  EXPECT_EQ(db.one(first, {1}), QStringLiteral("1:1"));
  EXPECT_EQ(db.one(first, {2}), QStringLiteral("2:1"));
  EXPECT_EQ(db.one(last, {604}), QStringLiteral("114:6:end"));
  // The verse's page is the page of its first word; juz 11 (9:93) is on page 201.
  std::map<int, int> wordPage;
  // Spreads the word range of each line, both ends included, into a map from word id to page.
  for (const QStringList& r : db.rows("SELECT page_number, first_word_id, last_word_id FROM page_v4 WHERE "
                                      "first_word_id IS NOT NULL"))
    for (int id = r[1].toInt(); id <= r[2].toInt(); ++id) wordPage[id] = r[0].toInt();
  // As many ids as the word table has rows, so no word falls into a gap between two lines.
  EXPECT_EQ(wordPage.size(), 83668u);
  int mismatched = 0;
  // The smallest word id of a verse is its first word. A verse that runs over a page break
  // therefore belongs to the page where it starts. Each comparison adds 0 or 1 to the count.
  for (const QStringList& r : db.rows("SELECT v.page, min(w.id) FROM verse v JOIN word w ON w.surah = v.surah AND "
                                      "w.ayah = v.ayah GROUP BY v.id"))
    mismatched += r[0].toInt() != wordPage[r[1].toInt()];
  EXPECT_EQ(mismatched, 0);
  EXPECT_EQ(db.one("SELECT page FROM verse WHERE verse_key = '9:93'"), QStringLiteral("201"));
  // The plus joins two texts, "1" and "83668". With 83668 rows in the table, ids from 1 to 83668
  // leave no gaps.
  EXPECT_EQ(db.one("SELECT min(id) FROM word") + db.one("SELECT max(id) FROM word"), QStringLiteral("183668"));
}

// Checks the three verses that corrected() treats specially: how many rows they store, how many
// words those make, and which two rows fall together.
TEST(QuranDatabase, WordNumbersFollowTheCorrectionInTheThreeVerses) {
  QuranDb db;
  ASSERT_TRUE(db.ok());
  struct Case {
    int surah, ayah, joinedFirst;  // stored words joinedFirst and joinedFirst + 1 share one key
    int morphologyWords;           // words of the verse in the corrected numbering
  };
  for (const Case c : {Case{2, 181, 3, 13}, Case{8, 6, 4, 11}, Case{13, 37, 8, 19}}) {
    const auto rows = db.rows("SELECT word, type, base, text FROM word WHERE surah = ? AND ayah = ? AND type <> 'end' "
                              "ORDER BY id", {c.surah, c.ayah});
    // One row more than the morphology has words: 14 rows for the 13 words of 2:181. An ASSERT,
    // because the rows are indexed below.
    ASSERT_EQ(int(rows.size()), c.morphologyWords + 1);
    QSet<QString> keys;
    for (const QStringList& r : rows)
      keys.insert(QStringLiteral("%1:%2:%3").arg(c.surah).arg(c.ayah).arg(corrected(c.surah, c.ayah, r[0].toInt())));
    // The set drops the repeated key of the joined pair, so the 14 rows of 2:181 leave 13 keys. A
    // correction starting one word too early or too late would fail the pair comparison below.
    EXPECT_EQ(keys.size(), c.morphologyWords);
    // joinedFirst counts from 1 and the vector from 0: for 2:181, rows[2] is word 3 and rows[3] is
    // word 4.
    const QStringList& a = rows[size_t(c.joinedFirst - 1)];
    const QStringList& b = rows[size_t(c.joinedFirst)];
    EXPECT_EQ(corrected(c.surah, c.ayah, a[0].toInt()), corrected(c.surah, c.ayah, b[0].toInt()));
    // Both rows carry the base of the joined word, although the second one is written as "ما".
    EXPECT_EQ(a[2], QStringLiteral("بعد"));
    EXPECT_EQ(b[2], QStringLiteral("بعد"));
    // Comparing the first letter alone keeps the check independent of the marks written after it.
    EXPECT_EQ(b[3].left(1), QStringLiteral("م"));
  }
  // The glyph codes of 2:181 follow the morphology's keys: "بعد" and "ما" share one key.
  EXPECT_NE(db.one("SELECT code_v4 FROM word WHERE location = '2:181:3'"),
            db.one("SELECT code_v4 FROM word WHERE location = '2:181:4'"));
}

TEST(QuranDatabase, WordClassesFollowTheMorphology) {
  QuranDb db;
  ASSERT_TRUE(db.ok());
  struct Case {
    const char* location;
    const char* type;
    const char* base;
  };
  // One or more samples of each class: roots, the divine name, and 'harf', which covers particles
  // as well as opening letters such as 2:1:1.
  const Case cases[] = {
      {"1:1:1", "root", "سمو"},  {"1:1:2", "name", "الله"},  {"1:1:3", "root", "رحم"},
      {"2:3:1", "harf", "الذى"}, {"2:1:1", "harf", "الم"},   {"2:8:1", "harf", "من"},
      {"2:3:2", "root", "أمن"}, {"3:26:2", "name", "الله"},
  };
  for (const Case& c : cases) {
    const auto rows = db.rows("SELECT type, base FROM word WHERE location = ?", {QString::fromUtf8(c.location)});
    // A location names exactly one row; the ASSERT also protects the indexing that follows.
    ASSERT_EQ(rows.size(), 1u) << c.location;
    EXPECT_EQ(rows[0][0], QString::fromUtf8(c.type)) << c.location;
    EXPECT_EQ(rows[0][1], QString::fromUtf8(c.base)) << c.location;
  }
  // A proper noun without a root is a word with no base, never a divine name.
  const auto moses = db.rows("SELECT type, base, occurrences_count FROM word WHERE location = '2:51:3'");
  ASSERT_EQ(moses.size(), 1u);
  EXPECT_EQ(moses[0][0], QStringLiteral("root"));
  // These must be NULL in the database. An empty text would come back as a non-null QString and
  // fail.
  EXPECT_TRUE(moses[0][1].isNull());
  EXPECT_TRUE(moses[0][2].isNull());
  // The simple form is the search text of the word; the vocative stays with its noun.
  EXPECT_EQ(db.one("SELECT simple FROM word WHERE location = '2:21:1'"), QStringLiteral("يا أيها"));
  EXPECT_EQ(db.one("SELECT simple FROM word WHERE location = '1:1:4'"), QStringLiteral("الرحيم"));
}

// Every base is a written form: no lemma digit, and each particle's base is spelled (alef forms
// folded) in at least one of its words; the counts of the words are those of the seeds.
TEST(QuranDatabase, BasesAreWrittenFormsCountedAsTheSeedsCount) {
  QuranDb db;
  ASSERT_TRUE(db.ok());
  // IS NOT also counts a NULL base as a mismatch, which <> would pass over.
  EXPECT_EQ(db.one("SELECT count(*) FROM word WHERE type = 'name' AND base IS NOT 'الله'").toInt(), 0);
  EXPECT_EQ(db.one("SELECT count(*) FROM word WHERE base GLOB '*[0-9]*'").toInt(), 0);
  // Marks dropped, alef forms folded, final yeh written as alef maqsura as the bases write it.
  auto fold = [](const QString& text) {
    QString out;
    for (QChar c : text) {
      const char16_t u = c.unicode();
      if ((u >= 0x064B && u <= 0x065F) || u == 0x0670 || (u >= 0x06D6 && u <= 0x06ED) || u == 0x0640) continue;
      if (u == 0x0623 || u == 0x0625 || u == 0x0622 || u == 0x0671) c = QChar(0x0627);
      if (u == 0x064A) c = QChar(0x0649);
      out.append(c);
    }
    return out;
  };
  // A base is spelled by the simple or the Uthmani form of one of its words.
  QHash<QString, bool> spelled;
  for (const QStringList& row : db.rows("SELECT base, simple, text FROM word WHERE type = 'harf'"))
    spelled[row[0]] = spelled.value(row[0]) || fold(row[1]).contains(fold(row[0])) || fold(row[2]).contains(fold(row[0]));
  // Without enough bases the loop below would pass by having nothing to check.
  ASSERT_GT(spelled.size(), 100);
  for (auto it = spelled.cbegin(); it != spelled.cend(); ++it) EXPECT_TRUE(it.value()) << qPrintable(it.key());

  std::map<QString, int> counts;
  // The count column is not aggregated, so SQLite takes it from some row of the group. That is
  // sound because HoldsTheWholeQuran holds the counts within a group to one number. The key joins
  // type and base, as in "root|بعد", since one spelling may occur under two types.
  for (const QStringList& row : db.rows("SELECT type || '|' || base, occurrences_count FROM word WHERE base IS NOT NULL "
                                        "GROUP BY type, base"))
    counts[row[0]] = row[1].toInt();
  const QJsonArray roots = readJson(kData + "roots-data.json").object().value("roots").toArray();
  ASSERT_FALSE(roots.isEmpty());
  for (const QJsonValue& v : roots) {
    const QString key = "root|" + v.toObject().value("root").toString();
    // A key the database lacks is created here with 0, so a seed entry with occurrences but no
    // words fails.
    EXPECT_EQ(counts[key], v.toObject().value("occurrences_count").toInt()) << qPrintable(key);
  }
  // Fixed by hand because this root holds the joined pairs: counting rows instead of words would
  // give three more.
  EXPECT_EQ(counts["root|بعد"], 235);
  const QJsonArray names = readJson(kData + "asma-horof-data.json").object().value("data").toArray();
  ASSERT_FALSE(names.isEmpty());
  for (const QJsonValue& v : names) {
    // The seed's category uses the same words as the type column, so both sides build the same
    // key.
    const QString key = v.toObject().value("category").toString() + '|' + v.toObject().value("name").toString();
    EXPECT_EQ(counts[key], v.toObject().value("occurrences_count").toInt()) << qPrintable(key);
  }
}

// A root's form count is the number of forms its list holds: the headers that show the count
// stand beside the chips of that list.
TEST(RootsSeed, TheFormCountIsTheFormsListed) {
  const QJsonArray roots = readJson(kData + "roots-data.json").object().value("roots").toArray();
  // The same number as the distinct root bases that HoldsTheWholeQuran expects in the word table.
  ASSERT_EQ(roots.size(), 1642);
  for (const QJsonValue& v : roots) {
    const QJsonObject o = v.toObject();
    EXPECT_EQ(o.value("unique_forms_count").toInt(), o.value("form_list").toArray().size()) << qPrintable(o.value("root").toString());
  }
}

TEST(PageFonts, EveryGlyphCodeIsInItsPageFont) {
  QuranDb db;
  ASSERT_TRUE(db.ok());
  std::map<int, std::vector<std::pair<QString, QString>>> byPage;
  // Pairs each line with the words in its range, so a word is tested against the font of the page
  // it is printed on.
  for (const QStringList& r : db.rows("SELECT l.page_number, w.location, w.code_v4 FROM page_v4 l JOIN word w ON "
                                      "w.id BETWEEN l.first_word_id AND l.last_word_id"))
    byPage[r[0].toInt()].emplace_back(r[1], r[2]);
  ASSERT_EQ(byPage.size(), 604u);
  size_t words = 0;
  for (const auto& [page, codes] : byPage) {
    // The 20 is just the size the font is loaded at; which characters it supports does not depend
    // on it.
    QRawFont font(kFonts + QStringLiteral("qpc-v4/p%1.ttf").arg(page), 20);
    ASSERT_TRUE(font.isValid()) << page;
    for (const auto& [location, code] : codes) {
      ++words;
      // Tests one UTF-16 unit at a time, which suits codes that fit in a single unit; a surrogate
      // pair would be looked up in halves.
      for (QChar c : code) EXPECT_TRUE(font.supportsCharacter(c)) << qPrintable(location) << " page " << page;
    }
  }
  // The join would give fewer words if one lay on no line, and more if one lay on two.
  EXPECT_EQ(words, 83668u);
}

TEST(SharedFonts, DrawTheSurahNamesAndTheBasmala) {
  QRawFont names(kFonts + QStringLiteral("SurahNamesV4.ttf"), 20);
  QRawFont common(kFonts + QStringLiteral("QuranCommon.ttf"), 20);
  ASSERT_TRUE(names.isValid());
  ASSERT_TRUE(common.isValid());
  // The code points that the chapter table stores as ligatures, from U+F100 to U+F171.
  for (int id = 1; id <= 114; ++id) EXPECT_TRUE(names.supportsCharacter(QChar(char16_t(0xF100 + id - 1)))) << id;
  // U+FDFD is the single character that stands for the whole basmala.
  EXPECT_TRUE(common.supportsCharacter(QChar(0xFDFD)));
  // These are checked for presence alone, the licence texts along with the fonts they cover.
  for (const char* file : {"Kitab-Regular.ttf", "Kitab-Bold.ttf", "DigitalKhatt.otf", "Hafs.ttf",
                           "LICENSE-KFGQPC-EULA.txt", "LICENSE-QuranCommon-Amiri-OFL.txt", "LICENSE-Kitab-OFL.txt",
                           "LICENSE-DigitalKhatt-OFL.txt", "qpc-v4/LICENSE-KFGQPC-EULA.txt"})
    EXPECT_TRUE(QFile::exists(kFonts + QString::fromUtf8(file))) << file;
}

TEST(RecitationTimings, CoverEveryVerseOfTheWholeSurahReciter) {
  QuranDb db;
  ASSERT_TRUE(db.ok());
  const QJsonObject tables = readJson(kData + "mp3quran_timings.json").object().value("tables").toObject();
  // With 114 tables in total and one looked up for each chapter below, there is no room for a
  // table of another reciter.
  ASSERT_EQ(tables.size(), 114);
  for (const QStringList& r : db.rows("SELECT id, verses_count FROM chapter")) {
    // The key is "123:" and the surah number, such as "123:2". A missing key gives an empty array,
    // which the size assertion reports.
    const QJsonArray spans = tables.value(QStringLiteral("123:") + r[0]).toObject().value("spans").toArray();
    ASSERT_EQ(spans.size(), r[1].toInt()) << qPrintable(r[0]);
    // Below zero, so that a first verse starting at 0 passes.
    double previous = -1;
    for (qsizetype i = 0; i < spans.size(); ++i) {
      // A span is the verse number, its start and its end. Verses are numbered from 1 without gaps
      // and a span has a positive length. Starts are compared with the previous start, not the
      // previous end, so neighbouring spans may overlap.
      const QJsonArray s = spans[i].toArray();
      EXPECT_EQ(s.at(0).toInt(), i + 1);
      EXPECT_LT(s.at(1).toDouble(), s.at(2).toDouble());
      EXPECT_GE(s.at(1).toDouble(), previous);
      previous = s.at(1).toDouble();
    }
  }
}

TEST(OfflineSeeds, RootsCarryTheirClassicalEntryAndSource) {
  const QJsonArray roots = readJson(kData + "roots-data.json").object().value("roots").toArray();
  ASSERT_EQ(roots.size(), 1642);
  int withLisan = 0, withQuotation = 0;
  QHash<QString, QJsonObject> byRoot;
  for (const QJsonValue& v : roots) {
    const QJsonObject o = v.toObject();
    byRoot.insert(o.value("root").toString(), o);
    const QString lisan = o.value("lisan").toString();
    // A root without an entry is skipped and left to the total below: 1641 of 1642 means exactly
    // one has none.
    if (lisan.isEmpty()) continue;
    ++withLisan;
    // Section -1 is the text after the last line break, where an entry names its source.
    const QString lastLine = lisan.section(QLatin1Char('\n'), -1);
    EXPECT_TRUE(lastLine == QStringLiteral("— المفردات للراغب") || lastLine == QStringLiteral("— مختار الصحاح") ||
                lastLine == QStringLiteral("— مقاييس اللغة"))
        << qPrintable(o.value("root").toString());
    // The ornate parentheses enclose quotations, so an unequal count means one was cut off or left
    // open.
    EXPECT_EQ(lisan.count(QChar(0xFD3F)), lisan.count(QChar(0xFD3E))) << qPrintable(o.value("root").toString());
    if (lisan.contains(QChar(0xFD3F))) ++withQuotation;
  }
  EXPECT_EQ(withLisan, 1641);
  EXPECT_GT(withQuotation, 1000);
  for (const char* root : {"رحم", "كتب", "قول"}) {
    const QJsonObject o = byRoot.value(QString::fromUtf8(root));
    // The line break is part of the expected ending, so the source must stand on a line of its
    // own.
    EXPECT_TRUE(o.value("lisan").toString().endsWith(QStringLiteral("\n— المفردات للراغب"))) << root;
    EXPECT_GT(o.value("occurrences_count").toInt(), 100) << root;
  }
  // Occurrences add up and point at words of that root.
  const QJsonObject rahma = byRoot.value(QStringLiteral("رحم"));
  // The occurrences listed under the lemmas are added up and compared first with the count the
  // seed states, then with the Quran database.
  int hits = 0;
  for (const QJsonValue& l : rahma.value("lemma_occurrences").toArray()) hits += l.toObject().value("occurrences").toArray().size();
  EXPECT_EQ(hits, rahma.value("occurrences_count").toInt());
  EXPECT_EQ(rahma.value("form_list").toArray().size(),
            rahma.value("noun_lemmas_count").toInt() + rahma.value("verb_lemmas_count").toInt());
  QuranDb db;
  ASSERT_TRUE(db.ok());
  // Plain rows can be counted here without corrected(): the joined pairs belong to another root,
  // so for this one rows and words agree.
  EXPECT_EQ(db.one("SELECT count(*) FROM word WHERE type = 'root' AND base = 'رحم'").toInt(), hits);
}

TEST(OfflineSeeds, NamesAndLettersHoldAllahTheOpeningLettersAndTheParticles) {
  const QJsonArray items = readJson(kData + "asma-horof-data.json").object().value("data").toArray();
  // Keyed by the exact spelling, so "إن" and "أن" stay two entries.
  QHash<QString, QJsonObject> byName;
  for (const QJsonValue& v : items) byName.insert(v.toObject().value("name").toString(), v.toObject());
  EXPECT_EQ(byName.value(QStringLiteral("الله")).value("category").toString(), QStringLiteral("name"));
  EXPECT_EQ(byName.value(QStringLiteral("الله")).value("occurrences_count").toInt(), 2704);
  for (const char* group : {"ص", "ق", "ن", "طه", "طس", "يس", "حم", "الم", "الر", "طسم", "عسق", "المص", "المر", "كهيعص"})
    EXPECT_EQ(byName.value(QString::fromUtf8(group)).value("category").toString(), QStringLiteral("harf")) << group;
  // Seven surahs, 40 to 46, open with these letters; six open with the ones checked next.
  EXPECT_EQ(byName.value(QStringLiteral("حم")).value("occurrences_count").toInt(), 7);
  EXPECT_EQ(byName.value(QStringLiteral("الم")).value("occurrences_count").toInt(), 6);
  // Spellings that the offline store folds alike stay entries of their own, each with its count.
  QuranDb db;
  ASSERT_TRUE(db.ok());
  for (const char* particle : {"إن", "أن", "إلا", "ألا", "أما", "إما", "أى", "إى", "أين", "إلم", "الم"}) {
    const QString name = QString::fromUtf8(particle);
    // A missing name would give an empty object whose count reads as 0, so its presence is
    // asserted before the counts are compared.
    ASSERT_TRUE(byName.contains(name)) << particle;
    EXPECT_EQ(byName.value(name).value("occurrences_count").toInt(),
              db.one("SELECT occurrences_count FROM word WHERE type = 'harf' AND base = ? LIMIT 1", {name}).toInt())
        << particle;
  }
  EXPECT_EQ(byName.value(QStringLiteral("أن")).value("occurrences_count").toInt(), 987);
  const QJsonArray first = byName.value(QStringLiteral("من")).value("occurrences").toArray().first().toArray();
  EXPECT_EQ(first.size(), 4);
}

TEST(OfflineSeeds, TheSeedDatabaseHoldsItsPackagesAndDefinitionSources) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((kData + "offline-seed-v3.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  // Gives -1 when the query fails or returns no row, so a broken query cannot pass for a count of
  // 0.
  auto count = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  };
  // The version number is kept in the database file itself; a seed built with another number has
  // to change this line too.
  EXPECT_EQ(count("PRAGMA user_version"), 7);
  // The roots are found by their text on an index.
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'idx_offline_roots_root'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM installed_assets WHERE storage = 'bundle' AND version = '1.0.0'"), 4);
  // The names-and-letters seed that keeps every particle in its own row.
  EXPECT_EQ(count("SELECT count(*) FROM installed_assets WHERE asset_key = 'bundled_asma_horof' AND storage = 'bundle' "
                  "AND version = '1.1.0'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM installed_assets WHERE asset_key IN ('bundled_roots', 'bundled_asma_horof', "
                  "'definition_source_9001', 'definition_source_9002', 'definition_source_9003')"), 5);
  EXPECT_EQ(count("SELECT count(*) FROM offline_roots WHERE package_asset_key = 'bundled_roots'"), 1642);
  // Looks for a line break followed by the dash that opens a source line. The total equals the
  // number of roots with an entry in roots-data.json, so both seeds carry the same amount.
  EXPECT_EQ(count("SELECT count(*) FROM offline_roots WHERE instr(dictionary_definition, char(10) || '— ') > 0"), 1641);
  EXPECT_EQ(count("SELECT count(*) FROM offline_roots WHERE root IN ('رحم', 'كتب', 'قول') AND "
                  "dictionary_definition LIKE '%— المفردات للراغب'"), 3);
  EXPECT_EQ(count("SELECT count(*) FROM offline_lemma_occurrence_hits"), 47263);
  const QJsonArray items = readJson(kData + "asma-horof-data.json").object().value("data").toArray();
  // Compared with the JSON seed rather than a fixed number, so the table has to grow and shrink
  // with it.
  EXPECT_EQ(count("SELECT count(*) FROM offline_asma_horof"), items.size());
  sqlite3_close(db);
}

}  // namespace
