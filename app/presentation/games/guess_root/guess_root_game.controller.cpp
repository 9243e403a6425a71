/*
 * Runs a team party match from loading its decks to reporting its result. Loading ends in the
 * set-up or error phase, and a match then loops through turn intro, countdown, play and round end
 * until the last turn hands over to the end of the match. Each step checks the phase it expects,
 * so a late timer tick or a repeated key press does nothing. Plays, team tallies and scores are
 * written in one place, and the queries derive turn and match figures from them. Coroutines test
 * isClosed after waiting, before they touch the state again.
 */
#include "app/presentation/games/guess_root/guess_root_game.controller.h"

#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/game_scores.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/services/orientation.service.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace app {

namespace {

// "GuessRootTurnSystem.fullRound" → "fullRound".
QString valueName(const QString& text) { return text.mid(text.lastIndexOf(QLatin1Char('.')) + 1); }

int sum(const QList<int>& list) {
    int total = 0;
    for (int v : list) total += v;
    return total;
}

}  // namespace

// Loading starts from onInit rather than here, which leaves room to replace the two lookups
// between construction and start.
GuessRootGameController::GuessRootGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                                 QObject* parent)
    : platform::Controller(parent), pool_(std::move(pool)), scores_(std::move(scores)) {
    learningLookup = [] { return findGameService<LearningService>(); };
    signedInProbe = authServiceIsLoggedIn;
}

GuessRootGameController::~GuessRootGameController() = default;

void GuessRootGameController::onInit() { start(); }

// Stops both clocks and gives back the orientation. A coroutine still waiting at this point finds
// isClosed true when it resumes and leaves without changing anything.
void GuessRootGameController::onClose() {
    cancelTimers();
    restorePortrait();
}

// --- start and decks --------------------------------------------------------------------------

QCoro::Task<> GuessRootGameController::start() {
    // Keeps the controller alive while the coroutine is suspended, since its owner may let go of
    // it during a wait.
    auto alive = keepAlive();
    if (scores_) {
        const std::optional<GameScoreSummary> summary = scores_->summaryFor(QString::fromLatin1(kGameId));
        bestScore = summary ? int(summary->bestScore) : 0;
    }
    // Without a pool there are no roots to deal, so a missing one ends in the error phase just as
    // a failed load does.
    if (!pool_) {
        phase = GuessRootPhase::error;
        co_return;
    }
    QCoro::Task<bool> loading = pool_->ensureLoaded();
    const bool loaded = co_await std::move(loading);
    if (isClosed()) co_return;
    if (!loaded) {
        phase = GuessRootPhase::error;
        co_return;
    }
    QCoro::Task<QMap<QString, QString>> meanings = pool_->ensureMeaningsLoaded();
    // This wait yields no success flag to test. What decides whether play is possible is the
    // catalogue built next: an empty one leads to the error phase.
    co_await std::move(meanings);
    if (isClosed()) co_return;
    buildCatalogue();
    if (catalogue_.isEmpty()) {
        phase = GuessRootPhase::error;
        co_return;
    }
    // The engine exists only once a catalogue does, and startMatch returns early while it is null.
    engine_ = std::make_unique<GuessRootEngine>(catalogue_, random_);
    ensurePlayableDeck();
    phase = GuessRootPhase::howToPlay;
    // Not awaited, so the first set-up step shows at once and the learned deck joins whenever the
    // progress arrives.
    loadLearnedDeck();
}

// Gathers the meanings and three of the decks from the pool; the learned deck is added later by
// loadLearnedDeck. Roots with an empty meaning get no entry, so a lookup never finds a blank
// explanation.
void GuessRootGameController::buildCatalogue() {
    GuessRootCatalogue c;
    for (const QString& root : pool_->rootsWithMeaning()) {
        const QString meaning = pool_->meaningFor(root).value_or(QString());
        if (!meaning.isEmpty()) c.meanings.insert(root, meaning);
    }
    const QStringList& all = pool_->trilateralRoots();
    c.decks[GuessRootDeck::all] = all;
    c.decks[GuessRootDeck::frequent] = pool_->trilateralOccurringMoreThan(20);
    // The rare deck is what remains of all roots after taking out those above the cutoff of 3.
    // Roots above 3 but not above 20 are in neither the rare nor the frequent deck, only in the
    // full one. The set keeps the exclusion below from scanning a list for each root.
    const QStringList more = pool_->trilateralOccurringMoreThan(3);
    const QSet<QString> common(more.cbegin(), more.cend());
    QStringList rare;
    for (const QString& r : all)
        if (!common.contains(r)) rare << r;
    c.decks[GuessRootDeck::rare] = rare;
    catalogue_ = c;
}

