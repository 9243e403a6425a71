/*
 * Runs a crossword round: picks the roots that have a clue, deals a grid from them, takes letters
 * and scores finished entries. loadGameData must fill the clues before buildEngine makes the
 * engine, which dealRound then uses; enterFirstPhase clears the board. placeLetter stores right
 * letters alone, so a grid without blanks is a solved one. Each stored letter credits the entries
 * it completes, moves the cursor through advanceFrom and, at once or after a meaning question,
 * leads to afterLetter, which ends the round or passes the turn. Points rest on the entries now
 * solved plus bonusPoints.
 */
#include "app/presentation/games/crossword/crossword_game.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"

#include <algorithm>

namespace app {

namespace {

// The round lengths by difficulty
constexpr int kEasySeconds = 180;
constexpr int kMediumSeconds = 210;
constexpr int kHardSeconds = 240;
// How many shuffled clue roots a deal may use: 12 per wanted entry and 20 more.
constexpr int kCandidatesPerEntry = 12;
constexpr int kExtraCandidates = 20;

}  // namespace

const QStringList& crosswordKeyboardLetters() {
    static const QStringList letters = {
        QStringLiteral("ا"), QStringLiteral("ب"), QStringLiteral("ت"), QStringLiteral("ث"), QStringLiteral("ج"), QStringLiteral("ح"),
        QStringLiteral("خ"), QStringLiteral("د"), QStringLiteral("ذ"), QStringLiteral("ر"), QStringLiteral("ز"), QStringLiteral("س"),
        QStringLiteral("ش"), QStringLiteral("ص"), QStringLiteral("ض"), QStringLiteral("ط"), QStringLiteral("ظ"), QStringLiteral("ع"),
        QStringLiteral("غ"), QStringLiteral("ف"), QStringLiteral("ق"), QStringLiteral("ك"), QStringLiteral("ل"), QStringLiteral("م"),
        QStringLiteral("ن"), QStringLiteral("ه"), QStringLiteral("و"), QStringLiteral("ي")};
    return letters;
}

CrosswordGameController::CrosswordGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                                 QObject* parent)
    : LevelledRound(QStringLiteral("crossword"), std::move(pool), std::move(scores), MeaningHandBack::closedHook, parent) {}

int CrosswordGameController::totalSecondsFor(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return kMediumSeconds;
    case GameDifficulty::hard: return kHardSeconds;
    case GameDifficulty::easy: break;
    }
    return kEasySeconds;
}

CrosswordPhase CrosswordGameController::crosswordPhase() const {
    switch (phase.peek()) {
    case RoundPhase::loading: return CrosswordPhase::loading;
    case RoundPhase::ended: return endedSolved.peek() ? CrosswordPhase::solved : CrosswordPhase::ended;
    case RoundPhase::error: return CrosswordPhase::error;
    case RoundPhase::guessing:
    case RoundPhase::playing: break;
    }
    return CrosswordPhase::playing;
}

bool CrosswordGameController::isOver() const { return phase.peek() == RoundPhase::ended; }

// Each character is folded before the lookup, and a single one off the keyboard rejects the root,
// as does an empty root.
bool CrosswordGameController::isKeyboardRoot(const QString& root) {
    if (root.isEmpty()) return false;
    const QStringList& keys = crosswordKeyboardLetters();
    for (QChar c : root)
        if (!keys.contains(CrosswordKeys::fold(QString(c)))) return false;
    return true;
}

// The typed letters come in as an argument so that placeLetter can test a board it has not yet
// published. The round must exist and the index be in range; a cell beyond the typed list counts
// as blank.
bool CrosswordGameController::entryFull(int index, const QList<std::optional<QString>>& typed) const {
    const CrosswordRound& r = *round.peek();
    for (int cell : r.entries.at(index).cells(r.size))
        if (cell >= typed.size() || !typed.at(cell) || typed.at(cell) != r.cells.at(cell)) return false;
    return true;
}

QList<int> CrosswordGameController::solvedEntries() const {
    QList<int> out;
    if (!round.peek()) return out;
    const QList<std::optional<QString>>& typed = typedLetters.peek();
    for (int i = 0; i < round.peek()->entries.size(); ++i)
        if (entryFull(i, typed)) out << i;
    return out;
}

