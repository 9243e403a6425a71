/*
 * Runs the readers for names and letters, definitions, tafsir, topic indexes and audio against one
 * database that the fixture opens. Tests add rows with raw SQL, build a reader on the same
 * OfflineDatabase and drive its tasks to the end with runTask, so rows must be in place before the
 * call that reads them. The audio test also needs files on disk, because its answers combine rows
 * and folders. Many rows are broken on purpose: they fix which bad data is skipped and which
 * raises OfflineTypeError.
 */
#include "app/data/offline/offline_database.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/data/offline/offline_readers.h"
#include "offline_test_env.h"
#include "tests/support/async.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace app;
using testing_support::runTask;

namespace {

class ReadersTest : public ::testing::Test {
protected:
    // Has to run before a test body builds a reader, as a reader such as OfflineAudioReader throws
    // OfflineStateError on a closed database.
    void SetUp() override { runTask(odb.init()); }
    platform::sql::Database& db() { return odb.database().database(); }
    void exec(const QString& sql, const QVariantList& p = {}) { db().execute(sql, p); }
    // Creates an empty file below env.support. The folders come first because QFile::open does not
    // create them. A failed ASSERT_TRUE leaves only this helper, so the calling test would carry
    // on.
    void touch(const QString& rel) {
        const QString path = env.support + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Declared before odb, so it is constructed first and destroyed last; the database object
    // lives entirely within its environment.
    offline_test::Env env;
    OfflineDatabase odb;
};

}  // namespace

TEST_F(ReadersTest, NamesAndLetters) {
    OfflineAsmaHorofReader reader(odb);
    // These names are not inserted here; they are present once the fixture is set up. The query
    // carries a wasla and vowel marks, yet the root found is the plain spelling.
    auto allah = runTask(reader.lookup(QStringLiteral("ٱللَّه")));
    ASSERT_TRUE(allah);
    EXPECT_EQ(allah->root, QStringLiteral("الله"));
    EXPECT_EQ(allah->category, WordCategory::name);
    EXPECT_EQ(allah->semanticMeanings, QStringList{QStringLiteral("لفظ الجلالة")});
    auto nun = runTask(reader.lookup(QStringLiteral("ن")));
    ASSERT_TRUE(nun);
    EXPECT_EQ(nun->category, WordCategory::harf);
    EXPECT_FALSE(runTask(reader.lookup(QStringLiteral("زحزح"))));

    exec(QStringLiteral("INSERT INTO offline_asma_horof (package_asset_key, name, name_key, occurrences_json) VALUES "
                        "('bundled_asma_horof', 'في', 'في', ?)"),
         {R"([[2, 5, 1], [null, 1, 1, "في"], [1, 9], [1, 1, 2, "فى"]])"});
    // Four entries are stored and three come back: [1, 9] has only two elements and is dropped.
    // The others are sorted by surah instead of keeping their stored order, giving null, 1, 2. The
    // fourth element is an optional token.
    auto occ = runTask(reader.occurrences(QStringLiteral("في")));
    ASSERT_TRUE(occ);
    ASSERT_EQ(occ->size(), 3);
    EXPECT_FALSE((*occ)[0].surahId);  // null sorts as surah 0
    EXPECT_EQ((*occ)[1].token, QStringLiteral("فى"));
    EXPECT_EQ((*occ)[2].surahId, 2);
    EXPECT_FALSE(runTask(reader.occurrences(QStringLiteral("زحزح"))));
    auto fi = runTask(reader.lookup(QStringLiteral("في")));
    EXPECT_EQ(fi->category, WordCategory::name);  // the default category is a name

    // The padded and the plain spelling fall together under the trimmed key, and "x", which has no
    // row, is left out rather than mapped to an empty value.
    auto all = runTask(reader.lookupAll({QStringLiteral(" الله "), QStringLiteral("الله"), QStringLiteral("x")}));
    EXPECT_EQ(all.keys(), QList<QString>{QStringLiteral("الله")});
    // A null surah is accepted above, but text in its place makes the whole call throw instead of
    // dropping that entry.
    exec(QStringLiteral("UPDATE offline_asma_horof SET occurrences_json = '[[\"a\", 1, 1]]' WHERE name = 'في'"));
    EXPECT_THROW(runTask(reader.occurrences(QStringLiteral("في"))), OfflineTypeError);
}

TEST_F(ReadersTest, Definitions) {
    exec(QStringLiteral("INSERT INTO offline_definition_sources VALUES (12, 'ب', 'b', NULL), (3, 'أ', 'a', 'i')"));
    // Each row brings its own case: a root with vowel marks beside its bare form, a NULL in place
    // of the bare form, a text of blanks only followed by a usable one for source 3, and source 9,
    // which has no row among the sources.
    exec(QStringLiteral("INSERT INTO offline_root_definitions VALUES ('definition_source_12', 1, 'قَوْل', 'قول', 'نص', 12),"
                        "('definition_source_12', 2, 'كتب', NULL, 'خط', 12), ('definition_source_3', 3, 'قول', 'قول', '   ', 3),"
                        "('definition_source_3', 4, 'قول', 'قول', 'ثان', 3), ('definition_source_9', 5, 'قول', 'قول', 'يتيم', 9)"));
    // Source 3 has definitions but no installed asset, and the key ending in "x" holds no number,
    // so only 12 counts as downloaded.
    exec(QStringLiteral("INSERT INTO installed_assets VALUES ('definition_source_12', 'definitions', 'db', NULL, 1, NULL, 1),"
                        "('definition_source_x', 'definitions', 'db', NULL, 1, NULL, 1)"));
    OfflineDefinitionsReader reader(odb);
    const auto sources = runTask(reader.loadOfflineSources());
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0].id, 3);
    EXPECT_EQ(runTask(reader.loadDownloadedSourceIds()), QSet<qint64>{12});
    // Source 9 is reported although it has no source row, since this answer rests on the
    // definitions alone; loadDefinitionForSource below gives nothing for the same source.
    EXPECT_EQ(runTask(reader.loadSourceIdsWithDefinitionFor(QStringLiteral("قول"))), (QSet<qint64>{12, 3, 9}));
    // The matching row has NULL as its bare form, so it is found through its root text once the
    // vowel marks are taken off the query.
    EXPECT_EQ(runTask(reader.loadSourceIdsWithDefinitionFor(QStringLiteral("كَتَب"))), QSet<qint64>{12});
    const auto bySource = runTask(reader.loadDefinitionsBySourceFor(QStringLiteral("قول"), {3, 12}));
    // The first definition of source 3 is blank, so the next one answers for it.
    EXPECT_EQ(bySource.value(3), QStringLiteral("ثان"));
    EXPECT_EQ(bySource.value(12), QStringLiteral("نص"));
    // An empty set of sources means no source, not all of them.
    EXPECT_TRUE(runTask(reader.loadDefinitionsBySourceFor(QStringLiteral("قول"), {})).isEmpty());
    auto def = runTask(reader.loadDefinitionForSource(QStringLiteral("قول"), 12));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->def, QStringLiteral("نص"));
    EXPECT_EQ(def->source.slug, QStringLiteral("b"));
    EXPECT_FALSE(runTask(reader.loadDefinitionForSource(QStringLiteral("قول"), 9)));  // no source row
    EXPECT_EQ(OfflineDefinitionsReader::sourceIdFromAssetKey(QStringLiteral("definition_source_12")), 12);
    // Rejected are a prefix without a number, a letter for a number, a capital in the prefix and
    // the key of another asset family.
    for (const char* bad : {"definition_source_", "definition_source_x", "Definition_source_1", "topic_index_4"})
        EXPECT_FALSE(OfflineDefinitionsReader::sourceIdFromAssetKey(QString::fromLatin1(bad))) << bad;
}

