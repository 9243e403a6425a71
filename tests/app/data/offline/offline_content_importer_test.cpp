/*
 * Feeds small JSON packs to the offline content importer and reads the resulting rows back with
 * SQL from an in-memory database. The packs hold roots, names and particles, definitions, tafsir
 * and topic indexes, and each import files its rows under a package key. That key is what a
 * repeated import replaces, so many tests import twice and check that other packages keep their
 * rows. The remaining tests cover the accepted JSON shapes, the ids and keys made up when a pack
 * has none, and the difference between items that are skipped and input that raises an error.
 */
#include "app/data/offline/offline_content_importer.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/data/offline/offline_schema.h"
#include "app/data/services/word_occurrences.service.h"
#include "offline_test_env.h"

#include <gtest/gtest.h>

#include <functional>

using namespace app;
using platform::sql::Database;

namespace {

class ImporterTest : public ::testing::Test {
protected:
    // Opens a new private database with the full schema. One test also calls this directly to
    // start over, which works because the assignment closes the previous database.
    void SetUp() override {
        db = Database::open(QStringLiteral(":memory:"));
        createOfflineSchema(*db);
    }
    int count(const QString& sql, const QVariantList& p = {}) { return db->scalar(sql, p).toInt(); }
    QVariant one(const QString& sql, const QVariantList& p = {}) { return db->scalar(sql, p); }
    std::unique_ptr<Database> db;
};

// One root with one form, one lemma and one occurrence, so each table that the roots import fills
// gets exactly one row.
const char* kRoot = R"({"id": 5, "root": "قول", "form_list": [{"root": "قال", "count": 3}],
  "lemma_occurrences": [{"type": "V", "lemma": "قال", "occurrences": [[2, 11, 3, "قيل"]]}]})";

}  // namespace

TEST_F(ImporterTest, RootsPackEnvelopesGiveTheSameRows) {
    const QString item = QString::fromUtf8(kRoot);
    // The same item as a bare array, under three different wrapper keys, and as a single object
    // without any array.
    for (const QString& json : {QStringLiteral("[%1]").arg(item), QStringLiteral("{\"roots\": [%1]}").arg(item),
                                QStringLiteral("{\"data\": [%1]}").arg(item), QStringLiteral("{\"items\": [%1]}").arg(item), item}) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(OfflineContentImporter(*db).ingestRootsBundle(json, QStringLiteral("p")), 1);
        // All five rounds use the same package and database, so a count of 1 also shows that each
        // import replaced the one before.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_roots")), 1);
        // The pack calls the form "root", but it is stored as "form". Qt writes object keys in
        // sorted order, which puts "count" first.
        EXPECT_EQ(one(QStringLiteral("SELECT morphological_forms_json FROM offline_roots")).toString(),
                  QStringLiteral(R"([{"count":3,"form":"قال"}])"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_lemma_occurrences")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_lemma_occurrence_hits")), 1);
    }
}

TEST_F(ImporterTest, RootKeysFallBackToTheIdAndRepeatsReplace) {
    OfflineContentImporter importer(*db);
    // The number 7 is not an object and is skipped. The second and third items have neither root
    // nor id and both get the key id_0, so three items are counted but only two rows remain.
    EXPECT_EQ(importer.ingestRootsBundle(QStringLiteral(R"([{"id": 42}, {"form_list": []}, {"lisan": "x"}, 7])"), "p"), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_roots WHERE root_key = 'id_42'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_roots WHERE root_key = 'id_0'")), 1);
    // The later of the two items with the key id_0 wins, and its "lisan" text becomes the
    // definition.
    EXPECT_EQ(one(QStringLiteral("SELECT dictionary_definition FROM offline_roots WHERE root_key = 'id_0'")).toString(), "x");
}

TEST_F(ImporterTest, RootRepeatedInOnePackKeepsOneRowAndOnlyItsLastLemmas) {
    // The first copy has one lemma with two occurrences, the second has another lemma with one.
    // Replacing the root row alone would leave the first lemma and its two hits behind.
    const QString json = QStringLiteral(
        R"([{"root": "قول", "lisan": "أول", "lemma_occurrences": [{"lemma": "a", "occurrences": [[1,1,1],[1,1,2]]}]},
            {"root": "قول", "lisan": "ثان", "lemma_occurrences": [{"lemma": "b", "occurrences": [[2,2,2]]}]}])");
    OfflineContentImporter(*db).ingestRootsBundle(json, "p");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_roots")), 1);
    EXPECT_EQ(one(QStringLiteral("SELECT dictionary_definition FROM offline_roots")).toString(), "ثان");
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(lemma) FROM offline_lemma_occurrences")).toString(), "b");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_lemma_occurrence_hits")), 1);
}

