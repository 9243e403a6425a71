#pragma once
// The root builder game's page: the set-up gate, then a round view that owns a builder round:
// the HUD with the early end in bonus time, the goal's progress with placeholder chips, the slots
// over the tray, the keyboard map and the round-end sheet.

#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_round.view.h"

class QKeyEvent;

namespace app {

class BuilderGameController;
class BuilderStage;
struct GameSetupResult;

// Letters pick a tray tile, Backspace takes the last one back, Escape clears (only with a selection).
GameKeyResult builderGameScreenOnBuilderKey(BuilderGameController& controller, const QKeyEvent& event);

class BuilderRoundView : public GoalRoundViewOf<BuilderGameController> {
    Q_OBJECT
public:
    explicit BuilderRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    BuilderStage* stage() const { return stage_; }

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;
    GameKeyResult onKey(const QKeyEvent& event) override;

private:
    BuilderStage* stage_ = nullptr;
};

}  // namespace app
