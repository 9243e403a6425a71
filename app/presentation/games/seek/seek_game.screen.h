#pragma once
// The root seek game's page: the set-up gate, then a round view that owns a seek round: the HUD,
// the card of the root to find, the progress towards the targets, the found roots, the seek board
// inside a shake (played by pointer alone) and the shared round-end sheet.

#include "app/presentation/games/shared/game_round.view.h"

#include <memory>

namespace app {

class SeekGameController;
class SeekLetterBoard;
class SeekTargetCard;
struct GameSetupResult;

class SeekRoundView : public RoundViewOf<SeekGameController> {
    Q_OBJECT
public:
    explicit SeekRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    SeekLetterBoard* board() const { return board_; }
    SeekTargetCard* targetCard() const { return card_; }

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;
    int progressTotal() const override;
    std::optional<QString> progressLabel() const override;
    int stripSlots() const override;

private:
    SeekLetterBoard* board_ = nullptr;
    SeekTargetCard* card_ = nullptr;
};

}  // namespace app
