#pragma once
// The memory pairs game's page: the set-up gate, then a round view that owns a memory round: the
// HUD, the pairs found and attempts, the message line, the card board inside a shake (by mouse or
// by keys alone) and the shared round-end sheet.

#include "app/presentation/games/shared/game_round.view.h"

#include <memory>

namespace app {

class MemoryBoard;
class MemoryGameController;
struct GameSetupResult;

class MemoryRoundView : public RoundViewOf<MemoryGameController> {
    Q_OBJECT
public:
    explicit MemoryRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    MemoryBoard* board() const { return board_; }

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;
    int progressTotal() const override;
    std::optional<QString> progressLabel() const override;
    QString restingMessage() const override;

private:
    MemoryBoard* board_ = nullptr;
};

}  // namespace app
