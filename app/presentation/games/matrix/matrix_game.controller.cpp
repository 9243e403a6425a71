/*
 * Runs the letter matrix, a three by three board whose letters are swapped until it reads as
 * roots. Taps and drops both lead to swap(), which tries the move on a copy, then either keeps it
 * or charges it and puts the starting board back. A kept move may raise a meaning question;
 * otherwise the board is settled at once, and endBoard() awards, records and reports it. The base
 * LevelledRound supplies points, turns and setup. resetBoard() opens play for first deals, retries
 * and the next team, and needs a dealt round.
 */
#include "app/presentation/games/matrix/matrix_game.controller.h"

#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "platform/time/clock.h"

#include <algorithm>

namespace app {

namespace {

// The index is the cell and the value is the tile lying on it. The ids travel with the letters, so
// two tiles with the same letter can still be told apart.
QList<int> startingTiles() { return {0, 1, 2, 3, 4, 5, 6, 7, 8}; }

// Cells are numbered row by row, so column 1 reads cells 1, 4 and 7. A board with fewer than nine
// letters gives an empty word instead of reading out of range.
QString columnWord(const QStringList& letters, int column) {
    if (letters.size() < 9) return {};
    return letters.at(column) + letters.at(column + 3) + letters.at(column + 6);
}

}  // namespace

QString matrixPhaseName(MatrixPhase phase) {
    switch (phase) {
    case MatrixPhase::loading: return QStringLiteral("loading");
    case MatrixPhase::playing: return QStringLiteral("playing");
    case MatrixPhase::won: return QStringLiteral("won");
    case MatrixPhase::lost: return QStringLiteral("lost");
    case MatrixPhase::error: break;
    }
    return QStringLiteral("error");
}

MatrixGameController::MatrixGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                           QObject* parent)
    : LevelledRound(QStringLiteral("letter_matrix"), std::move(pool), std::move(scores), MeaningHandBack::closedHook, parent) {}

void MatrixGameController::configure(const GameSetupResult& setup) {
    LevelledRound::configure(setup);
    // No clock: the matrix never waits for an even-out; its boards settle the match themselves.
    onEvenedOut = nullptr;
    // A setup without this choice plays in rows mode.
    mode = matrixModeByName(setup.choice(QStringLiteral("matrix_mode"), QStringLiteral("rows")));
}

// Narrows the shared round phase to the matrix's own. An ended round is won or lost by
// boardSolved, so that flag has to be set before phase becomes ended.
MatrixPhase MatrixGameController::matrixPhase() const {
    switch (phase.peek()) {
    case RoundPhase::loading: return MatrixPhase::loading;
    case RoundPhase::ended: return boardSolved.peek() ? MatrixPhase::won : MatrixPhase::lost;
    case RoundPhase::error: return MatrixPhase::error;
    default: return MatrixPhase::playing;
    }
}

// Outside a duel one board is the whole match. In a duel the turns must be even and at least one
// taken; without the second test a duel nobody has played yet could pass as complete.
bool MatrixGameController::matchComplete() const {
    if (!isDuel()) return true;
    const QList<int>& taken = turnsTaken.peek();
    const bool someTurn = std::any_of(taken.begin(), taken.end(), [](int n) { return n > 0; });
    return someTurn && turnsAreEven();
}

// Reads the three rows as they stand, without consulting rowValid, so the words are known to be
// roots only once the rows are solved.
QStringList MatrixGameController::solvedRowRoots() const {
    QStringList out;
    for (int r = 0; r < 3; ++r) out << MatrixEngine::rowWord(letters.peek(), r);
    return out;
}

QStringList MatrixGameController::solvedColumnRoots() const {
    QStringList out;
    for (int c = 0; c < 3; ++c) out << columnWord(letters.peek(), c);
    return out;
}

int MatrixGameController::validRowCount() const { return int(std::count(rowValid.peek().begin(), rowValid.peek().end(), true)); }
int MatrixGameController::validColumnCount() const {
    return int(std::count(columnValid.peek().begin(), columnValid.peek().end(), true));
}

// Three stars for the fewest moves, two for a near miss, one for any other win. With minMoves 3
// and a limit of 6, using 3 gives three, 5 gives two and 6 gives one. Without a limit the two-star
// band is up to two moves over the least, here 4 or 5.
int MatrixGameController::starsEarned() const {
    if (matrixPhase() != MatrixPhase::won || !round.peek()) return 0;
    const int used = movesUsed.peek();
    const int least = round.peek()->minMoves;
    if (used <= least) return 3;
    if (isUnlimitedMoves()) return used <= least + 2 ? 2 : 1;
    return used < maxMoves() ? 2 : 1;
}