TEST_F(ReadersTest, Tafsir) {
    exec(QStringLiteral("INSERT INTO installed_assets VALUES ('tafsir_book_7', 'books', 'db', NULL, 1, NULL, 1),"
                        "('tafsir_book_8', 'books', 'db', NULL, 1, NULL, 1), ('tafsir_book_9', 'books', 'db', NULL, 1, NULL, 1)"));
    exec(QStringLiteral("INSERT INTO offline_tafsir_books (package_asset_key, id, name, type, category_name) VALUES "
                        "('tafsir_book_7', 7, 'ibn', '', 'c'), ('tafsir_book_8', 8, 'tab', 'tafsir', NULL)"));
    // This is the text of book 7 for surah 2, verse 10. Book 8 gets no entry, so the verse query
    // has to cover a downloaded book without text.
    exec(QStringLiteral("INSERT INTO offline_tafsir_entries VALUES ('tafsir_book_7', 1, 10, 7, 2, 'نص')"));
    OfflineTafsirReader reader(odb);
    const auto books = runTask(reader.loadDownloadedBooks());
    ASSERT_EQ(books.size(), 2);  // book 9 has no metadata row
    const auto models = runTask(reader.loadOfflineTafsirModelsForVerse(2, 10));
    ASSERT_EQ(models.size(), 2);
    // The order of the two models is not part of the contract tested here, so they are told apart
    // by book id.
    const auto& withText = models[0].bookId == 7 ? models[0] : models[1];
    const auto& without = models[0].bookId == 7 ? models[1] : models[0];
    EXPECT_EQ(withText.data, QStringLiteral("نص"));
    EXPECT_EQ(withText.book->category->name, QStringLiteral("c"));
    // A book without text for the verse still yields a model. It has no id and no data, but
    // carries the surah and verse that were asked for.
    EXPECT_FALSE(without.data);
    EXPECT_FALSE(without.id);
    EXPECT_EQ(without.verseId, 10);
    EXPECT_EQ(without.surahId, 2);
    // Book 7 stores an empty type, which counts as missing just as an absent one would; book 8 has
    // "tafsir" and is left out.
    EXPECT_EQ(runTask(reader.loadBookIdsMissingType()), QList<qint64>{7});
    // Only usable values are written. The name changes to "new", while type still reads ""
    // afterwards and not the two blanks passed in.
    runTask(reader.backfillBookMetadata(7, {QStringLiteral("new"), std::nullopt, std::nullopt, QStringLiteral("  "), std::nullopt}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT name FROM offline_tafsir_books WHERE id = 7")).toString(), "new");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT type FROM offline_tafsir_books WHERE id = 7")).toString(), "");
    // A blank name must not wipe the one stored before, so "new" stays.
    runTask(reader.backfillBookMetadata(7, {QStringLiteral(" "), std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT name FROM offline_tafsir_books WHERE id = 7")).toString(), "new");
    EXPECT_EQ(OfflineTafsirReader::bookIdFromAssetKey(QStringLiteral("tafsir_book_15")), 15);
    EXPECT_FALSE(OfflineTafsirReader::bookIdFromAssetKey(QStringLiteral("definition_source_15")));
}

TEST_F(ReadersTest, TopicIndexes) {
    // Index 9 has one topic, 3 has no topics member, 4 holds an array where an object is needed,
    // and the text of 5 breaks off in the middle.
    exec(QStringLiteral("INSERT INTO offline_topic_index_payloads VALUES ('topic_index_9', 9, 'ت', ?), ('topic_index_3', 3, 'ث', ?),"
                        "('topic_index_4', 4, NULL, '[1]'), ('topic_index_5', 5, NULL, '{\"id\": 5, \"na')"),
         {R"({"id": 9, "name": "ت", "topics": {"items": [{"id": 1, "topic": "أ"}]}})", R"({"id": 3, "name": "ث"})"});
    // Puts text where the index id belongs, a row that the summaries have to pass over.
    exec(QStringLiteral("INSERT INTO offline_topic_index_payloads (package_asset_key, index_id, name, payload_json) "
                        "SELECT 'topic_index_n', 'n', 'x', '{}'"));
    exec(QStringLiteral("INSERT INTO installed_assets VALUES ('topic_index_9', 'indexes', 'db', NULL, 1, NULL, 1),"
                        "('topic_index_ab', 'indexes', 'db', NULL, 1, NULL, 1)"));
    OfflineTopicIndexReader reader(odb);
    auto nine = runTask(reader.loadIndex(9));
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->topicItems.size(), 1);
    // An array payload, a cut-off payload and a missing row all give an empty answer; none of them
    // throws.
    EXPECT_FALSE(runTask(reader.loadIndex(4)));
    EXPECT_FALSE(runTask(reader.loadIndex(5)));
    EXPECT_FALSE(runTask(reader.loadIndex(77)));
    const auto summaries = runTask(reader.loadInstalledIndexSummaries());
    // The summaries hold 3, 4, 5 and 9 in that order. Indexes 4 and 5 are listed although
    // loadIndex cannot read their payloads; only the row with the id "n" is missing.
    ASSERT_EQ(summaries.size(), 4);
    EXPECT_EQ(summaries[0].id, 3);
    EXPECT_EQ(summaries[3].id, 9);
    // This answer comes from installed_assets, so payload rows without an asset do not count, nor
    // does the key ending in "ab".
    EXPECT_EQ(runTask(reader.loadInstalledIndexIds()), QSet<qint64>{9});
    EXPECT_EQ(OfflineTopicIndexReader::indexIdFromAssetKey(QStringLiteral("topic_index_4")), 4);
    EXPECT_FALSE(OfflineTopicIndexReader::indexIdFromAssetKey(QStringLiteral("tafsir_book_4")));
}

TEST_F(ReadersTest, AudioKeysAndFolders) {
    const ReciterRef every{ReciterSource::everyayah, QStringLiteral("Abdul_Basit_Murattal_64kbps")};
    const QString key = OfflineAudioReader::assetKeyFor(every, 2);
    EXPECT_EQ(key, QStringLiteral("quran_audio:everyayah:Abdul_Basit_Murattal_64kbps:2"));
    auto parsed = OfflineAudioReader::parseAssetKey(key);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->first, 2);
    EXPECT_EQ(parsed->second, every);
    // A key without a source part is the shorter form and is read as a qf reciter.
    EXPECT_EQ(OfflineAudioReader::parseAssetKey(QStringLiteral("quran_audio:7:3"))->second, ReciterRef::qf(7));
    EXPECT_FALSE(OfflineAudioReader::parseAssetKey(QStringLiteral("quran_audio:qf:7:x")));
    EXPECT_FALSE(OfflineAudioReader::parseAssetKey(QStringLiteral("quran_audio:zz:7:1")));
    EXPECT_EQ(OfflineAudioReader::reciterDirName(every), QStringLiteral("everyayah_Abdul_Basit_Murattal_64kbps"));
    // The id contains underscores itself, so only the first one separates source from id;
    // splitting at a later one would not give the same reciter back.
    EXPECT_EQ(OfflineAudioReader::refFromDirName(QStringLiteral("everyayah_Abdul_Basit_Murattal_64kbps")), every);
    EXPECT_FALSE(OfflineAudioReader::refFromDirName(QStringLiteral("zz_1")));
    EXPECT_FALSE(OfflineAudioReader::refFromDirName(QStringLiteral("qf")));
    EXPECT_FALSE(OfflineAudioReader::refFromDirName(QStringLiteral("qf_")));
}