QStringList CrosswordGameController::solvedRoots() const {
    QStringList out;
    for (int i : solvedEntries()) out << round.peek()->entries.at(i).word;
    return out;
}

// Counted from the board as it stands, so erasing a letter of a solved entry lowers it until the
// letter is back.
int CrosswordGameController::earnedSoFar() const { return kEntryPoints * int(solvedEntries().size()) + bonusPoints; }

bool CrosswordGameController::hasBlankCells() const {
    if (!round.peek()) return false;
    const QList<std::optional<QString>>& typed = typedLetters.peek();
    for (int cell : round.peek()->playableCells())
        if (cell >= typed.size() || !typed.at(cell)) return true;
    return false;
}

bool CrosswordGameController::acceptsInput() const { return !isEnding && !isAskingMeaning() && isPlaying(); }

// Without a valid active entry the letter cells of the whole grid stand in, so typing and erasing
// still have an order to walk.
QList<int> CrosswordGameController::activeCells() const {
    if (!round.peek()) return {};
    const CrosswordRound& r = *round.peek();
    const std::optional<int> active = activeEntry.peek();
    if (active && *active >= 0 && *active < r.entries.size()) return r.entries.at(*active).cells(r.size);
    return r.playableCells();
}

int CrosswordGameController::starsEarned() const {
    if (!round.peek()) return 0;
    return starsForShare(int(solvedEntries().size()), int(round.peek()->entries.size()));
}

QCoro::Task<bool> CrosswordGameController::loadGameData() {
    QCoro::Task<QMap<QString, QString>> loading = pool->ensureClueWordsLoaded();
    QMap<QString, QString> clues = co_await std::move(loading);
    if (isClosed()) co_return false;
    clueWords_ = std::move(clues);
    co_return !clueWords_.isEmpty();
}

bool CrosswordGameController::buildEngine() {
    clueRoots.clear();
    for (const QString& root : pool->trilateralRoots())
        if (clueWords_.contains(root) && isKeyboardRoot(root)) clueRoots << root;
    if (clueRoots.size() < kMinClueRoots) return false;
    engine_ = std::make_unique<CrosswordEngine>(clueWords_, random);
    return true;
}

void CrosswordGameController::dealRound() {
    QStringList candidates = shuffled(clueRoots, random);
    // A target of 5 entries caps the list at 12 * 5 + 20 = 80 roots; a shorter list is used whole.
    const int wanted = kCandidatesPerEntry * config().targetEntries + kExtraCandidates;
    if (candidates.size() > wanted) candidates.resize(wanted);
    dealOrFail(round, [&] { return engine_->generate(config(), candidates); });
}

void CrosswordGameController::enterFirstPhase() {
    // Must come first: resetBoard reads the round without a check.
    if (failWithoutDeal()) return;
    resetBoard();
    GameRoundController::enterFirstPhase();
}

void CrosswordGameController::resetBoard() {
    const CrosswordRound& r = *round.peek();
    clockTimer.cancel();
    typedLetters = QList<std::optional<QString>>(r.cells.size());
    creditedEntries.clear();
    bonusPoints = 0;
    const QList<int> letters = r.playableCells();
    if (letters.isEmpty()) {
        selectedCell = std::nullopt;
        activeEntry = std::nullopt;
    } else {
        const QList<int> through = r.entryIndexesAt(letters.first());
        activeEntry = through.isEmpty() ? std::nullopt : std::optional<int>(through.first());
        selectedCell = letters.first();
    }
    wrongFlash = std::nullopt;
    endedSolved = false;
}

// Plays the same grid again: scores, players, meaning state and board start over, but nothing is
// dealt. It does nothing without a round, or while loading or in error.
void CrosswordGameController::retrySameRound() {
    if (!round.peek() || phase.peek() == RoundPhase::loading || phase.peek() == RoundPhase::error) return;
    clockTimer.cancel();
    feedbackTimer.cancel();
    resetRoundPoints();
    resetPlayers();
    resetMeaningRound();
    isNewBest = false;
    isEnding = false;
    ++roundGeneration;
    dealSerial = dealSerial.peek() + 1;
    enterFirstPhase();
}

