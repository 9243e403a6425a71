#pragma once
// The letter cards game's page: the set-up gate, then a round view that owns a cards round: the
// hand (shaken by a wrong lay), the prompt or the stuck notice with the new-hand button, the HUD,
// the pile's progress, the laid roots, the key map and the round-end sheet.

#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_round.view.h"

#include <QWidget>

class QKeyEvent;
class QLabel;

namespace app {

class CardHand;
class CardsGameController;
class GameButton;
struct GameSetupResult;

// Letters pick the first unpicked matching card; Backspace and Escape take picks back.
GameKeyResult onCardsKey(CardsGameController& controller, const QKeyEvent& event);

class CardsRoundView : public RoundViewOf<CardsGameController> {
    Q_OBJECT
public:
    explicit CardsRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    CardHand* hand() const { return hand_; }
    QLabel* prompt() const { return prompt_; }
    QLabel* stuckNotice() const { return stuck_; }
    GameButton* newHandButton() const { return newHand_; }

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;
    GameKeyResult onKey(const QKeyEvent& event) override;
    int progressTotal() const override;

private:
    CardHand* hand_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLabel* stuck_ = nullptr;
    GameButton* newHand_ = nullptr;
};

}  // namespace app
