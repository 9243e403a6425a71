#pragma once
// The letter matrix game's page: the set-up gate, then a round view that owns a matrix round: the
// undo control in the title bar, the HUD (the square mode's hint, the move pacer, the score), the
// rows and columns made, the message line, the board inside a shake, the end-of-board buttons
// (retry, the next team's board, a new round) and the game's own round-end sheet. Every move can be
// made by keys alone: the arrows show and move a cursor, Enter or Space taps, Ctrl+Z undoes, and
// Escape clears a selection.

#include "app/presentation/games/shared/game_round.view.h"

#include <memory>
#include <optional>

class QLabel;

namespace app {

class GameButton;
class GameMessageLine;
class GameProgressLine;
class HintButton;
class HudScorePill;
class MatrixBoard;
class MatrixGameController;
class MatrixMovePacer;
class MatrixUndoButton;
struct GameSetupResult;

class MatrixRoundView : public RoundViewOf<MatrixGameController> {
    Q_OBJECT
public:
    explicit MatrixRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    MatrixBoard* board() const { return board_; }
    MatrixUndoButton* undoButton() const { return undo_; }
    MatrixMovePacer* pacer() const { return pacer_; }
    HintButton* matrixHint() const { return hint_; }
    GameProgressLine* matrixProgress() const { return progress_; }
    GameMessageLine* matrixMessage() const { return message_; }
    // The end-of-board buttons now shown, in order.
    QList<GameButton*> boardEndButtons() const;
    std::optional<int> keyboardCell() const { return keyboardCell_; }
    QString message() const;
    QString progressText() const;

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;
    GameKeyResult onKey(const QKeyEvent& event) override;
    bool showsExtraInfo() const override { return true; }
    int progressTotal() const override;

private:
    QWidget* buildInfoZone();
    MatrixBoard* board_ = nullptr;
    MatrixUndoButton* undo_ = nullptr;
    MatrixMovePacer* pacer_ = nullptr;
    HintButton* hint_ = nullptr;
    HudScorePill* pill_ = nullptr;
    GameProgressLine* progress_ = nullptr;
    GameMessageLine* message_ = nullptr;
    QWidget* endRow_ = nullptr;
    GameButton* retry_ = nullptr;
    GameButton* showResult_ = nullptr;
    GameButton* again_ = nullptr;
    GameButton* nextTeam_ = nullptr;
    std::optional<int> keyboardCell_;
};

}  // namespace app