// Keeps the chosen deck if the catalogue can serve it and otherwise moves to the first available
// one. The change is made without a haptic because the player did not tap anything. With no deck
// available the settings stay as they are.
void GuessRootGameController::ensurePlayableDeck() {
    if (catalogue_.supports(settings.peek().deck())) return;
    const QList<GuessRootDeck> available = catalogue_.availableDecks();
    if (available.isEmpty()) return;
    const GuessRootDeck deck = available.first();
    editSettings([deck](GuessRootSettingsInit& s) { s.deck = deck; }, false);
}

// Builds the learned deck from the player's progress, fetching that progress first if none is held
// and the player is signed in. Each early return leaves the catalogue and engine untouched, so the
// other decks go on working without it.
QCoro::Task<> GuessRootGameController::loadLearnedDeck() {
    auto alive = keepAlive();
    std::shared_ptr<LearningService> learning = learningLookup ? learningLookup() : nullptr;
    if (!learning) co_return;
    const std::optional<QList<ProgressLevel>>& held = learning->progress.peek();
    if ((!held || held->isEmpty()) && signedInProbe && signedInProbe()) {
        QCoro::Task<Result<QList<ProgressLevel>>> fetching = learning->fetchProgress();
        co_await std::move(fetching);
        if (isClosed()) co_return;
    }
    // Read again after the possible wait, because the fetch result itself is not looked at.
    // Whatever the service holds now is used, and if that is nothing the deck is left out.
    const std::optional<QList<ProgressLevel>> progress = learning->progress.peek();
    if (!progress || !pool_) co_return;
    const std::optional<QSet<QString>>& keys = pool_->keys();
    QStringList learned;
    for (const ProgressLevel& entry : *progress) {
        // The familiar level is a learned one: it counts as 4 on the ladder.
        if (effectiveLadderLevel(entry.level) < 1) continue;
        // Roots are folded and stripped of spaces before the length and duplicate checks, so a
        // root written as "ك ت ب" becomes the three letters "كتب" and is kept once however it was
        // spelled in the progress.
        QString root = normalizeArabicRoot(entry.root.value_or(QString()));
        root.remove(QRegularExpression(QStringLiteral("\\s")));
        if (root.size() != 3 || learned.contains(root)) continue;
        const QString key = RootPoolService::rootKey(root);
        // A learned root joins the deck only if the pool knows its key, so progress on a root
        // outside the pool is passed over.
        if (key.size() != 3 || !keys || !keys->contains(key)) continue;
        learned << root;
    }
    // Below 12 usable roots the deck is not offered at all: 11 leave the catalogue unchanged, 12
    // add the deck.
    if (learned.size() < kLearnedDeckMinimum) co_return;
    catalogue_.decks[GuessRootDeck::learned] = learned;
    // The engine is made anew from the extended catalogue. A match already under way is not
    // disturbed, as its cards were dealt into matchDeck and its turns into turnOrder.
    engine_ = std::make_unique<GuessRootEngine>(catalogue_, random_);
    ensurePlayableDeck();
    catalogueSerial = catalogueSerial.peek() + 1;
}

// --- set-up -----------------------------------------------------------------------------------

void GuessRootGameController::editSettings(const std::function<void(GuessRootSettingsInit&)>& edit, bool haptic) {
    // Every settings change passes through here and replaces the whole value in one assignment. No
    // range is checked at this point, so callers hand over the raw number.
    settings = settings.peek().copyWith(edit);
    if (haptic) playGameHaptic(GameHaptic::tap);
}

void GuessRootGameController::openMatchSettings() {
    // The phase check makes a second tap or Enter harmless once the step has moved on.
    if (phase.peek() != GuessRootPhase::howToPlay) return;
    playGameHaptic(GameHaptic::tap);
    phase = GuessRootPhase::matchSettings;
}

void GuessRootGameController::backOneStep() {
    if (phase.peek() != GuessRootPhase::matchSettings) return;
    playGameHaptic(GameHaptic::tap);
    phase = GuessRootPhase::howToPlay;
}

void GuessRootGameController::chooseMode(GuessRootMode mode) {
    editSettings([mode](GuessRootSettingsInit& s) { s.mode = mode; });
}