QStringList MatrixGameController::engineRoots() const { return pool->trilateralRoots(); }

// The order matters: the sampler is built from roots_, and the engine takes both the root set and
// the sampler.
bool MatrixGameController::buildEngine() {
    roots_ = engineRoots();
    rootSet_ = RootSet(roots_);
    sampler_ = std::make_unique<WeightedRootSampler>(roots_);
    engine_ = std::make_unique<MatrixEngine>(rootSet_, *sampler_, random);
    return true;
}

void MatrixGameController::dealRound() {
    dealOrFail(round, [this] { return engine_->generate(config()); });
}

void MatrixGameController::enterFirstPhase() {
    // Must come first, because the next line dereferences the dealt round.
    if (failWithoutDeal()) return;
    resetBoard(round.peek()->letters);
}

// Clears everything that belongs to one board and opens play. The letters are set before
// syncValidity(), which reads them, and phase changes last, so whoever reacts to it finds the new
// board complete.
void MatrixGameController::resetBoard(const QStringList& starting) {
    letters = starting;
    tileIds = startingTiles();
    movesUsed = 0;
    selectedCell = std::nullopt;
    swapHistory.clear();
    canUndo = false;
    rejectedSwaps = 0;
    shakeSerial = 0;
    resetRoundPoints();
    resetMeaningRound();
    isNewBest = false;
    solvedColumns = 0;
    hintsUsed = 0;
    hintCell = std::nullopt;
    hintMessage = QString();
    boardSolved = false;
    syncValidity();
    // Lets endBoard() run again; it refuses while this flag is set.
    isEnding = false;
    startedAt = platform::Clock::current().now();
    phase = RoundPhase::playing;
}

QList<bool> MatrixGameController::columnFlags(const QStringList& board) const {
    QList<bool> out;
    for (int c = 0; c < 3; ++c) out << rootSet_.contains(columnWord(board, c));
    return out;
}

// Recomputes both sets of flags from the current letters, so it has to run after each change to
// them. swap() does this itself because it needs the old row flags first.
void MatrixGameController::syncValidity() {
    const auto rows = MatrixEngine::rowValidity(letters.peek(), rootSet_);
    rowValid = QList<bool>{rows[0], rows[1], rows[2]};
    columnValid = columnFlags(letters.peek());
}

// The first tap selects, a second on the same cell clears the selection, and one on another cell
// swaps: tapping 2 and then 5 calls swap(2, 5).
void MatrixGameController::onCellTap(int cell) {
    if (!acceptsMoves() || cell < 0 || cell >= kCells) return;
    const std::optional<int> selected = selectedCell.peek();
    if (!selected) {
        selectedCell = cell;
        playGameHaptic(GameHaptic::tap);
        return;
    }
    if (*selected == cell) {
        selectedCell = std::nullopt;
        playGameHaptic(GameHaptic::tap);
        return;
    }
    swap(*selected, cell);
}

void MatrixGameController::onCellPickedUp() {
    if (acceptsMoves()) playGameHaptic(GameHaptic::tap);
}

// A drop names both cells itself, so it ignores the tap selection, which swap() then clears.
void MatrixGameController::onCellDropped(int from, int to) {
    if (!acceptsMoves() || from == to || from < 0 || to < 0 || from >= kCells || to >= kCells) return;
    swap(from, to);
}

void MatrixGameController::swap(int a, int b) {
    selectedCell = std::nullopt;
    const QStringList& now = letters.peek();
    // Swapping equal letters would change nothing, so it costs no move and leaves no undo step.
    if (now.at(a) == now.at(b)) {
        playGameHaptic(GameHaptic::tap);
        return;
    }
    // The move is tried on a copy, so a swap that does not stand never shows in letters.
    QStringList next = now;
    std::swap(next[a], next[b]);
    if (!MatrixEngine::swapStands(next, rootSet_, isSquareMode())) {
        rejectSwap();
        return;
    }
    letters = next;
    // Exchanging two cells is its own inverse, so undoSwap also carries the tile ids forward.
    tileIds = MatrixEngine::undoSwap(tileIds.peek(), {a, b});
    swapHistory << MatrixSwap{a, b};
    canUndo = true;
    movesUsed = movesUsed.peek() + 1;
    const auto rows = MatrixEngine::rowValidity(next, rootSet_);
    const QList<bool> flags{rows[0], rows[1], rows[2]};
    // Compares with the flags from before the move, so it has to run before rowValid is
    // overwritten. A negative result means no row became valid.
    const int newlyValid = MatrixEngine::firstNewlyValidRow(rowValid.peek(), flags);
    rowValid = flags;
    columnValid = columnFlags(next);
    hintCell = std::nullopt;
    const bool asked = newlyValid >= 0 && offerMeaningQuestion(MatrixEngine::rowWord(next, newlyValid));
    // When the board is over and no question opens, the move's own haptic is skipped and the end
    // of the board gives the feedback.
    if (asked || !boardIsOver()) buzzMove(newlyValid >= 0);
    // With a question showing, the board settles once it closes.
    if (!asked) settleSwap();
}

