/*
 * Edits an ordered hand of picks, by key or by toggling. The key handler changes nothing itself
 * and reports through the LetterPicks callbacks, while toggleOrderedPick() writes the new list to
 * the observable it is given.
 */
#include "app/presentation/games/shared/letter_picks.h"

#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"

#include <QKeyEvent>

namespace app {

GameKeyResult onLetterPickKey(const QKeyEvent& event, const LetterPicks& p) {
    if (const std::optional<QString> letter = GameKeys::arabicLetterOf(event)) {
        if (const std::optional<int> tile = GameKeys::pickLetter(p.letters, *letter, p.usedTiles)) p.pickTile(*tile);
        return GameKeyResult::handled;
    }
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

void toggleOrderedPick(platform::Rx<QList<int>>& picks, int pick, int full, const std::function<void()>& filled,
                       const std::function<bool(int)>& admits) {
    // Works on a copy and assigns it back once, so observers see only finished lists.
    QList<int> picked = picks.peek();
    if (picked.contains(pick)) {
        playGameHaptic(GameHaptic::tap);
        picked.removeOne(pick);
        picks = picked;
        return;
    }
    // Taking a pick back was dealt with above, so neither a full hand nor admits can block it.
    if (picked.size() >= full || (admits && !admits(pick))) return;
    picked << pick;
    picks = picked;
    if (picked.size() == full) filled();
    else playGameHaptic(GameHaptic::select);
}

}  // namespace app