void GuessRootGameController::chooseTeamCount(int count) {
    editSettings([count](GuessRootSettingsInit& s) { s.teamCount = count; });
}

// Grows the list with empty names up to the index, so naming team 2 first gives a list of three
// with blanks at 0 and 1. It gives no haptic, since it runs for each edit of the text.
void GuessRootGameController::setTeamName(int index, const QString& name) {
    if (index < 0) return;
    editSettings(
        [index, name](GuessRootSettingsInit& s) {
            while (s.teamNames.size() <= index) s.teamNames << QString();
            s.teamNames[index] = name;
        },
        false);
}

void GuessRootGameController::setTurnSystem(GuessRootTurnSystem system) {
    editSettings([system](GuessRootSettingsInit& s) { s.turnSystem = system; });
}

void GuessRootGameController::setRoundSeconds(int seconds) {
    editSettings([seconds](GuessRootSettingsInit& s) { s.roundSeconds = seconds; });
}

// One step is ten seconds: from 60, a step of 1 asks for 70 and a step of -1 for 50.
void GuessRootGameController::nudgeRoundSeconds(int steps) { setRoundSeconds(settings.peek().roundSeconds() + 10 * steps); }

void GuessRootGameController::setRootsPerTurn(int roots) {
    editSettings([roots](GuessRootSettingsInit& s) { s.rootsPerTurn = roots; });
}

void GuessRootGameController::setCyclesPerTeam(int cycles) {
    editSettings([cycles](GuessRootSettingsInit& s) { s.cyclesPerTeam = cycles; });
}

void GuessRootGameController::setShowMeaning(bool show) {
    editSettings([show](GuessRootSettingsInit& s) { s.showMeaning = show; });
}

// --- the match --------------------------------------------------------------------------------

void GuessRootGameController::startMatch() {
    if (!engine_) return;
    random_.claimDeal();
    cancelTimers();
    ending = false;
    // Marks a new match. An endMatch still waiting on an earlier one compares its saved number
    // with this and drops its results instead of showing them over the new match.
    ++matchGeneration;
    const GuessRootSettings s = settings.peek();
    matchDeck = engine_->buildDeck(s);
    // An empty deck is caught before the turn plan and tallies are set up, so the match never
    // reaches a turn intro with nothing to deal.
    if (matchDeck.isEmpty()) {
        phase = GuessRootPhase::error;
        return;
    }
    turnOrder = GuessRootEngine::turnPlan(s);
    // One zero per team; the three lists must be equally long because recordPlay indexes them with
    // the same team number.
    const QList<int> zeros(s.teamCount(), 0);
    correctByTeam = zeros;
    skippedByTeam = zeros;
    teamScores = zeros;
    plays = QList<GuessRootPlay>{};
    turnIndex = 0;
    isNewBest = false;
    lastVerdict = std::nullopt;
    matchStartedAt = platform::Clock::current().now();
    // The flag records that this controller holds the lock. A replay therefore does not lock
    // twice, and restorePortrait acts only when there is a lock to give back.
    if (!landscapeLocked && platformUiRequests().screenShortestSide() < OrientationService::kLargeDisplayShortestSide) {
        landscapeLocked = true;
        OrientationService::lockLandscape();
    }
    prepareTurn();
}

// Deals the cards of the turn at turnIndex and resets what belongs to one turn. The index must be
// set before the call, and the phase changes last so that the intro finds the new cards in place.
void GuessRootGameController::prepareTurn() {
    cancelTimers();
    turnCards = GuessRootEngine::cardsForTurn(matchDeck, cardsPerTurn(), turnIndex.peek());
    cardIndex = 0;
    // Remembers where this turn's plays will begin in the match-wide list: after 7 plays it is 7,
    // and turnPlays returns everything from there on.
    turnFirstPlay = int(plays.peek().size());
    secondsLeft = settings.peek().turnClockSeconds();
    lastVerdict = std::nullopt;
    phase = GuessRootPhase::turnIntro;
}

void GuessRootGameController::beginTurn() {
    if (phase.peek() != GuessRootPhase::turnIntro) return;
    // A turn with no cards goes straight to its end, which is why endTurn also accepts the
    // turnIntro phase.
    if (turnCards.peek().isEmpty()) return endTurn(false);
    countdownValue = kCountdownFrom;
    phase = GuessRootPhase::countdown;
    playGameHaptic(GameHaptic::roundEnd);
    playGameSound(GameSound::tick);
    countdownTimer_.startRepeating(kTickMs, [this] { countdownTick(); });
}

