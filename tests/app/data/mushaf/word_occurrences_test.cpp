// Occurrence counts read from the offline content.

#include "app/data/services/word_occurrences.service.h"
#include "platform/sql/sqlite.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;

TEST(WordOccurrences, ReadsRootsAndNamesAndMovesItsVersionOnlyOnChange) {
    QTemporaryDir dir;
    auto db = platform::sql::Database::open(dir.filePath("offline.db"));
    db->exec("CREATE TABLE offline_roots (root TEXT, occurrences_count REAL, package_asset_key TEXT);"
             "CREATE TABLE offline_asma_horof (name TEXT, category TEXT, occurrences_count INTEGER, "
             "package_asset_key TEXT);");
    // Each row covers one rule: a padded root with a fractional count, an empty root, a NULL
    // count, and a root from another package.
    db->execute("INSERT INTO offline_roots VALUES (' كتب ', 319.7, 'bundled_roots'), ('', 3, 'bundled_roots'), "
                "('علم', NULL, 'bundled_roots'), ('قول', 5, 'other')");
    // The particle stored twice shows which row wins, and the last row has no category, so it
    // cannot be filed under a word type.
    db->execute("INSERT INTO offline_asma_horof VALUES ('موسى', 'Name', 136, 'bundled_asma_horof'), "
                "('في', 'harf', 1, 'bundled_asma_horof'), ('في', 'harf', 1700, 'bundled_asma_horof'), "
                "('لا', NULL, 9, 'bundled_asma_horof')");
    WordOccurrencesService service;
    service.load(*db);
    EXPECT_EQ(service.countsVersion.peek(), 1);
    // The root is found without its padding, and 319.7 is cut to 319, not rounded.
    EXPECT_EQ(service.countFor(WordType::root, QString("كتب")), 319);
    EXPECT_EQ(service.countFor(WordType::name, QString("موسى")), 136);
    EXPECT_EQ(service.countFor(WordType::harf, QString("في")), 1700) << "a later row overwrites";
    EXPECT_FALSE(service.countFor(WordType::root, QString("علم")));
    EXPECT_FALSE(service.countFor(WordType::root, QString("قول")));
    EXPECT_FALSE(service.countFor(WordType::harf, QString("لا")));
    EXPECT_FALSE(service.countFor(WordType::root, QString()));
    EXPECT_FALSE(service.countFor(WordType::root, std::nullopt));
    // The version moves only when the counts differ, so listeners are not woken by a reload of the
    // same content.
    service.load(*db);
    EXPECT_EQ(service.countsVersion.peek(), 1) << "unchanged content";
    // A broken database keeps what was there.
    db->exec("DROP TABLE offline_roots");
    // The failed read must not throw, clear the counts or move the version.
    service.load(*db);
    EXPECT_EQ(service.countsVersion.peek(), 1);
    EXPECT_EQ(service.countFor(WordType::root, QString("كتب")), 319);
}
