#pragma once
// The root grid game's page: the set-up gate, then a round view that owns a grid round: the HUD
// with the early end in bonus time, the goal's progress, the found roots, the letter grid inside
// a shake (played by pointer alone: the grid has no key map) and the shared round-end sheet.

#include "app/presentation/games/shared/game_round.view.h"

#include <memory>

namespace app {

class GridGameController;
class LetterGrid;
struct GameSetupResult;

class GridRoundView : public GoalRoundViewOf<GridGameController> {
    Q_OBJECT
public:
    explicit GridRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    LetterGrid* grid() const { return grid_; }

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;

private:
    LetterGrid* grid_ = nullptr;
};

}  // namespace app