// Shows 3, 2, 1 and 0 for a tick each: the first three ticks count down to 0, and the fourth finds
// 0, stops the timer and starts play.
void GuessRootGameController::countdownTick() {
    if (countdownValue.peek() > 0) {
        countdownValue = countdownValue.peek() - 1;
        playGameHaptic(GameHaptic::roundEnd);
        playGameSound(GameSound::tick);
        return;
    }
    countdownTimer_.cancel();
    beginPlay();
}

void GuessRootGameController::beginPlay() {
    if (phase.peek() != GuessRootPhase::countdown) return;
    playGameHaptic(GameHaptic::roundEnd);
    phase = GuessRootPhase::playing;
    // An untimed turn starts no clock and runs until its cards are used up.
    if (isTimedTurn()) clockTimer_.startRepeating(kTickMs, [this] { clockTick(); });
}

void GuessRootGameController::clockTick() {
    if (phase.peek() != GuessRootPhase::playing) return;
    // The tick that finds 1 left ends the turn instead of counting on, and it makes no tick sound.
    // The sound comes as the display reaches 5, 4, 3, 2 and 1.
    if (secondsLeft.peek() > 1) {
        secondsLeft = secondsLeft.peek() - 1;
        if (secondsLeft.peek() <= kTickFrom) playGameSound(GameSound::tick);
        return;
    }
    secondsLeft = 0;
    endTurn(true);
}

// Adds a play to the match history and brings the team's tallies and score up to date. Both a
// verdict and an expired clock come through here, so the three always agree. A team number outside
// the tallies still leaves a play but scores nothing.
void GuessRootGameController::recordPlay(const GuessRootCard& card, bool correct) {
    const int team = currentTeam();
    GuessRootPlay play;
    play.root = card.root;
    // Falls back to the pool's meaning when the card carries none, so the review can still explain
    // the root.
    play.explanation = card.meaning.isEmpty() ? explanationFor(card.root) : card.meaning;
    play.mode = card.mode;
    play.team = team;
    play.guessed = correct;
    plays = plays.peek() + QList<GuessRootPlay>{play};
    QList<int> right = correctByTeam.peek();
    QList<int> skipped = skippedByTeam.peek();
    if (team >= 0 && team < right.size() && team < skipped.size()) {
        (correct ? right : skipped)[team] += 1;
        correctByTeam = right;
        skippedByTeam = skipped;
        // Recomputed from the match totals: the floor at 0 holds for the total, not per turn.
        QList<int> scores = teamScores.peek();
        if (team < scores.size()) {
            scores[team] = GuessRootEngine::turnPoints(right.at(team), skipped.at(team));
            teamScores = scores;
        }
    }
}

void GuessRootGameController::verdict(bool correct) {
    if (phase.peek() != GuessRootPhase::playing) return;
    // With no card left there is nothing to judge, and the call leaves no trace.
    const std::optional<GuessRootCard> card = currentCard();
    if (!card) return;
    // Must come before cardIndex moves on, so that the play is booked for the card that was
    // judged.
    recordPlay(*card, correct);
    playGameHaptic(correct ? GameHaptic::correct : GameHaptic::wrong);
    playGameSound(correct ? GameSound::correct : GameSound::wrong);
    lastVerdict = correct;
    // Counts every verdict, so two correct answers in a row can be told apart although lastVerdict
    // holds the same value both times.
    verdictCount = verdictCount.peek() + 1;
    cardIndex = cardIndex.peek() + 1;
    // Judging the last card ends the turn at once: with 5 cards, the fifth verdict moves the index
    // to 5.
    if (cardIndex.peek() >= turnCards.peek().size()) endTurn(false);
}

// Closes the turn from play, or from the intro when no cards were dealt. The phase moves last, so
// the round-end view is built when an unfinished card has already been recorded and the score is
// final.
void GuessRootGameController::endTurn(bool clockExpired) {
    const GuessRootPhase p = phase.peek();
    if (p != GuessRootPhase::playing && p != GuessRootPhase::turnIntro) return;
    cancelTimers();
    turnEndedByClock = clockExpired;
    // The card on show when the time ran out counts as skipped.
    if (clockExpired)
        if (const std::optional<GuessRootCard> card = currentCard()) recordPlay(*card, false);
    playGameHaptic(GameHaptic::correct);
    phase = GuessRootPhase::roundEnd;
}