TEST_F(ReadersTest, AudioInstalledFilesAndTasks) {
    const ReciterRef qf7 = ReciterRef::qf(7);
    const ReciterRef every{ReciterSource::everyayah, QStringLiteral("Husary")};
    touch(QStringLiteral("offline/audio/qf_7/1.mp3"));
    // "cover.jpg" and "000.mp3" are decoys: the first has no verse number and the second has 0, so
    // only verses 1 and 2 may come back.
    for (const char* f : {"001.mp3", "002.mp3", "cover.jpg", "000.mp3"}) touch(QStringLiteral("offline/audio/everyayah_Husary/2/") + QLatin1String(f));
    // This file really exists, so surahs 6 and 8 are refused for where their paths lead and not
    // because the file is missing.
    touch(QStringLiteral("outside.mp3"));
    exec(QStringLiteral("INSERT INTO installed_assets VALUES "
                        "('quran_audio:qf:7:1', 'quranAudio', 'file', 'offline/audio/qf_7/1.mp3', 100, NULL, 1),"
                        "('quran_audio:qf:7:5', 'quranAudio', 'file', 'offline/audio/qf_7/5.mp3', NULL, NULL, 1),"
                        "('quran_audio:qf:7:6', 'quranAudio', 'file', 'offline/../outside.mp3', 1, NULL, 1),"
                        "('quran_audio:qf:7:8', 'quranAudio', 'file', ?, 1, NULL, 1),"
                        "('quran_audio:everyayah:Husary:2', 'quranAudio', 'dir', 'offline/audio/everyayah_Husary/2', 7, NULL, 1),"
                        "('quran_audio:everyayah:Husary:3', 'quranAudio', 'dir', '../', 7, NULL, 1)"),
         {env.support + QStringLiteral("/outside.mp3")});
    OfflineAudioReader reader(odb);
    auto path = runTask(reader.localFileFor(qf7, 1));
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->endsWith(QStringLiteral("offline/audio/qf_7/1.mp3")));
    EXPECT_FALSE(runTask(reader.localFileFor(qf7, 5)));   // file gone
    EXPECT_FALSE(runTask(reader.localFileFor(qf7, 6)));   // leaves the offline folder
    EXPECT_FALSE(runTask(reader.localFileFor(qf7, 8)));   // absolute path
    EXPECT_FALSE(runTask(reader.localFileFor(every, 2))); // a "dir" surah
    const auto verses = runTask(reader.localAyahFilesFor(every, 2));
    EXPECT_EQ(verses.keys(), (QList<int>{1, 2}));
    // The stored folder "../" leads out of the offline folder, and the result is an empty map, not
    // an error.
    EXPECT_TRUE(runTask(reader.localAyahFilesFor(every, 3)).isEmpty());
    const auto installed = runTask(reader.installedByReciter());
    EXPECT_EQ(installed.value(QStringLiteral("qf:7")).value(1).sizeBytes, 100);
    // The size is NULL in the row and reads as 0. Surah 5 is listed though its file is gone: the
    // installed lists report rows, and only the file lookups check the disk.
    EXPECT_EQ(installed.value(QStringLiteral("qf:7")).value(5).sizeBytes, 0);
    EXPECT_EQ(runTask(reader.installedFor(every)).keys(), (QList<int>{2, 3}));
    EXPECT_TRUE(runTask(reader.installedFor(ReciterRef::qf(99))).isEmpty());

    exec(QStringLiteral("INSERT INTO download_tasks (asset_key, url, kind, state, bytes_received, created_at, updated_at) VALUES "
                        "('quran_audio:everyayah:Husary:4', 'u', 'quranAudio', 'failed', 1000, 1, 1),"
                        "('quran_audio:everyayah:Husary:5', 'u', 'quranAudio', 'failed', 500, 1, 1),"
                        "('quran_audio:everyayah:Husary:6', 'u', 'quranAudio', 'running', 50, 1, 1),"
                        "('quran_audio:qf:7:9', 'u', 'quranAudio', 'failed', 800, 1, 1)"));
    const auto partial = runTask(reader.partialBytesByReciter());
    // Only the failed tasks are added up: 1000 + 500 = 1500, without the 50 bytes of the running
    // one. The failed qf task with 800 bytes does not appear at all.
    EXPECT_EQ(partial.value(QStringLiteral("everyayah:Husary")), 1500);
    EXPECT_FALSE(partial.contains(QStringLiteral("qf:7")));
    // Unlike the byte totals, this lists tasks in any state, so the running surah 6 is included.
    EXPECT_EQ(runTask(reader.tasksFor(every)).keys(), (QList<int>{4, 5, 6}));
}
