/*
 * Creates the one shared tint on first use and never deletes it.
 */
#include "app/presentation/games/shared/game_turn_tint.h"

namespace app {

platform::Rx<std::optional<QColor>>& gameTurnTint() {
    static auto* tint = new platform::Rx<std::optional<QColor>>(std::nullopt);
    return *tint;
}

}  // namespace app
