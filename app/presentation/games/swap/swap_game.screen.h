#pragma once
// The letter swap game's page: the set-up gate, then a round view that owns a swap round: the
// family line, the pattern row with its blank slot, the alphabet pad, the HUD with the hint, the
// found roots, the key map (a typed letter taps the pad) and the round-end sheet.

#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_round.view.h"

#include <QWidget>

class QKeyEvent;
class QLabel;

namespace app {

class AlphabetPad;
class SwapGameController;
class SwapPatternRow;
struct GameSetupResult;

// A typed Arabic letter taps the first pad letter that matches it folded; handled while playing.
GameKeyResult onSwapKey(SwapGameController& controller, const QKeyEvent& event);
// The shake's trigger: a fresh value for every tap that makes no root, none otherwise.
std::optional<QString> swapShakeKey(int wrongTaps, const QString& tapped, bool notARoot);

class SwapRoundView : public GoalRoundViewOf<SwapGameController> {
    Q_OBJECT
public:
    explicit SwapRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    SwapPatternRow* patternRow() const { return row_; }
    AlphabetPad* pad() const { return pad_; }
    QLabel* familyLabel() const { return family_; }

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;
    GameKeyResult onKey(const QKeyEvent& event) override;

private:
    QLabel* family_ = nullptr;
    SwapPatternRow* row_ = nullptr;
    AlphabetPad* pad_ = nullptr;
    QHash<QString, int> shakeKeys_;
};

}  // namespace app
