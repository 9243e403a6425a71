#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_schema.h"
#include "app/data/offline/offline_seeder.h"
#include "app/data/services/word_occurrences.service.h"
#include "tests/support/async.h"
#include "tests/support/held_worker.h"
#include "tests/support/reused_place.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_dirs.h"

using namespace app;
using testing_support::runTask;

// First run with the seed database the build ships: the bundled roots and names are installed
// and answer lookups of real roots offline.
TEST(ShippedSeed, FirstRunAnswersRealRootsOffline) {
    const QString assets = testdirs::data();
    if (!QFileInfo::exists(assets + QLatin1Char('/') + QLatin1String(kSeedDatabaseAsset)))
        FAIL() << "the seed database has not been built";
    QTemporaryDir support;
    setAppSupportDirectoryOverride(support.path());
    setOfflineAssetRootOverride(assets);
    {
        OfflineDatabase odb;
        runTask(odb.init());
        EXPECT_FALSE(odb.recovery());
        EXPECT_EQ(odb.database().database().userVersion(), kOfflineSchemaVersion);
        OfflineRootsReader roots(odb);
        for (const char* text : {"كتب", "قول", "رحم"}) {
            auto r = runTask(roots.loadRootByRootKey(QString::fromUtf8(text)));
            ASSERT_TRUE(r) << text;
            EXPECT_GT(r->occurrencesCount.value_or(0), 100) << text;
            EXPECT_FALSE(r->lemmaOccurrences.isEmpty()) << text;
        }
        // The record's lisan is the classical entry of the roots seed, word for word, with the
        // line that names whose words these are.
        QFile json(assets + QStringLiteral("/assets/data/roots-data.json"));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        QHash<QString, QString> seedLisan;
        for (const QJsonValue& v : QJsonDocument::fromJson(json.readAll()).object().value("roots").toArray())
            seedLisan.insert(v.toObject().value("root").toString(), v.toObject().value("lisan").toString());
        for (const char* text : {"رحم", "كتب", "قول"}) {
            const QString key = QString::fromUtf8(text);
            auto r = runTask(roots.loadRootByRootKey(key));
            ASSERT_TRUE(r && r->lisan) << text;
            const QString lisan = *r->lisan;
            EXPECT_EQ(lisan, seedLisan.value(key)) << text;
            EXPECT_TRUE(lisan.endsWith(QStringLiteral("\n— المفردات للراغب"))) << text;
            EXPECT_GT(lisan.section(QLatin1Char('\n'), 0, -2).trimmed().size(), 100) << text;
            EXPECT_EQ(lisan.count(QChar(0xFD3F)), lisan.count(QChar(0xFD3E))) << text;
        }
        EXPECT_TRUE(runTask(roots.loadRootByRootKey(QStringLiteral("رحم")))->lisan->contains(QChar(0xFD3F)));
        // The one root without a classical entry has no lisan at all, so screens show their empty text.
        auto without = runTask(roots.loadRootByRootKey(QStringLiteral("أنم")));
        ASSERT_TRUE(without);
        EXPECT_FALSE(without->lisan.has_value());
        OfflineAsmaHorofReader names(odb);
        EXPECT_TRUE(runTask(names.lookup(QStringLiteral("الله"))));
        // Particles that fold alike open their own entries, and a page shows each one's count.
        WordOccurrencesService occurrences;
        occurrences.load(odb.database().database());
        for (const char* particle : {"إن", "أن", "إلا", "ألا", "أما", "إما"}) {
            const QString text = QString::fromUtf8(particle);
            auto entry = runTask(names.lookup(text));
            ASSERT_TRUE(entry) << particle;
            EXPECT_EQ(entry->root.value_or(QString()), text) << particle;
            EXPECT_EQ(occurrences.countFor(WordType::harf, text).value_or(-1), int(entry->occurrencesCount.value_or(-2)))
                << particle;
        }
        EXPECT_EQ(occurrences.countFor(WordType::harf, QStringLiteral("أن")).value_or(-1), 987);
        EXPECT_EQ(occurrences.countFor(WordType::harf, QStringLiteral(" إن ")).value_or(-1), 2379);
        // A read in the background whose service is destroyed meanwhile fills no counts.
        testing_support::HeldWorker held(odb.database());
        testing_support::ReusedPlace<WordOccurrencesService> place;
        auto reading = place->load(odb.database());
        ASSERT_FALSE(reading.isReady());
        WordOccurrencesService& next = place.replace();
        held.release();
        runTask(std::move(reading));
        EXPECT_TRUE(next.counts().isEmpty());
        EXPECT_EQ(next.countsVersion.peek(), 0);
        auto installed = odb.database().database().query(QStringLiteral("SELECT asset_key FROM installed_assets ORDER BY asset_key"));
        QStringList keys;
        for (const auto& row : installed) keys << row.value(QStringLiteral("asset_key")).toString();
        EXPECT_EQ(keys, (QStringList{"bundled_asma_horof", "bundled_roots", "definition_source_9001",
                                     "definition_source_9002", "definition_source_9003"}));
    }
    setAppSupportDirectoryOverride({});
    setOfflineAssetRootOverride({});
}
