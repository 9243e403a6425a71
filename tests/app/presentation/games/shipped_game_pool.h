#pragma once
// The shipped root pool as the games see it, loaded once per test binary from the seed database
// and copied into plain lists, so that engine tests over the real data stay fast and do not
// depend on the registry between tests.

#include "app/data/models/offline/topic.model.h"
#include "app/presentation/games/engine/game_difficulty.h"
#include "app/presentation/games/engine/root_set.h"

#include <QMap>
#include <QStringList>

namespace games_testing {

// Every difficulty, easiest first.
inline constexpr app::GameDifficulty kAllDifficulties[] = {app::GameDifficulty::easy, app::GameDifficulty::medium,
                                                         app::GameDifficulty::hard};

struct ShippedGamePool {
    QStringList trilaterals;      // most frequent first
    QStringList quadrilaterals;
    QStringList occurringOnce;
    QStringList occurringMoreThanOne;
    QStringList occurringMoreThanTwenty;
    QMap<qint64, QStringList> bySingleSura;
    QMap<QString, QString> meanings;
    QMap<QString, QString> clueWords;
    QStringList nonQuranic;
    // The seeded topic groups with their type ids, roots kept when the pool has them.
    QList<app::RootTopicGroup> topicGroups;
    app::RootSet rootSet;
    bool loaded = false;
};

// Empty (loaded false) when the seed database has not been built.
const ShippedGamePool& shippedGamePool();

}  // namespace games_testing
