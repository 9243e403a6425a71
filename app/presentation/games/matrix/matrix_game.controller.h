#pragma once
// The letter matrix round: nine letters in a 3 x 3 matrix, two swapped at a time. In rows mode the
// board is won when every row reads a root within the move budget; in square mode one swap turns it
// into a word square (rows and columns all roots), and any other swap is refused: it costs a move
// and 3 points and puts the starting board back. A round is one board; with teams every team plays
// the same starting board in turn, and the match settles once all have played as often.

#include "app/presentation/games/engine/matrix_engine.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/dealt_round.controller.h"

#include <memory>
#include <optional>

namespace app {

enum class MatrixPhase { loading, playing, won, lost, error };

class MatrixGameController : public LevelledRound<DealtRoundOf<MatrixEngine, MatrixRound>> {
    Q_OBJECT
public:
    static constexpr int kCells = 9;
    static constexpr int kSavedMovePoints = 25;
    static constexpr int kOptimalPoints = 20;
    static constexpr int kColumnPoints = 15;
    static constexpr int kSolvedPoints = 50;

    MatrixGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<MatrixMode> mode{MatrixMode::rows};
    platform::Rx<QStringList> letters;
    // For each cell, the starting cell of the tile standing there now.
    platform::Rx<QList<int>> tileIds;
    platform::Rx<int> movesUsed{0};
    platform::Rx<std::optional<int>> selectedCell;
    platform::Rx<QList<bool>> rowValid{QList<bool>{false, false, false}};
    platform::Rx<QList<bool>> columnValid{QList<bool>{false, false, false}};
    QList<MatrixSwap> swapHistory;
    platform::Rx<bool> canUndo{false};
    platform::Rx<int> rejectedSwaps{0};
    platform::Rx<int> shakeSerial{0};
    platform::Rx<int> solvedColumns{0};
    platform::Rx<std::optional<int>> hintCell;
    // How the last board ended (read with the phase: won or lost).
    platform::Rx<bool> boardSolved{false};

    void configure(const GameSetupResult& setup) override;
    MatrixConfig config() const { return MatrixConfig::of(mode.peek(), difficulty.peek()); }
    MatrixPhase matrixPhase() const;
    bool isUnlimitedMoves() const { return config().moveBudget == 0; }
    int maxMoves() const { return round.peek() ? round.peek()->moveAllowance : 0; }
    int savedMoves() const { return isUnlimitedMoves() ? 0 : maxMoves() - movesUsed.peek(); }
    bool isSquareMode() const { return round.peek() ? round.peek()->squareMode : config().squareMode; }
    bool roundEnded() const { return phase.peek() == RoundPhase::ended; }
    bool canRetry() const { return players.peek() < 2; }
    bool matchComplete() const;
    QStringList solvedRowRoots() const;
    QStringList solvedColumnRoots() const;
    int starsEarned() const override;
    int validRowCount() const;
    int validColumnCount() const;

    void onCellTap(int cell);
    void onCellPickedUp();
    void onCellDropped(int from, int to);
    void undoMove();
    void takeHint() override;
    void retrySameRound();
    void startNextTeamBoard();

protected:
    virtual QStringList engineRoots() const;
    bool buildEngine() override;
    void dealRound() override;
    void enterFirstPhase() override;
    void appendReportKeys(RoundProperties&, bool) const override {}
    void afterMeaningQuestion() override { settleSwap(); }
    QStringList dealAnswers() const override { return solvedRowRoots(); }

private:
    bool acceptsMoves() const { return !isEnding && !isAskingMeaning() && isPlaying() && round.peek().has_value(); }
    void resetBoard(const QStringList& starting);
    void syncValidity();
    QList<bool> columnFlags(const QStringList& board) const;
    void swap(int a, int b);
    void rejectSwap();
    void restoreStartingBoard();
    void settleSwap();
    bool boardIsOver() const;
    void buzzMove(bool rowBecameValid);
    QCoro::Task<> endBoard(bool solved);

    QStringList roots_;
    RootSet rootSet_;
    std::unique_ptr<WeightedRootSampler> sampler_;
};

QString matrixPhaseName(MatrixPhase phase);

}  // namespace app