void CrosswordGameController::onClockTick() {
    if (!isPlaying() || isClosed()) return;
    // The last second is handled here and not in the base: at 2 the base takes the tick, at 1 the
    // clock goes to 0 and stops, and the round ends if mayEndOnClock allows it.
    if (secondsLeft.peek() > 1) {
        GameRoundController::onClockTick();
        return;
    }
    // At 0 the clock stops; a pending even-out ends the round through the last team's turn.
    secondsLeft = 0;
    clockTimer.cancel();
    if (mayEndOnClock()) endRound(false);
}

void CrosswordGameController::selectCell(int cell) {
    if (!acceptsInput() || !round.peek()) return;
    const CrosswordRound& r = *round.peek();
    if (cell < 0 || cell >= r.cells.size() || !r.cells.at(cell)) return;
    const QList<int> through = r.entryIndexesAt(cell);
    if (through.isEmpty()) return;
    playGameHaptic(GameHaptic::tap);
    const std::optional<int> active = activeEntry.peek();
    if (selectedCell.peek() == cell && through.size() >= 2) {
        // The crossing cell tapped again: the other direction's entry.
        const qsizetype at = active ? through.indexOf(*active) : 0;
        activeEntry = at < 0 ? through.first() : through.at((at + 1) % through.size());
    } else if (!active || !through.contains(*active)) {
        // The active entry stays if it runs through the tapped cell. Otherwise the first entry
        // there with a blank is chosen, or simply the first when none has one.
        const QList<std::optional<QString>>& typed = typedLetters.peek();
        std::optional<int> pick;
        for (int i : through) {
            const QList<int> cells = r.entries.at(i).cells(r.size);
            if (std::any_of(cells.cbegin(), cells.cend(), [&](int c) { return c >= typed.size() || !typed.at(c); })) {
                pick = i;
                break;
            }
        }
        activeEntry = pick.value_or(through.first());
    }
    selectedCell = cell;
}

void CrosswordGameController::toggleDirection() {
    // Selecting the selected cell again is what turns the direction; on a cell with one entry
    // through it the direction stays.
    if (const std::optional<int> cell = selectedCell.peek()) selectCell(*cell);
}

void CrosswordGameController::moveCursor(int dx, int dy) {
    if (!acceptsInput() || !round.peek()) return;
    const CrosswordRound& r = *round.peek();
    const QList<int> letters = r.playableCells();
    if (letters.isEmpty()) return;
    int target = letters.first();
    if (const std::optional<int> from = selectedCell.peek()) {
        if (dx == 0 && dy == 0) return;
        int row = *from / r.size, column = *from % r.size;
        // Steps over blocked cells to the next letter and gives up at the edge. Row and column are
        // kept apart so that a step does not wrap: in a grid of 7, cell 13 is row 1, column 6, and
        // a step right leaves the grid instead of reaching cell 14.
        for (;;) {
            row += dy;
            column += dx;
            if (row < 0 || row >= r.size || column < 0 || column >= r.size) return;
            if (r.cells.at(row * r.size + column)) break;
        }
        target = row * r.size + column;
    }
    const EntryDirection direction = dx != 0 ? EntryDirection::across : EntryDirection::down;
    const QList<int> through = r.entryIndexesAt(target);
    std::optional<int> along;
    for (int i : through)
        if (r.entries.at(i).direction == direction) {
            along = i;
            break;
        }
    const std::optional<int> active = activeEntry.peek();
    if (along) activeEntry = along;
    else if (!active || !through.contains(*active)) activeEntry = through.isEmpty() ? std::nullopt : std::optional<int>(through.first());
    playGameHaptic(GameHaptic::tap);
    selectedCell = target;
}

void CrosswordGameController::selectEntry(int index) {
    if (!acceptsInput() || !round.peek()) return;
    const CrosswordRound& r = *round.peek();
    if (index < 0 || index >= r.entries.size()) return;
    playGameHaptic(GameHaptic::tap);
    activeEntry = index;
    const QList<int> cells = r.entries.at(index).cells(r.size);
    const QList<std::optional<QString>>& typed = typedLetters.peek();
    int pick = cells.first();
    for (int c : cells)
        if (c >= typed.size() || !typed.at(c)) {
            pick = c;
            break;
        }
    selectedCell = pick;
}