void GuessRootGameController::nextTurn() {
    if (phase.peek() != GuessRootPhase::roundEnd) return;
    // With 6 turns planned, the index runs from 0 to 5, and finding 5 here ends the match.
    if (turnIndex.peek() >= turnCount() - 1) {
        endMatch();
        return;
    }
    turnIndex = turnIndex.peek() + 1;
    prepareTurn();
}

// Settles the points, records the round, reports it and opens the results. The phase stays at
// roundEnd during the waits, so a second press of "next" can arrive here again; the ending flag
// turns it away and the match is recorded once.
QCoro::Task<> GuessRootGameController::endMatch() {
    if (ending) co_return;
    auto alive = keepAlive();
    ending = true;
    const int generation = matchGeneration;
    cancelTimers();
    const int score = matchScore();
    const QDateTime now = platform::Clock::current().now();
    // Taken before the waits, so time spent settling and recording does not count as play. The
    // floor at 0 covers a clock set back during the match.
    const qint64 durationMs = matchStartedAt ? std::max<qint64>(0, matchStartedAt->msecsTo(now)) : 0;
    // Taken before the record moves it: the results show it as the previous best.
    const int before = bestScore.peek();
    QCoro::Task<int> settling = settleRoundPoints(score);
    co_await std::move(settling);
    std::optional<GameScoresService::Recorded> recorded;
    if (scores_) {
        try {
            QCoro::Task<GameScoresService::Recorded> recording =
                scores_->recordRound(QString::fromLatin1(kGameId), durationMs, totalCorrect(), totalShown(), score, totalShown());
            recorded = co_await std::move(recording);
        } catch (...) {
            // A failed record: the previous best stays and there is no new best.
        }
    }
    // Checked after the last wait and before any state is written: a closed controller or a newer
    // match must not receive this match's results.
    if (isClosed() || generation != matchGeneration) co_return;
    restorePortrait();
    previousBest = before;
    isNewBest = recorded && recorded->newBest;
    if (recorded) bestScore = int(recorded->summary.bestScore);
    const GuessRootSettings s = settings.peek();
    const QList<int> winners = winningTeams();
    QStringList scoreTexts;
    for (int v : teamScores.peek()) scoreTexts << QString::number(v);
    RoundProperties p;
    p << qMakePair(QStringLiteral("game_id"), QVariant(QString::fromLatin1(kGameId)));
    p << qMakePair(QStringLiteral("score"), QVariant(score));
    // Whole seconds, cut off and not rounded: 125900 ms is reported as 125.
    p << qMakePair(QStringLiteral("duration_seconds"), QVariant(qint64(durationMs / 1000)));
    p << qMakePair(QStringLiteral("is_new_best"), QVariant(isNewBest.peek()));
    p << qMakePair(QStringLiteral("difficulty"), QVariant(QStringLiteral("party")));
    p << qMakePair(QStringLiteral("mode"), QVariant(guessRootModeName(s.mode())));
    p << qMakePair(QStringLiteral("turn_system"), QVariant(valueName(guessRootText(s.turnSystem()))));
    p << qMakePair(QStringLiteral("deck"), QVariant(valueName(guessRootText(s.deck()))));
    p << qMakePair(QStringLiteral("team_count"), QVariant(s.teamCount()));
    p << qMakePair(QStringLiteral("cycles_per_team"), QVariant(s.cyclesPerTeam()));
    p << qMakePair(QStringLiteral("turn_seconds"), QVariant(s.turnClockSeconds()));
    p << qMakePair(QStringLiteral("roots_per_turn"), QVariant(s.rootsPerTurnOfSystem()));
    p << qMakePair(QStringLiteral("show_meaning"), QVariant(s.showMeaning()));
    p << qMakePair(QStringLiteral("roots_shown"), QVariant(totalShown()));
    p << qMakePair(QStringLiteral("roots_correct"), QVariant(totalCorrect()));
    p << qMakePair(QStringLiteral("roots_skipped"), QVariant(totalSkipped()));
    // Names a team only for an outright win; a tie is reported as -1.
    p << qMakePair(QStringLiteral("winning_team"), QVariant(winners.size() == 1 ? winners.first() : -1));
    p << qMakePair(QStringLiteral("team_scores"), QVariant(scoreTexts.join(QLatin1Char(','))));
    lastReport_ = p;
    GameRoundController::sendReport(QString::fromLatin1(GameRoundController::kRoundCompletedEvent), p);
    // Set last, because the results view reads the previous best, the new-best flag and the scores
    // when it is built.
    phase = GuessRootPhase::results;
}

