/*
 * Builds the pool through the app's own services inside a function-local static: the first call
 * pays for the load and later calls get a reference to the same object. The load borrows
 * process-wide state, namely the registry, the support directory and the asset root, so it empties
 * the registry before and after and clears both overrides at the end. A test that puts its own
 * entries in the registry has to do so after the first call, which would wipe them.
 */
#include "tests/app/presentation/games/shipped_game_pool.h"

#include "app/data/offline/offline_seeder.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include "test_dirs.h"

namespace games_testing {

const ShippedGamePool& shippedGamePool() {
    static ShippedGamePool pool = [] {
        ShippedGamePool out;
        const QString data = testdirs::data();
        // size() is 0 for a missing file, so missing and empty databases both end here, before the
        // registry is touched. The empty result is kept for the rest of the run.
        if (QFileInfo(data + QLatin1Char('/') + QLatin1String(app::kSeedDatabaseAsset)).size() <= 0) return out;
        // Declared outside the block below so that the directory outlives the database, which the
        // registry holds until the reset.
        QTemporaryDir support;
        auto& registry = platform::Registry::instance();
        registry.reset();
        app::setAppSupportDirectoryOverride(support.path());
        app::setOfflineAssetRootOverride(data);
        {
            auto offline = std::make_shared<app::OfflineDatabase>();
            testing_support::runTask(offline->init());
            registry.put(offline);
            app::RootPoolService roots(data + QLatin1Char('/') + QLatin1String(app::RootPoolService::kNonQuranicAsset));
            if (testing_support::runTask(roots.ensureLoaded())) {
                out.trilaterals = roots.trilateralRootsByFrequency();
                out.quadrilaterals = roots.quadrilateralRoots();
                out.occurringOnce = roots.trilateralOccurringExactly();
                out.occurringMoreThanOne = roots.trilateralOccurringMoreThan(1);
                out.occurringMoreThanTwenty = roots.trilateralOccurringMoreThan(20);
                testing_support::runTask(roots.ensureSingleSuraLoaded());
                out.bySingleSura = roots.rootsBySingleSura();
                out.meanings = testing_support::runTask(roots.ensureMeaningsLoaded());
                out.clueWords = testing_support::runTask(roots.ensureClueWordsLoaded());
                out.nonQuranic = testing_support::runTask(roots.ensureNonQuranicLoaded());
                // Built from the trilaterals alone; the quadrilaterals are not in it.
                out.rootSet = app::RootSet(out.trilaterals);
                app::OfflineRootsReader reader(*offline);
                for (app::RootTopicGroup g : testing_support::runTask(reader.loadBundledTopicGroups())) {
                    g.typeId = app::RootTopicsService::seededTypeId(g.typeName);
                    // Lookup and stored value both go through rootKey, so the kept roots are
                    // spelled as the pool's keys. A group that loses all its roots is still added,
                    // with an empty list.
                    QStringList kept;
                    for (const QString& r : g.roots)
                        if (roots.keys()->contains(app::RootPoolService::rootKey(r))) kept << app::RootPoolService::rootKey(r);
                    g.roots = kept;
                    out.topicGroups << g;
                }
                out.loaded = !out.trilaterals.isEmpty();
            }
        }
        registry.reset();
        app::setAppSupportDirectoryOverride({});
        app::setOfflineAssetRootOverride({});
        return out;
    }();
    return pool;
}

}  // namespace games_testing
