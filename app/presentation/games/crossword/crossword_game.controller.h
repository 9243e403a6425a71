#pragma once
// The crossword round: a small grid of three-letter roots that cross one another, each clued by a
// Quranic word of that root. Only the right letter goes into a cell; a wrong one shakes the board
// and, between teams, costs the team 3 points and its turn. A completed entry earns 15 once, and
// the round ends at once when no blank cell is left. The same grid can be played again.
//
// Only roots whose letters all stand on the on-screen keyboard are dealt, so that every cell of
// every grid can be filled from the keyboard or the keys.

#include "app/presentation/games/engine/crossword_engine.h"
#include "app/presentation/games/shared/dealt_round.controller.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace app {

// The crossword's own view of its phase: a round that ended with the grid complete is `solved`.
enum class CrosswordPhase { loading, playing, solved, ended, error };

// The 28 letters of the crossword keyboard, in keyboard order.
const QStringList& crosswordKeyboardLetters();

class CrosswordGameController : public LevelledRound<DealtRoundOf<CrosswordEngine, CrosswordRound>> {
    Q_OBJECT
public:
    static constexpr int kEntryPoints = 15;
    static constexpr int kWrongLetterCost = 3;
    static constexpr qint64 kWrongFlashMs = 300;
    static constexpr int kMinClueRoots = 8;

    CrosswordGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<QList<std::optional<QString>>> typedLetters;
    platform::Rx<std::optional<int>> selectedCell;
    platform::Rx<std::optional<int>> activeEntry;
    platform::Rx<std::optional<int>> wrongFlash;
    // Set as a round ends with the grid complete; read with `phase` as `crosswordPhase`.
    platform::Rx<bool> endedSolved{false};
    int wrongCount = 0;
    QSet<int> creditedEntries;
    int bonusPoints = 0;
    QStringList clueRoots;

    CrosswordConfig config() const { return CrosswordConfig::of(difficulty.peek()); }
    static int totalSecondsFor(GameDifficulty d);
    int totalSeconds() const { return totalSecondsFor(difficulty.peek()); }
    CrosswordPhase crosswordPhase() const;
    bool isOver() const;

    // Entry indexes whose cells all hold their letters, in deal order.
    QList<int> solvedEntries() const;
    QStringList solvedRoots() const;
    int earnedSoFar() const;
    bool hasBlankCells() const;
    bool acceptsInput() const;
    // The active entry's cells, or every letter cell when no entry is active.
    QList<int> activeCells() const;
    int starsEarned() const override;

    // Whether every letter of the root, alef forms folded, is a key of the keyboard.
    static bool isKeyboardRoot(const QString& root);

    void retrySameRound();
    void selectCell(int cell);
    void toggleDirection();
    void moveCursor(int dx, int dy);
    void selectEntry(int index);
    bool stepEntry(int delta);
    void placeLetter(const QString& letter);
    void eraseLetter();

    // The meaning answers' points count among the round's bonus points.
    void awardPoints(int points) override;
    void chargePoints(int points) override;

protected:
    QCoro::Task<bool> loadGameData() override;
    bool buildEngine() override;
    void dealRound() override;
    void enterFirstPhase() override;
    int roundLengthSeconds() const override { return totalSeconds(); }
    void onClockTick() override;
    void applyEndBonuses(bool reachedGoal) override;
    RecordFigures recordFigures() const override;
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    bool endsOnlyWhileOpen() const override { return true; }
    void afterMeaningQuestion() override { afterLetter(true); }
    QList<int> solutionPathFor(const QString& root) const override;
    QStringList dealAnswers() const override;

private:
    void resetBoard();
    bool entryFull(int index, const QList<std::optional<QString>>& typed) const;
    void advanceFrom(int cell);
    void afterLetter(bool completed);
    void refuseLetter();

    QMap<QString, QString> clueWords_;
};

}  // namespace app