TEST_F(ImporterTest, ReimportReplacesOnlyThatPackage) {
    OfflineContentImporter importer(*db);
    importer.ingestRootsBundle(QString::fromUtf8(kRoot), "a");
    importer.ingestRootsBundle(QString::fromUtf8(kRoot), "b");
    // The new pack for "a" has a different root and no lemmas, so its old lemma and hit rows must
    // go as well. The one lemma and one hit counted below belong to "b".
    importer.ingestRootsBundle(QStringLiteral(R"([{"root": "كتب"}])"), "a");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_roots WHERE package_asset_key = 'a'")), 1);
    EXPECT_EQ(one(QStringLiteral("SELECT root FROM offline_roots WHERE package_asset_key = 'a'")).toString(), "كتب");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_roots WHERE package_asset_key = 'b'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_lemma_occurrences")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_lemma_occurrence_hits")), 1);
}

TEST_F(ImporterTest, AnalysisItemsAndNamesThroughTheRootsPath) {
    // The first item nests its root under "analysis" and keeps its lemma lists beside it; the
    // second is a plain name entry that arrives in a roots pack.
    const QString json = QStringLiteral(
        R"([{"analysis": {"root": "رحم", "lemma_occurrences": [{"type": "N", "lemma": "x"}]}, "lemmas": {"noun_lemmas": ["رحمة"]}},
            {"name": "الله", "category": "name"}])");
    EXPECT_EQ(OfflineContentImporter(*db).ingestRootsBundle(json, "p"), 2);
    EXPECT_EQ(one(QStringLiteral("SELECT noun_lemmas_json FROM offline_roots WHERE root_key = 'رحم'")).toString(), R"(["رحمة"])");
    EXPECT_EQ(one(QStringLiteral("SELECT category FROM offline_roots WHERE root_key = 'الله'")).toString(), "name");
    // An "analysis" that is not an object raises a type error for the whole import, unlike a stray
    // array element, which is skipped.
    EXPECT_THROW(OfflineContentImporter(*db).ingestRootsBundle(QStringLiteral(R"([{"analysis": 3}])"), "p"), OfflineTypeError);
}

TEST_F(ImporterTest, SyntaxErrorDeletesNothing) {
    OfflineContentImporter importer(*db);
    importer.ingestRootsBundle(QString::fromUtf8(kRoot), "p");
    // The text has to be parsed before the old rows are deleted, or a damaged download would wipe
    // a package that was working.
    EXPECT_THROW(importer.ingestRootsBundle(QStringLiteral("[{"), "p"), OfflineFormatError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_roots")), 1);
}

TEST_F(ImporterTest, AsmaHorofItemsAndOccurrences) {
    // Four items, of which two count: a padded name with nothing else, and a full entry whose
    // occurrences mix two valid shapes with a short array and a string. The blank name and the
    // item without a name are skipped.
    const QString json = QStringLiteral(
        R"({"asma_horof": [{"name": "  ن  "},
           {"name": "الله", "category": "NAME", "id": 3.0,
            "occurrences": [[2, 255, 3], {"surah": 2, "ayah": 255, "word": 7, "token": "ٱللَّهُ"}, [1, 2], "x"]},
           {"name": "   "}, {"category": "harf"}]})");
    EXPECT_EQ(OfflineContentImporter(*db).ingestAsmaHorofBundle(json, "p"), 2);
    auto n = db->queryOne(QStringLiteral("SELECT * FROM offline_asma_horof WHERE name_key = 'ن'"));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->value("name").toString(), "ن");
    // With no category given, the entry is filed as "name". The other entry's "NAME" is stored in
    // lower case.
    EXPECT_EQ(n->value("category").toString(), "name");
    EXPECT_EQ(n->value("occurrences_json").toString(), "[]");
    EXPECT_EQ(n->value("occurrences_count").toInt(), 0);
    EXPECT_EQ(n->value("unique_ayahs_count").toInt(), 0);
    auto a = db->queryOne(QStringLiteral("SELECT * FROM offline_asma_horof WHERE name_key = 'الله'"));
    ASSERT_TRUE(a);
    // Both shapes become arrays, with the token added as a fourth element when there is one. The
    // array of two numbers and the string are dropped.
    EXPECT_EQ(a->value("occurrences_json").toString(), R"([[2,255,3],[2,255,7,"ٱللَّهُ"]])");
    EXPECT_EQ(a->value("occurrences_count").toInt(), 2);
    // Both occurrences are in verse 2:255, so two hits make one distinct verse.
    EXPECT_EQ(a->value("unique_ayahs_count").toInt(), 1);
    EXPECT_EQ(a->value("category").toString(), "name");
    EXPECT_EQ(a->value("server_id").toInt(), 3);
}