bool CrosswordGameController::stepEntry(int delta) {
    if (!round.peek() || round.peek()->entries.isEmpty()) return false;
    const int count = int(round.peek()->entries.size());
    const std::optional<int> active = activeEntry.peek();
    // Without an active entry the start lies just outside the list, so +1 opens entry 0 and -1 the
    // last one. Stepping past either end returns false and does not wrap.
    const int from = active ? *active : (delta > 0 ? -1 : count);
    const int target = from + delta;
    if (target < 0 || target >= count) return false;
    selectEntry(target);
    return true;
}

void CrosswordGameController::placeLetter(const QString& letter) {
    if (!acceptsInput() || !round.peek() || !selectedCell.peek()) return;
    const CrosswordRound& r = *round.peek();
    const int cell = *selectedCell.peek();
    // A wrong letter is refused before anything is written, which keeps typedLetters to blanks and
    // right letters.
    if (cell < 0 || cell >= r.cells.size() || !r.cells.at(cell) || letter != *r.cells.at(cell)) {
        refuseLetter();
        return;
    }
    playGameHaptic(GameHaptic::select);
    QList<std::optional<QString>> typed = typedLetters.peek();
    typed[cell] = letter;
    QList<int> completed;
    for (int i : r.entryIndexesAt(cell)) {
        // One letter on a crossing can complete two entries, and both are credited.
        // creditedEntries keeps an entry that was erased and filled again from paying its player
        // twice.
        if (creditedEntries.contains(i) || !entryFull(i, typed)) continue;
        creditedEntries.insert(i);
        creditCurrentPlayer(kEntryPoints);
        completed << i;
    }
    // Published before advanceFrom, which looks for blanks in typedLetters.
    typedLetters = typed;
    advanceFrom(cell);
    if (!completed.isEmpty()) {
        playGameHaptic(GameHaptic::correct);
        const QString root = r.entries.at(completed.first()).word;
        markTurnResult(true, kEntryPoints * int(completed.size()), root);
        // The question holds the after-letter step until it closes.
        if (offerMeaningQuestion(root)) return;
    }
    afterLetter(!completed.isEmpty());
}

void CrosswordGameController::refuseLetter() {
    playGameHaptic(GameHaptic::wrong);
    // The running count gives each refusal its own value, 0, then 1, so a second mistake during
    // the flash is still a change.
    wrongFlash = wrongCount;
    wrongCount += 1;
    feedbackTimer.startOnce(kWrongFlashMs, [this] { wrongFlash = std::nullopt; });
    // A wrong letter costs points and the turn in a duel alone; otherwise it just flashes.
    if (!isDuel()) return;
    creditCurrentPlayer(-kWrongLetterCost);
    markTurnResult(false, -kWrongLetterCost);
    passTurn();
}

// Looks for the next blank after the cell within the active entry, then for an earlier blank in
// it, then for the first blank in the grid. With cells 3, 4, 5, where 4 was just typed, 5 is
// filled and 3 is blank, the cursor goes to 3. A full grid clears the selection.
void CrosswordGameController::advanceFrom(int cell) {
    const CrosswordRound& r = *round.peek();
    const QList<std::optional<QString>>& typed = typedLetters.peek();
    auto blank = [&](int c) { return c >= typed.size() || !typed.at(c); };
    const QList<int> active = activeCells();
    const qsizetype at = active.indexOf(cell);
    if (at >= 0) {
        for (qsizetype i = at + 1; i < active.size(); ++i)
            if (blank(active.at(i))) {
                selectedCell = active.at(i);
                return;
            }
        for (int c : active)
            if (blank(c)) {
                selectedCell = c;
                return;
            }
    }
    for (int c : r.playableCells()) {
        if (!blank(c)) continue;
        const QList<int> through = r.entryIndexesAt(c);
        const std::optional<int> current = activeEntry.peek();
        if (!current || !through.contains(*current)) activeEntry = through.isEmpty() ? std::nullopt : std::optional<int>(through.first());
        selectedCell = c;
        return;
    }
    selectedCell = std::nullopt;
}

