#pragma once
// A hand of letter tiles picked in order (the anagram, the builder, the letter cards): a pick is
// made or taken back by a tap, and by keys a typed letter picks the first unpicked tile that shows
// it, Backspace takes the last pick back and Escape takes every pick back.

#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "platform/registry/rx.h"

#include <QList>
#include <QStringList>

#include <functional>

class QKeyEvent;

namespace app {

struct LetterPicks {
    // The tiles' letters in tile order, and the tiles picked already.
    QStringList letters;
    QList<int> usedTiles;
    // The picks in the order made, as the game names them (a tile, or a card id).
    QList<int> picks;
    std::function<void(int tile)> pickTile;
    std::function<void(int pick)> takeBack;
    std::function<void()> clear;
};

// A letter is handled even when no tile shows it; Backspace and Escape only with a pick made.
GameKeyResult onLetterPickKey(const QKeyEvent& event, const LetterPicks& picks);

// A pick made is taken back; a new one (that `admits`, when given, lets in) joins while fewer than
// `full` are made. Each step taps or selects, except the one that fills the hand: it runs `filled`.
void toggleOrderedPick(platform::Rx<QList<int>>& picks, int pick, int full, const std::function<void()>& filled,
                       const std::function<bool(int)>& admits = {});

}  // namespace app