// Returns to the first step from any phase, with the settings kept. Leaving in the middle of a
// turn does not pass through endMatch, so this path records and reports nothing.
void GuessRootGameController::openSetup() {
    cancelTimers();
    ending = false;
    restorePortrait();
    phase = GuessRootPhase::howToPlay;
}

void GuessRootGameController::openReview() {
    if (phase.peek() == GuessRootPhase::results) phase = GuessRootPhase::review;
}

void GuessRootGameController::closeReview() {
    if (phase.peek() == GuessRootPhase::review) phase = GuessRootPhase::results;
}

void GuessRootGameController::cancelTimers() {
    clockTimer_.cancel();
    countdownTimer_.cancel();
}

void GuessRootGameController::restorePortrait() {
    if (!landscapeLocked) return;
    landscapeLocked = false;
    OrientationService::restoreAppDefault();
}

// --- queries ----------------------------------------------------------------------------------

int GuessRootGameController::currentTeam() const {
    const int i = turnIndex.peek();
    return i >= 0 && i < turnOrder.size() ? turnOrder.at(i) : 0;
}

// Gives -1 after the last turn, which the round-end view takes as "nobody is next".
int GuessRootGameController::nextTeam() const {
    const int i = turnIndex.peek() + 1;
    return i >= 0 && i < turnOrder.size() ? turnOrder.at(i) : -1;
}

std::optional<GuessRootCard> GuessRootGameController::currentCard() const {
    const QList<GuessRootCard>& cards = turnCards.peek();
    const int i = cardIndex.peek();
    if (i < 0 || i >= cards.size()) return std::nullopt;
    return cards.at(i);
}

// The card's own mode goes before the match setting, as the two can differ. During the countdown
// the index is 0, so this is the mode of the turn's first card.
GuessRootMode GuessRootGameController::currentMode() const {
    const std::optional<GuessRootCard> card = currentCard();
    return card ? card->mode : settings.peek().mode();
}

int GuessRootGameController::rootsLeftInTurn() const {
    const int n = int(turnCards.peek().size());
    return std::clamp(n - cardIndex.peek(), 0, n);
}

QList<GuessRootPlay> GuessRootGameController::turnPlays() const {
    const QList<GuessRootPlay>& all = plays.peek();
    // The min matters while startMatch has already emptied the plays but turnFirstPlay still holds
    // the last match's value: the result is then an empty list.
    const int from = std::min(turnFirstPlay.peek(), int(all.size()));
    return all.mid(from);
}

int GuessRootGameController::turnCorrect() const {
    const QList<GuessRootPlay> list = turnPlays();
    return int(std::count_if(list.cbegin(), list.cend(), [](const GuessRootPlay& p) { return p.guessed; }));
}

int GuessRootGameController::turnSkippedCount() const { return int(turnPlays().size()) - turnCorrect(); }

int GuessRootGameController::totalCorrect() const { return sum(correctByTeam.peek()); }
int GuessRootGameController::totalSkipped() const { return sum(skippedByTeam.peek()); }

// Rates the whole match by its share of guessed roots: 9 of 12 is 0.75 and earns three stars, 4 of
// 10 earns two, 1 of 10 earns one. No correct answer, or no root shown, gives none and avoids
// dividing by zero.
int GuessRootGameController::starsEarned() const {
    const int shown = totalShown();
    const int right = totalCorrect();
    if (shown < 1 || right < 1) return 0;
    const double ratio = double(right) / shown;
    if (ratio >= 0.75) return 3;
    if (ratio >= 0.4) return 2;
    return 1;
}

QString GuessRootGameController::resultHeadline() const {
    // A single team has nobody to beat, so the headline just says the match is over. With several
    // teams, a shared top place is announced as a draw.
    if (teamScores.peek().size() <= 1) return QStringLiteral("انتهت المباراة");
    const QList<int> winners = winningTeams();
    if (winners.size() > 1) return QStringLiteral("تعادل!");
    return QStringLiteral("فاز ") + teamNameOf(winners.value(0));
}

QString GuessRootGameController::explanationFor(const QString& root) const {
    return pool_ ? pool_->meaningFor(root).value_or(QString()) : QString();
}

}  // namespace app