// The full grid is checked first, so the last letter ends the round without passing the turn.
// Before that, a letter that completes no entry keeps the turn.
void CrosswordGameController::afterLetter(bool completed) {
    if (!hasBlankCells()) {
        endRound(true);
        return;
    }
    if (completed) passTurn();
}

void CrosswordGameController::eraseLetter() {
    if (!acceptsInput() || !round.peek() || !selectedCell.peek()) return;
    const int cell = *selectedCell.peek();
    QList<std::optional<QString>> typed = typedLetters.peek();
    // A filled cell is cleared and the cursor stays; on a blank one the cursor steps back within
    // the active entry and clears that cell. creditedEntries is left as it is.
    if (cell < typed.size() && typed.at(cell)) {
        typed[cell] = std::nullopt;
        typedLetters = typed;
        playGameHaptic(GameHaptic::tap);
        return;
    }
    const QList<int> active = activeCells();
    const qsizetype at = active.indexOf(cell);
    // Covers the first cell and, through -1, a cell outside the active cells.
    if (at <= 0) return;
    const int previous = active.at(at - 1);
    selectedCell = previous;
    if (previous < typed.size() && typed.at(previous)) {
        typed[previous] = std::nullopt;
        typedLetters = typed;
    }
    playGameHaptic(GameHaptic::tap);
}

void CrosswordGameController::awardPoints(int points) {
    // Kept alongside the running points because applyEndBonuses rebuilds the total from solved
    // entries and bonusPoints; an award missing here would vanish at the end.
    bonusPoints += points;
    MultiTeamRound::awardPoints(points);
}

void CrosswordGameController::chargePoints(int points) {
    const int before = this->points.peek();
    MultiTeamRound::chargePoints(points);
    // Records the change that really took place: if a charge of 5 moved the points from 3 to 0,
    // bonusPoints would fall by 3, not 5.
    bonusPoints += this->points.peek() - before;
}

void CrosswordGameController::applyEndBonuses(bool reachedGoal) {
    if (reachedGoal) {
        playGameHaptic(GameHaptic::correct);
        // The clock bonus is worked out before bonusPoints grows, so it does not count itself.
        const int bonus = GameEconomy::clockBonus(secondsLeft.peek(), earnedSoFar());
        bonusPoints += bonus;
        creditEveryPlayer(bonus);
    }
    // The total is rebuilt, not added to, so solved entries count as the board stands at the end.
    points = kEntryPoints * int(solvedEntries().size()) + bonusPoints;
    endedSolved = reachedGoal;
}

GameRoundController::RecordFigures CrosswordGameController::recordFigures() const {
    int typed = 0;
    for (const std::optional<QString>& letter : typedLetters.peek())
        if (letter) ++typed;
    return {int(solvedEntries().size()), round.peek() ? int(round.peek()->entries.size()) : 0, typed};
}

void CrosswordGameController::appendReportKeys(RoundProperties& p, bool reachedGoal) const {
    p << qMakePair(QStringLiteral("entries_solved"), QVariant(int(solvedEntries().size())));
    p << qMakePair(QStringLiteral("entries_total"), QVariant(round.peek() ? int(round.peek()->entries.size()) : 0));
    p << qMakePair(QStringLiteral("solved"), QVariant(reachedGoal));
    appendMeaningKeys(p);
    p << qMakePair(QStringLiteral("difficulty"), QVariant(gameDifficultyName(difficulty.peek())));
    p << qMakePair(QStringLiteral("player_count"), QVariant(players.peek()));
}

// The first entry with this word gives the cells; an unknown root or no round gives an empty path.
QList<int> CrosswordGameController::solutionPathFor(const QString& root) const {
    if (!round.peek()) return {};
    for (const CrosswordEntry& e : round.peek()->entries)
        if (e.word == root) return e.cells(round.peek()->size);
    return {};
}

QStringList CrosswordGameController::dealAnswers() const {
    QStringList out;
    if (round.peek())
        for (const CrosswordEntry& e : round.peek()->entries) out << e.word;
    return out;
}

}  // namespace app
