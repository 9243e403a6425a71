#pragma once
// What every round view does first and what every end-sheet action does: the controller made over
// the services the registry holds and given the set-up choice, and an action that closes the open
// end sheet before it runs (so that a new round or the review starts on a clear page).

#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_round.view.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace app {

template <typename C>
std::shared_ptr<C> makeRoundController(const GameSetupResult& setup) {
    auto controller = std::make_shared<C>(platform::tryFindShared<RootPoolService>(),
                                          platform::tryFindShared<GameScoresService>());
    controller->configure(setup);
    return controller;
}

// The action, run after the view's open end sheet has closed; nothing once the view is gone.
inline std::function<void()> afterClosingEndSheet(GameRoundView* view, std::function<void()> action) {
    QPointer<GameRoundView> self(view);
    return [self, action = std::move(action)] {
        if (!self) return;
        if (self->openEndSheet()) closeAppSheet(self->openEndSheet());
        if (action) action();
    };
}

}  // namespace app
