/*
 * Tests how roots, their lemmas, forms, topics and word lists are read from the offline database.
 * The fixture opens the database, which already holds a small seed of roots; tests put their own
 * rows beside it and compare what OfflineRootsReader returns. Expected lists therefore mix seeded
 * and inserted rows, and a change to the seed changes them. The longest test sets the lookup
 * against a plain scan of the package, so that both pick the same row even when several match.
 */
#include "app/data/offline/offline_database.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/data/offline/offline_readers.h"
#include "offline_test_env.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "tests/support/async.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace app;
using testing_support::runTask;

namespace {

class RootsReaderTest : public ::testing::Test {
protected:
    void SetUp() override { runTask(odb.init()); }
    platform::sql::Database& db() { return odb.database().database(); }
    // Adds a root to the bundled package. The keys of "extra" are column names and go straight
    // into the SQL text, while the values are bound. A row that clashes on a unique key is
    // replaced instead of failing the insert.
    void insertRoot(const QString& key, const QString& root, const QVariantMap& extra = {}) {
        QStringList cols{"package_asset_key", "root_key", "root"};
        QVariantList vals{QStringLiteral("bundled_roots"), key, root};
        // Name and value are appended in the same pass, so the two lists stay in step whatever
        // order the map gives.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        QStringList marks;
        // One mark for each column: a root with one extra column has four, "?,?,?,?".
        for (int i = 0; i < cols.size(); ++i) marks << "?";
        db().execute(QStringLiteral("INSERT OR REPLACE INTO offline_roots (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')), vals);
    }
    offline_test::Env env;
    OfflineDatabase odb;
};

}  // namespace

TEST_F(RootsReaderTest, ShippedSeedAnswersRealRootsOffline) {
    OfflineRootsReader reader(odb);
    for (const char* text : {"كتب", "قول", "رحم"}) {
        auto r = runTask(reader.loadRootByRootKey(QString::fromUtf8(text)));
        ASSERT_TRUE(r) << text;
        EXPECT_EQ(r->root, QString::fromUtf8(text));
        EXPECT_FALSE(r->lemmaOccurrences.isEmpty());
    }
    // Reads the same seeded root by its numeric id and checks the nested parts in stored order:
    // lemmas, their hits, forms, meanings and topics.
    auto qawl = runTask(reader.loadRootByServerId(1));
    ASSERT_TRUE(qawl);
    ASSERT_EQ(qawl->lemmaOccurrences.size(), 2);
    EXPECT_EQ(qawl->lemmaOccurrences[0].type, "V");
    EXPECT_EQ(qawl->lemmaOccurrences[0].occurrences.size(), 2);
    EXPECT_EQ(qawl->lemmaOccurrences[0].occurrences[1].surfaceText, QStringLiteral("قَالَ"));
    EXPECT_EQ(qawl->formList.size(), 2);
    EXPECT_EQ(qawl->semanticMeanings, QStringList{QStringLiteral("الكلام")});
    ASSERT_EQ(qawl->rootTopicRoots.size(), 1);
    EXPECT_EQ(qawl->rootTopicRoots[0].rootTopicId, 7);
    // The summary leaves lemmaOccurrences empty even though this root has two lemmas, so a caller
    // who needs them must use the full load. The query also shows that vowel marks do not matter.
    auto summary = runTask(reader.loadRootSummaryByRootKey(QStringLiteral("قَوْل")));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->lemmaOccurrences.isEmpty());
    EXPECT_FALSE(runTask(reader.loadRootByRootKey(QStringLiteral("زحزح"))));
    EXPECT_FALSE(runTask(reader.loadRootByServerId(999)));
}

TEST_F(RootsReaderTest, KeyMatchUsesTextNormalisedTextAndRootColumn) {
    insertRoot(QStringLiteral("k1"), QStringLiteral("أمن"));
    OfflineRootsReader reader(odb);
    EXPECT_TRUE(runTask(reader.loadRootSummaryByRootKey(QStringLiteral("أمن"))));
    EXPECT_TRUE(runTask(reader.loadRootSummaryByRootKey(QStringLiteral("k1"))));
    // The spelling asked for next, آمَن, equals no stored key or text as typed. It reaches this
    // row only after folding, through the key امن.
    insertRoot(QStringLiteral("امن"), QStringLiteral("x"));
    EXPECT_TRUE(runTask(reader.loadRootSummaryByRootKey(QStringLiteral("آمَن"))));
}

TEST_F(RootsReaderTest, ColumnDecodingEdgeCases) {
    // Damage to one column must not cost the others. The broken meanings become an empty list, and
    // the 1 in with_favorite_words, where a boolean belongs, empties the whole topic list, its
    // valid first entry included.
    insertRoot(QStringLiteral("a"), QStringLiteral("a"),
               {{"semantic_meanings_json", "[not json"},
                {"root_topic_roots_json", R"([{"root_topic_id": 1, "topic": "t"}, {"root_topic_id": 2, "topic": "u", "with_favorite_words": 1}])"},
                {"category", "harf"},
                {"progress_json", R"({"id": 3, "level": 2.5, "root": {"root": "a"}})"},
                {"morphological_forms_json", R"([{"form": "f", "count": 2.7}, 5])"}});
    // An unknown category falls back to root, and progress with a fractional id is dropped as a
    // whole.
    insertRoot(QStringLiteral("b"), QStringLiteral("b"), {{"category", "other"}, {"progress_json", R"({"id": 1.5})"}});
    // Text in the count column is not forgiven as damaged JSON is: loading this row throws.
    insertRoot(QStringLiteral("c"), QStringLiteral("c"), {{"occurrences_count", "many"}});
    OfflineRootsReader reader(odb);
    auto a = runTask(reader.loadRootSummaryByRootKey("a"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->semanticMeanings.isEmpty());
    EXPECT_TRUE(a->rootTopicRoots.isEmpty());
    EXPECT_EQ(a->category, WordCategory::harf);
    ASSERT_TRUE(a->progress);
    EXPECT_EQ(a->progress->root, QStringLiteral("a"));
    EXPECT_EQ(a->progress->level, 2.5);
    ASSERT_EQ(a->formList.size(), 2);
    // The fraction is cut off, so 2.7 becomes 2.
    EXPECT_EQ(a->formList[0].count, 2);
    // The bare 5 in the list keeps its place as a default form, which is why the size is 2.
    EXPECT_EQ(a->formList[1], MorphologicalForm{});
    auto b = runTask(reader.loadRootSummaryByRootKey("b"));
    EXPECT_EQ(b->category, WordCategory::root);
    EXPECT_FALSE(b->progress);
    EXPECT_THROW(runTask(reader.loadRootSummaryByRootKey("c")), OfflineTypeError);
}

TEST_F(RootsReaderTest, BatchSummariesTrimAndDeduplicate) {
    OfflineRootsReader reader(odb);
    auto map = runTask(reader.loadRootSummariesByRootKeys({QStringLiteral("  قول "), QStringLiteral("قول"), QString(), QStringLiteral("كَتَب"), QStringLiteral("زحزح")}));
    // Keys are trimmed but otherwise stay as the caller spelled them: كَتَب keeps its marks while
    // its value is the root كتب. The two spellings of قول share one entry; the null string and the
    // unknown root have none.
    EXPECT_EQ(map.keys(), (QList<QString>{QStringLiteral("قول"), QStringLiteral("كَتَب")}));
    EXPECT_EQ(map.value(QStringLiteral("كَتَب")).root, QStringLiteral("كتب"));
    EXPECT_TRUE(runTask(reader.loadRootSummariesByRootKeys({QString(), QStringLiteral("  ")})).isEmpty());
}

TEST_F(RootsReaderTest, LemmasAndForms) {
    // A root of its own keeps the lemma under test apart from the seeded ones.
    db().execute(QStringLiteral("INSERT INTO offline_roots (package_asset_key, root_key, root) VALUES ('bundled_roots', 'سمع', 'سمع')"));
    // The id 900 is set by hand so that the hits below can refer to it.
    db().execute(QStringLiteral("INSERT INTO offline_lemma_occurrences (id, package_asset_key, root_key, pos, lemma_type, lemma) VALUES (900, 'bundled_roots', 'سمع', 0, 'V', 'قال')"));
    // Four hits leave two conjugations: " قال" is trimmed and repeats the first, and the hit
    // without a surface text is skipped.
    for (auto [pos, text] : {std::pair{0, QVariant(QStringLiteral("قال"))}, {1, QVariant(QStringLiteral(" قال"))},
                             {2, QVariant(QStringLiteral("قالوا"))}, {3, QVariant()}})
        db().execute(QStringLiteral("INSERT INTO offline_lemma_occurrence_hits (lemma_occurrence_id, pos, surah_id, ayah_number, word_index, surface_text) VALUES (900, ?, 2, 1, 1, ?)"),
                     {pos, text});
    OfflineRootsReader reader(odb);
    auto lemmas = runTask(reader.loadLemmasForRoot(QStringLiteral("سمع")));
    ASSERT_TRUE(lemmas);
    ASSERT_EQ(lemmas->verbLemmasConjugations.size(), 1u);
    EXPECT_EQ(lemmas->verbLemmasConjugations[0].second, (QStringList{QStringLiteral("قال"), QStringLiteral("قالوا")}));
    EXPECT_EQ(lemmas->verbConjugationsCount, 2);
    EXPECT_FALSE(runTask(reader.loadLemmasForRoot(QStringLiteral("زحزح"))));
    auto forms = runTask(reader.loadMorphologicalFormsByRootKey(QStringLiteral("قول")));
    ASSERT_EQ(forms.size(), 2);
    // The field named root of a form holds the text of the form, here قال, and not the root قول it
    // belongs to.
    EXPECT_EQ(forms[0].root, QStringLiteral("قال"));
    EXPECT_TRUE(runTask(reader.loadMorphologicalFormsByRootKey(QStringLiteral("زحزح"))).isEmpty());
}

// A root is found by its key or its text on their own indexes; the row each text finds is the
// one the scan of the whole package found first, ties included.
TEST_F(RootsReaderTest, ALookupByKeyOrTextFindsTheRowTheScanOfThePackageFound) {
    // Text of one row that is the key of a later one, and the other way round; a key that only
    // another package holds; a root whose text differs from its key.
    insertRoot(QStringLiteral("ز١"), QStringLiteral("قرأ"), {{"morphological_forms_json", R"([{"form": "قرأ أولًا", "count": 1}])"}});
    insertRoot(QStringLiteral("قرأ"), QStringLiteral("ز٢"), {{"morphological_forms_json", R"([{"form": "قرأ ثانيًا", "count": 1}])"}});
    // The same clash with the order reversed: here the row with the matching key goes in before
    // the one with the matching text. A lookup that simply preferred keys would fail on قرأ, and
    // one that preferred texts would fail on سجد.
    insertRoot(QStringLiteral("سجد"), QStringLiteral("ز٣"), {{"morphological_forms_json", R"([{"form": "سجد مفتاحًا", "count": 1}])"}});
    insertRoot(QStringLiteral("ز٤"), QStringLiteral("سجد"), {{"morphological_forms_json", R"([{"form": "سجد نصًّا", "count": 1}])"}});
    insertRoot(QStringLiteral("k1"), QStringLiteral("أمن"), {{"morphological_forms_json", R"([{"form": "آمن", "count": 3}, {"form": "أمين", "count": 1}])"}});
    insertRoot(QStringLiteral("امن"), QStringLiteral("x"));
    // Inserted directly because insertRoot fixes the package to bundled_roots. The root نصر must
    // stay unknown to the reader.
    db().execute(QStringLiteral("INSERT INTO offline_roots (package_asset_key, root_key, root) VALUES ('other_package', 'نصر', 'نصر')"));

    // The lookup as it was: one scan of the package, in its index's (storage) order.
    const auto scanned = [&](const QString& text) -> std::optional<QString> {
        const QString n = normalizeArabicRoot(text);
        // INDEXED BY makes SQLite reject the query if it cannot use that index, so the row order
        // that LIMIT 1 depends on cannot change unnoticed.
        const auto row = db().queryOne(QStringLiteral("SELECT root_key FROM offline_roots INDEXED BY idx_offline_roots_pkg WHERE "
                                                      "package_asset_key = ? AND (root_key = ? OR root_key = ? OR root = ? OR root = ?) LIMIT 1"),
                                       {QStringLiteral("bundled_roots"), text, n, text, n});
        if (!row) return std::nullopt;
        return row->value(QStringLiteral("root_key")).toString();
    };
    // The list holds bare and marked spellings, keys, texts, an unknown root, a leading blank and
    // a null string. What each should find is taken from the scan, not written down here.
    const QStringList texts = {QStringLiteral("قرأ"), QStringLiteral("قَرَأَ"), QStringLiteral("سجد"), QStringLiteral("ز٢"),
                               QStringLiteral("أمن"), QStringLiteral("آمَن"), QStringLiteral("امن"), QStringLiteral("k1"),
                               QStringLiteral("قول"), QStringLiteral("قَوْل"), QStringLiteral("كتب"), QStringLiteral("نصر"),
                               QStringLiteral("زحزح"), QStringLiteral(" قول"), QString()};
    OfflineRootsReader reader(odb);
    QList<QList<MorphologicalForm>> oneByOne;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QString> expected = scanned(text);
        const auto summary = runTask(reader.loadRootSummaryByRootKey(text));
        ASSERT_EQ(summary.has_value(), expected.has_value());
        const auto forms = runTask(reader.loadMorphologicalFormsByRootKey(text));
        // Stored before the check for a miss, so that the list keeps one entry per text; the batch
        // comparison below pairs them by position.
        oneByOne << forms;
        if (!expected) {
            EXPECT_TRUE(forms.isEmpty());
            continue;
        }
        // Reads the expected row back by its key, so the reader is held to that very row and not
        // to another one that matches the same text.
        const auto row = db().queryOne(QStringLiteral("SELECT root, morphological_forms_json FROM offline_roots WHERE "
                                                      "package_asset_key = 'bundled_roots' AND root_key = ?"),
                                       {*expected});
        ASSERT_TRUE(row);
        EXPECT_EQ(summary->root.value_or(QString()), row->value(QStringLiteral("root")).toString());
        // A row without forms, such as امن, gives an empty array here, so the reader must return
        // an empty list for it.
        EXPECT_EQ(forms.size(), QJsonDocument::fromJson(row->value(QStringLiteral("morphological_forms_json")).toByteArray()).array().size());
    }
    // The ties really are ties: the first row inserted wins each.
    EXPECT_EQ(scanned(QStringLiteral("قرأ")), QStringLiteral("ز١"));
    EXPECT_EQ(scanned(QStringLiteral("سجد")), QStringLiteral("سجد"));
    // Many texts in one trip answer as each alone.
    const auto batch = runTask(reader.loadMorphologicalFormsByRootKeys(texts));
    // A shorter batch has to stop the test here, since the loop indexes both lists by the same
    // position.
    ASSERT_EQ(batch.size(), oneByOne.size());
    for (qsizetype i = 0; i < batch.size(); ++i) {
        ASSERT_EQ(batch[i].size(), oneByOne[i].size()) << texts[i].toStdString();
        for (qsizetype j = 0; j < batch[i].size(); ++j) {
            EXPECT_EQ(batch[i][j].root, oneByOne[i][j].root);
            EXPECT_EQ(batch[i][j].count, oneByOne[i][j].count);
        }
    }
    // The form text tells the tied rows apart: this one was stored with ز١, the first row
    // inserted. value(0) gives a default form if the list is empty, so a miss fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(oneByOne[texts.indexOf(QStringLiteral("قرأ"))].value(0).root, QStringLiteral("قرأ أولًا"));
    // Each half of the lookup reads an index, not the package.
    for (const auto& row : db().query(QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid FROM offline_roots WHERE "
                                                     "+package_asset_key = 'bundled_roots' AND root IN ('a', 'b')")))
        EXPECT_TRUE(row.value(QStringLiteral("detail")).toString().contains(QStringLiteral("idx_offline_roots_root")))
            << row.value(QStringLiteral("detail")).toString().toStdString();
}

