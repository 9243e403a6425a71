/*
 * Turns a key press into a call on the LetterPicks callbacks, trying a letter first, then
 * Backspace, then Escape.
 */
#include "app/presentation/games/shared/letter_pick_keys.h"

#include "app/presentation/shared/games/game_keys.h"

#include <QKeyEvent>

namespace app {

GameKeyResult onLetterPickKey(const QKeyEvent& event, const LetterPicks& p) {
    if (const std::optional<QString> letter = GameKeys::arabicLetterOf(event)) {
        if (const std::optional<int> tile = GameKeys::pickLetter(p.letters, *letter, p.usedTiles)) p.pickTile(*tile);
        return GameKeyResult::handled;
    }
    // With nothing picked, Backspace and Escape fall through to ignored, which leaves them to the
    // caller.
    if (GameKeys::isBackspace(event) && !p.picks.isEmpty()) {
        p.takeBack(p.picks.last());
        return GameKeyResult::handled;
    }
    if (GameKeys::isEscape(event) && !p.picks.isEmpty()) {
        p.clear();
        return GameKeyResult::handled;
    }
    return GameKeyResult::ignored;
}

}  // namespace app