// A completed row outranks the warning. The move is already counted here, so with a limit of 5 the
// warning comes after the fourth.
void MatrixGameController::buzzMove(bool rowBecameValid) {
    if (rowBecameValid) playGameHaptic(GameHaptic::correct);
    else if (!isUnlimitedMoves() && maxMoves() - movesUsed.peek() == 1) playGameHaptic(GameHaptic::warning);
    else playGameHaptic(GameHaptic::select);
}

bool MatrixGameController::boardIsOver() const {
    return MatrixEngine::isWin(letters.peek(), rootSet_, isSquareMode()) || movesUsed.peek() >= maxMoves();
}

// Solving is checked apart from the move limit, so a board solved with its last move is a win.
// Only a loss shakes the board.
void MatrixGameController::settleSwap() {
    if (!boardIsOver()) return;
    const bool solved = MatrixEngine::isWin(letters.peek(), rootSet_, isSquareMode());
    if (!solved) shakeSerial = shakeSerial.peek() + 1;
    endBoard(solved);
}

// A wrong swap costs a move and a charge and throws the board back to its start, undoing earlier
// good swaps as well. The count of moves is kept, so repeated wrong swaps can use up the limit and
// lose the board.
void MatrixGameController::rejectSwap() {
    movesUsed = movesUsed.peek() + 1;
    chargeWrongAnswer();
    rejectedSwaps = rejectedSwaps.peek() + 1;
    shakeSerial = shakeSerial.peek() + 1;
    hintCell = std::nullopt;
    hintMessage = QStringLiteral("حركة خاطئة — لا تكمل المربّع");
    restoreStartingBoard();
    if (movesUsed.peek() < maxMoves()) playGameHaptic(GameHaptic::wrong);
    else endBoard(false);
}

void MatrixGameController::restoreStartingBoard() {
    letters = round.peek()->letters;
    tileIds = startingTiles();
    // The recorded swaps belong to the board just dropped; undoing one on the starting letters
    // would scramble them.
    swapHistory.clear();
    canUndo = false;
    syncValidity();
}

void MatrixGameController::undoMove() {
    if (!acceptsMoves() || swapHistory.isEmpty()) return;
    const MatrixSwap last = swapHistory.takeLast();
    letters = MatrixEngine::undoSwap(letters.peek(), last);
    tileIds = MatrixEngine::undoSwap(tileIds.peek(), last);
    canUndo = !swapHistory.isEmpty();
    selectedCell = std::nullopt;
    hintCell = std::nullopt;
    syncValidity();
    // The move stays counted.
    hintMessage = QStringLiteral("رجعت المصفوفة خطوة — والحركة محسوبة");
    playGameHaptic(GameHaptic::tap);
}

void MatrixGameController::takeHint() {
    if (!acceptsMoves()) return;
    if (!isSquareMode()) {
        hintMessage = QStringLiteral("التلميح متاح في نمط الحركة الواحدة");
        return;
    }
    // The solving swap is looked up before payment, so a board that no single swap completes costs
    // the player nothing.
    const std::optional<MatrixSwap> solving = MatrixEngine::squareSwap(letters.peek(), rootSet_);
    if (!solving) {
        hintCell = std::nullopt;
        hintMessage = QStringLiteral("لا توجد حركة واحدة تكمل المربّع الآن");
        return;
    }
    if (!payForNextHint()) return;
    // Only one cell of the pair is given away: for a swap of 2 and 6 the hint marks 2 and leaves
    // the target to be found.
    hintCell = solving->first;
    hintMessage = QStringLiteral("هذا الحرف يجب أن ينتقل — ابحث عن مكانه");
    playGameHaptic(GameHaptic::hint);
}

void MatrixGameController::retrySameRound() {
    // A duel has no retry, since its boards count as the teams' turns.
    if (!round.peek() || isDuel()) return;
    resetBoard(round.peek()->letters);
}

void MatrixGameController::startNextTeamBoard() {
    if (!round.peek() || !roundEnded() || matchComplete()) return;
    // The next team gets the same starting letters, so the teams compete on the same board.
    resetBoard(round.peek()->letters);
}

