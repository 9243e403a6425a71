#pragma once
// The game benches' reference for a deal: one shuffled copy of the pool's three-letter roots, the
// least any deal does.

#include "app/presentation/games/shared/game_random.h"
#include "tools/bench/bench.h"

#include <vector>

namespace bench {

inline std::vector<double> poolShuffles(const QStringList& roots, int n) {
    app::GameRandom random(QStringLiteral("bench"));
    std::vector<double> ms;
    ms.reserve(n);
    for (int i = 0; i < n; ++i)
        ms.push_back(msOf([&] {
            volatile qsizetype kept = app::shuffled(roots, random).size();
            (void)kept;
        }));
    return ms;
}

}  // namespace bench