// إن and أن fold to one key: both rows stay, the folded key goes to the bare spelling, else to
// the more frequent one, and every particle keeps its own count.
TEST_F(ImporterTest, ParticlesThatFoldAlikeKeepTheirOwnRows) {
    // Two pairs show the two rules. In the first, no name has the bare spelling, so the count of
    // 2379 beats 987. In the second, the bare spelling is present and keeps the folded key, with
    // the other particle falling back to its own spelling.
    const QString json = QStringLiteral(
        R"([{"name": "أن", "category": "harf", "occurrences_count": 987},
            {"name": "إن", "category": "harf", "occurrences_count": 2379},
            {"name": "إلم", "category": "harf", "occurrences_count": 1},
            {"name": "الم", "category": "harf", "occurrences_count": 6}])");
    EXPECT_EQ(OfflineContentImporter(*db).ingestAsmaHorofBundle(json, "bundled_asma_horof"), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_asma_horof")), 4);
    struct Case {
        const char* name;
        const char* key;
    };
    for (const Case c : {Case{"إن", "ان"}, Case{"أن", "أن"}, Case{"الم", "الم"}, Case{"إلم", "إلم"}})
        EXPECT_EQ(one(QStringLiteral("SELECT name_key FROM offline_asma_horof WHERE name = ?"), {QString::fromUtf8(c.name)})
                      .toString(),
                  QString::fromUtf8(c.key))
            << c.name;
    // The counts are looked up by category and exact name, not by the folded key, so particles
    // that fold alike do not take each other's numbers.
    const auto counts = WordOccurrencesService::readCounts(*db);
    EXPECT_EQ(counts.value(QStringLiteral("harf|إن")), 2379);
    EXPECT_EQ(counts.value(QStringLiteral("harf|أن")), 987);
    EXPECT_EQ(counts.value(QStringLiteral("harf|إلم")), 1);
    EXPECT_EQ(counts.value(QStringLiteral("harf|الم")), 6);
}

TEST_F(ImporterTest, DefinitionsBundleWritesSourcesOnceAndSkipsItemsWithoutId) {
    // The rows sit three objects deep under keys of no special meaning, so the importer has to
    // search for the list. The third item has no id and is left out of the count.
    const QString json = QStringLiteral(
        R"({"wrapper": {"inner": {"rows": [
            {"id": 1, "root": "قَوْل", "def": "الكلام", "source": {"id": 4, "name": "لسان", "slug": "lisan"}},
            {"id": 2, "root": "كتب", "def": "الخط", "source": {"id": 4, "name": "تغيير", "slug": "x"}},
            {"root": "رحم", "def": "بلا رقم", "source": {"id": 4, "name": "لسان", "slug": "lisan"}}]}}})");
    EXPECT_EQ(OfflineContentImporter(*db).ingestDefinitionsBundle(json, "definition_source_4"), 2);
    // For definition sources the first description wins: the second item repeats id 4 with another
    // name, which is ignored.
    EXPECT_EQ(one(QStringLiteral("SELECT name FROM offline_definition_sources WHERE id = 4")).toString(), "لسان");
    // The key is stored without vowel marks, so a vowelled root in the pack matches the plain
    // spelling.
    EXPECT_EQ(one(QStringLiteral("SELECT root_key FROM offline_root_definitions WHERE id = 1")).toString(), "قول");
    // The source must be an object; a bare number raises a type error.
    EXPECT_THROW(OfflineContentImporter(*db).ingestDefinitionsBundle(QStringLiteral(R"([{"id": 1, "source": 3}])"), "p"),
                 OfflineTypeError);
}