QCoro::Task<> MatrixGameController::endBoard(bool solved) {
    // isEnding is set before the first co_await, so a second call during the saving returns here
    // and the board is not awarded twice.
    if (!round.peek() || isEnding) co_return;
    // Holds the controller through the suspensions below.
    auto alive = keepAlive();
    isEnding = true;
    canUndo = false;
    if (solved) {
        // Set before the award, which pays for each valid column.
        solvedColumns = MatrixEngine::validColumns(letters.peek(), rootSet_);
        const bool optimal = movesUsed.peek() <= round.peek()->minMoves;
        const int award = std::max(0, kSavedMovePoints * savedMoves() + (optimal ? kOptimalPoints : 0) +
                                          kColumnPoints * solvedColumns.peek() + kSolvedPoints);
        // The award joins what play left on the score (right meanings less the charges it covered),
        // so that every charge keeps its cost; the team that played gets the award too.
        const int earlier = overdraft;
        // Cleared before the old shortfall is charged again, so it is not counted twice. With 5
        // points left, an award of 100 and a shortfall of 20, the score ends at 85 while the
        // team's credit for the board stays 100.
        overdraft = 0;
        points = points.peek() + award;
        creditCurrentPlayer(award);
        // The charges the score could not cover during play are taken now; the team paid them in
        // full when they happened, so it is credited back what this takes from it.
        chargePoints(earlier);
        creditCurrentPlayer(earlier);
    }
    int net = roundNet();
    // The result is marked while the team that played is still the current one; passTurn()
    // follows.
    markTurnResult(solved, points.peek());
    passTurn();
    if (!isDuel()) playGameHaptic(GameHaptic::roundEnd);
    const QDateTime now = platform::Clock::current().now();
    // A missing start, or a clock set back during play, gives 0 instead of a negative time.
    const qint64 durationMs = startedAt ? std::max<qint64>(0, startedAt->msecsTo(now)) : 0;
    if (isDuel()) net = winningBalance();
    std::optional<GameScoresService::Recorded> recorded;
    // Points are settled and the score recorded once per match: after each solo board, but in a
    // duel only after the board that evens the turns.
    if (matchComplete()) {
        QCoro::Task<int> settling = settleRoundPoints(net);
        co_await std::move(settling);
        if (scores) {
            try {
                QCoro::Task<GameScoresService::Recorded> recording =
                    scores->recordRound(gameId(), durationMs, validRowCount(), 3, net, movesUsed.peek());
                recorded = co_await std::move(recording);
            } catch (...) {
                // A failed record counts as none: the board still ends and is reported.
            }
        }
    } else if (scores) {
        // A team board with teams still to play: nothing is settled yet; the stored summary stands.
        recorded = GameScoresService::Recorded{scores->summaryFor(gameId()).value_or(GameScoreSummary{}), false};
    }
    // The controller may have been closed while saving. What was recorded stays, but no state is
    // changed and no report sent.
    if (isClosed()) co_return;
    // Without a score service, or after a failed record, this is false and bestScore keeps its
    // value.
    isNewBest = recorded && recorded->newBest;
    if (isNewBest.peek()) playGameHaptic(GameHaptic::newBest);
    if (recorded) bestScore = int(recorded->summary.bestScore);
    RoundProperties p;
    p << qMakePair(QStringLiteral("game_id"), QVariant(gameId()));
    p << qMakePair(QStringLiteral("score"), QVariant(points.peek()));
    p << qMakePair(QStringLiteral("duration_seconds"), QVariant(qint64(durationMs / 1000)));
    p << qMakePair(QStringLiteral("is_new_best"), QVariant(isNewBest.peek()));
    p << qMakePair(QStringLiteral("moves_used"), QVariant(movesUsed.peek()));
    // Unlimited play is reported as 0; the next key tells it from a real limit.
    p << qMakePair(QStringLiteral("max_moves"), QVariant(isUnlimitedMoves() ? 0 : maxMoves()));
    p << qMakePair(QStringLiteral("unlimited_moves"), QVariant(isUnlimitedMoves()));
    p << qMakePair(QStringLiteral("mode"), QVariant(matrixModeName(mode.peek())));
    p << qMakePair(QStringLiteral("hints_used"), QVariant(hintsUsed.peek()));
    appendMeaningKeys(p);
    p << qMakePair(QStringLiteral("rejected_swaps"), QVariant(rejectedSwaps.peek()));
    p << qMakePair(QStringLiteral("solved"), QVariant(solved));
    p << qMakePair(QStringLiteral("difficulty"), QVariant(gameDifficultyName(difficulty.peek())));
    p << qMakePair(QStringLiteral("players"), QVariant(players.peek()));
    sendRoundReport(p);
    // Written before phase, because matrixPhase() reads it as soon as the round counts as ended
    // and would otherwise show a win as a loss.
    boardSolved = solved;
    phase = RoundPhase::ended;
}

}  // namespace app