TEST_F(RootsReaderTest, ListsForIndexTopicsAndPools) {
    insertRoot(QStringLiteral("قال"), QStringLiteral("قال"), {{"morphological_forms_json", "[]"},
                                                              {"root_topic_roots_json", R"([{"root_topic_id":125,"topic":"x"}])"}});
    // The text is blank, so the row must stay out of lists that show roots. Its JSON also names
    // the topic before the id, so the order of the members must not matter.
    insertRoot(QStringLiteral("blank"), QStringLiteral("   "), {{"root_topic_roots_json", R"([{"topic":"y","root_topic_id":7}])"}});
    OfflineRootsReader reader(odb);
    const auto all = runTask(reader.loadAllRootsForIndex());
    QStringList texts;
    for (const auto& r : all) texts << r.root.value_or(QString());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("رحم"), QStringLiteral("قال"), QStringLiteral("قول"), QStringLiteral("كتب")}));
    EXPECT_EQ(all[1].form, QStringLiteral("قال"));  // empty forms list: its own text
    // A root with forms shows the first of them, so قول carries قال here while the row before it
    // shows its own text.
    EXPECT_EQ(all[2].form, QStringLiteral("قال"));

    QStringList topic7;
    for (const auto& r : runTask(reader.loadRootsForTopicRootId(7))) topic7 << *r.root;
    EXPECT_EQ(topic7, (QStringList{QStringLiteral("قول"), QStringLiteral("كتب")}));
    // Topic 12 must not match the stored 125, as a search for the leading digits in the JSON text
    // would.
    EXPECT_TRUE(runTask(reader.loadRootsForTopicRootId(12)).isEmpty());
    EXPECT_EQ(runTask(reader.loadRootsForTopicRootId(125)).size(), 1);

    const auto easy = runTask(reader.loadEasyRoots());
    ASSERT_EQ(easy.size(), 2);
    EXPECT_EQ(easy[0].root, QStringLiteral("رحم"));  // 339 before 319

    const auto groups = runTask(reader.loadBundledTopicGroups());
    // Found by id, so the test does not depend on where the group stands in the list.
    const auto g7 = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.id == 7; });
    ASSERT_NE(g7, groups.end());
    EXPECT_EQ(g7->typeName, QStringLiteral("أفعال"));
    EXPECT_EQ(g7->name, QStringLiteral("الكلام"));
    // The group counts the blank row that loadRootsForTopicRootId(7) left out above, so the two
    // answers differ by one.
    EXPECT_EQ(g7->roots.size(), 3);  // قول, كتب and the blank-text row keyed "blank"

    const auto meanings = runTask(reader.loadSemanticMeanings());
    EXPECT_EQ(meanings.value(QStringLiteral("كتب")), QStringLiteral("الكتابة"));
    // A root without a meaning is absent from the map, not present with an empty text.
    EXPECT_FALSE(meanings.contains(QStringLiteral("رحم")));
    const auto clues = runTask(reader.loadClueWords());
    EXPECT_EQ(clues.value(QStringLiteral("رحم")), QStringLiteral("ٱلرَّحِيمِ"));
    // Each value is the one surah the root occurs in: 1 for رحم and 2 for قول.
    const auto confined = runTask(reader.loadRootsConfinedToOneSurah());
    EXPECT_EQ(confined.value(QStringLiteral("رحم")), 1);
    EXPECT_EQ(confined.value(QStringLiteral("قول")), 2);
}

TEST(OfflineReaders, NeedAnOpenDatabase) {
    OfflineDatabase closed;
    // No task runs here: the constructor itself throws, while OfflineDownloadsReader accepts a
    // closed database and fails when its tasks run. The braces matter, because with parentheses
    // the statement would declare a new variable named "closed".
    EXPECT_THROW(OfflineRootsReader{closed}, OfflineStateError);
    EXPECT_THROW(OfflineAudioReader{closed}, OfflineStateError);
}