TEST_F(ImporterTest, OneSourceDownloadNumbersItemsWithoutIds) {
    // The items use different names for the same fields, and the last one has its id as text and
    // its definition as a number.
    const QString json = QStringLiteral(R"([{"root": "قول", "text": "أ"}, {"root": "كتب", "definition": "  "},
                                            {"rootText": "رحم", "content": "ج"}, {"definition_id": "9", "def": 12}])");
    EXPECT_EQ(OfflineContentImporter(*db).ingestDefinitionSourceDownload(json, "definition_source_12", 12), 3);
    // The call passes no name or slug for the source, so both are made from its number.
    EXPECT_EQ(one(QStringLiteral("SELECT name FROM offline_definition_sources WHERE id = 12")).toString(), "مصدر 12");
    EXPECT_EQ(one(QStringLiteral("SELECT slug FROM offline_definition_sources WHERE id = 12")).toString(), "source_12");
    // Made-up ids are the negative position in the list. The first item gets -1, the blank second
    // is skipped but still uses up its position, and the third gets -3. The fourth keeps its own
    // id 9.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM offline_root_definitions ORDER BY id)")).toString(),
              "-3,-1,9");
    EXPECT_EQ(one(QStringLiteral("SELECT definition FROM offline_root_definitions WHERE id = 9")).toString(), "12");
}

TEST_F(ImporterTest, TafsirBundleAndOneBook) {
    const QString bundle = QStringLiteral(
        R"({"tafsirs": [{"id": 1, "verseId": 8, "bookId": 2, "surahId": 2, "data": "أ", "book": {"id": 2, "name": "old", "category": {"name": "ت"}}},
                        {"id": 2, "verseId": 9, "bookId": 2, "data": "ب", "book": {"id": 2, "name": "new"}},
                        {"verseId": 10, "data": "بلا رقم"}]})");
    OfflineContentImporter importer(*db);
    EXPECT_EQ(importer.ingestTafsirBundle(bundle, "tafsir_bundle"), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_tafsir_books")), 1);
    // Here the last description of a book wins, the opposite of definition sources.
    EXPECT_EQ(one(QStringLiteral("SELECT name FROM offline_tafsir_books")).toString(), "new");

    // Of the four verses, the second has no verse number and the fourth has blank text, so two are
    // stored.
    const QString book = QStringLiteral(R"({"verses": [{"verse_id": 8, "text": "نص"}, {"text": "بلا آية"},
                                            {"verseId": 9, "data": 42, "surah": 2}, {"verseId": 11, "data": " "}]})");
    OfflineContentImporter::BookInfo info;
    info.name = QStringLiteral("ibn");
    EXPECT_EQ(importer.ingestTafsirBookDownload(book, "tafsir_book_7", 7, info), 2);
    // In a book download the made-up ids count the stored entries: the verse after the skipped one
    // gets -2, not -3 as it would in a definitions download. The number 42 is stored as text.
    EXPECT_EQ(one(QStringLiteral("SELECT data FROM offline_tafsir_entries WHERE package_asset_key = 'tafsir_book_7' AND id = -2")).toString(), "42");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM offline_tafsir_entries WHERE book_id = 7")), 2);
    EXPECT_EQ(one(QStringLiteral("SELECT name FROM offline_tafsir_books WHERE id = 7")).toString(), "ibn");
}

