#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_seeder.h"
#include "tests/support/async.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;
using testing_support::runTask;

// First run with the seed database the build ships: the bundled roots and names are installed
// and answer lookups of real roots offline.
TEST(ShippedSeed, FirstRunAnswersRealRootsOffline) {
    const QString assets = QStringLiteral(TAVREL_DATA_DIR);
    if (!QFileInfo::exists(assets + QLatin1Char('/') + QLatin1String(kSeedDatabaseAsset)))
        GTEST_SKIP() << "the seed database has not been built";
    QTemporaryDir support;
    setAppSupportDirectoryOverride(support.path());
    setOfflineAssetRootOverride(assets);
    {
        OfflineDatabase odb;
        runTask(odb.init());
        EXPECT_FALSE(odb.recovery());
        EXPECT_EQ(odb.database().database().userVersion(), 6);
        OfflineRootsReader roots(odb);
        for (const char* text : {"كتب", "قول", "رحم"}) {
            auto r = runTask(roots.loadRootByRootKey(QString::fromUtf8(text)));
            ASSERT_TRUE(r) << text;
            EXPECT_GT(r->occurrencesCount.value_or(0), 100) << text;
            EXPECT_FALSE(r->lemmaOccurrences.isEmpty()) << text;
        }
        OfflineAsmaHorofReader names(odb);
        EXPECT_TRUE(runTask(names.lookup(QStringLiteral("الله"))));
        auto installed = odb.database().database().query(QStringLiteral("SELECT asset_key FROM installed_assets ORDER BY asset_key"));
        ASSERT_EQ(installed.size(), 2);
    }
    setAppSupportDirectoryOverride({});
    setOfflineAssetRootOverride({});
}