TEST_F(ImporterTest, TopicIndexStoresTheWholePayloadWhenItHasTopics) {
    OfflineContentImporter importer(*db);
    // One topic sits inside a type and the other in the separate topics list. Both are counted,
    // which gives 2.
    const QString full = QStringLiteral(
        R"({"data": {"types": [{"typeId": 1, "type": {"id": 1, "name": "t"}, "topics": [{"id": 5, "topic": "أ", "roots": [{"root": "قول"}]}]}],
                     "topics": {"items": [{"id": 6, "topic": "ب"}]}}})");
    EXPECT_EQ(importer.ingestTopicIndexDownload(3, QStringLiteral("فهرس"), full, "topic_index_3"), 2);
    const QString payload = one(QStringLiteral("SELECT payload_json FROM offline_topic_index_payloads")).toString();
    // The id and name passed to the call are written into the stored payload, which has neither at
    // its top level here.
    EXPECT_TRUE(payload.contains(QStringLiteral("\"id\":3"))) << payload.toStdString();
    EXPECT_TRUE(payload.contains(QStringLiteral("\"name\":\"فهرس\"")));
    EXPECT_EQ(importer.ingestTopicIndexDownload(3, QStringLiteral("x"), QStringLiteral(R"({"types": [], "topics": {"items": []}})"),
                                                "topic_index_3"),
              0);
    // The empty index returned 0 and must leave the stored one alone, so the old name is still
    // there and not "x".
    EXPECT_EQ(one(QStringLiteral("SELECT name FROM offline_topic_index_payloads")).toString(), "فهرس");
    // A payload that is an array and not an object also yields 0 instead of an error.
    EXPECT_EQ(importer.ingestTopicIndexDownload(3, std::nullopt, QStringLiteral("[1]"), "topic_index_3"), 0);
}

// A second import of the same package leaves only its new rows, and other packages keep theirs.
TEST_F(ImporterTest, ReimportOfEveryOtherPackKindReplacesItsRows) {
    struct Case {
        const char* name;
        // Round 1 imports two items and round 2 a single different one, so rows left over from the
        // first round would show up in the count.
        std::function<void(OfflineContentImporter&, const QString& key, int round)> ingest;
        QString countSql;  // rows of the package given as the one parameter
    };
    const QList<Case> cases = {
        {"names and letters",
         [](OfflineContentImporter& i, const QString& key, int round) {
             i.ingestAsmaHorofBundle(round == 1 ? QStringLiteral(R"([{"name": "الله"}, {"name": "ن"}])")
                                                : QStringLiteral(R"([{"name": "حم"}])"),
                                     key);
         },
         QStringLiteral("SELECT count(*) FROM offline_asma_horof WHERE package_asset_key = ?")},
        {"definitions bundle",
         [](OfflineContentImporter& i, const QString& key, int round) {
             // Definition rows take their ids from the pack. Moving those of "b" up by 100 gives
             // 101 and 102, so they cannot collide with ids 1 to 3 of "a".
             const qint64 base = key == QLatin1String("b") ? 100 : 0;
             i.ingestDefinitionsBundle(round == 1 ? QStringLiteral(R"([{"id": %1, "root": "قول", "def": "أ", "source": {"id": 4, "name": "n", "slug": "s"}}, {"id": %2, "root": "كتب", "def": "ب", "source": {"id": 4, "name": "n", "slug": "s"}}])")
                                                        .arg(base + 1)
                                                        .arg(base + 2)
                                                  : QStringLiteral(R"([{"id": %1, "root": "رحم", "def": "ج", "source": {"id": 4, "name": "n", "slug": "s"}}])").arg(base + 3),
                                       key);
         },
         QStringLiteral("SELECT count(*) FROM offline_root_definitions WHERE package_asset_key = ?")},
        {"one tafsir book",
         [](OfflineContentImporter& i, const QString& key, int round) {
             // Each package gets its own book number, as each book download has its own key.
             const qint64 book = key == QLatin1String("b") ? 8 : 7;
             i.ingestTafsirBookDownload(round == 1 ? QStringLiteral(R"([{"verseId": 8, "data": "أ"}, {"verseId": 9, "data": "ب"}])")
                                                   : QStringLiteral(R"([{"verseId": 10, "data": "ج"}])"),
                                        key, book);
         },
         QStringLiteral("SELECT count(*) FROM offline_tafsir_entries WHERE package_asset_key = ?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts every kind of pack on an empty database. The importer is created afterwards
        // because it works on the database that exists at that moment.
        SetUp();
        OfflineContentImporter importer(*db);
        c.ingest(importer, QStringLiteral("a"), 1);
        c.ingest(importer, QStringLiteral("b"), 1);
        EXPECT_EQ(count(c.countSql, {QStringLiteral("a")}), 2);
        c.ingest(importer, QStringLiteral("a"), 2);
        EXPECT_EQ(count(c.countSql, {QStringLiteral("a")}), 1);
        // The second import of "a" must delete by package key; clearing the whole table would
        // leave no rows for "b".
        EXPECT_EQ(count(c.countSql, {QStringLiteral("b")}), 2);
    }
}
