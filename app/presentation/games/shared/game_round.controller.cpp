/*
 * Carries a round from loading to its recorded score, while hooks such as buildEngine, dealRound
 * and hasDeal supply the game's own part. start loads the roots, the meanings and the game's data,
 * then newRound clears the last round, deals and lets enterFirstPhase start the clock. The clock,
 * an early end or evened-out teams lead to endRound, which settles the points, records and reports
 * them and moves the phase to ended. Much of this is asynchronous, so isEnding keeps a round from
 * ending twice, and roundGeneration tells a late end that another deal has taken its place.
 */
#include "app/presentation/games/shared/game_round.controller.h"

#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "platform/time/clock.h"

#include <QDebug>

#include <algorithm>

namespace app {

namespace {

// One sink for all controllers, created on first use. It is returned by reference so that
// setReportSink can assign through it.
GameRoundController::ReportSink& reportSink() {
    static GameRoundController::ReportSink sink;
    return sink;
}

// A sink that is set takes the event instead of analytics, not in addition to it. With neither
// present the event is dropped.
void deliverReport(const QString& event, const RoundProperties& properties) {
    if (const auto& sink = reportSink()) return sink(event, properties);
    // In the order given, to the request body: a map would sort the keys.
    if (AnalyticsService* analytics = AnalyticsService::tryInstance()) analytics->capture(event, properties);
}

}  // namespace

// Cancelling first means a timer holds at most one booking, so starting it again replaces what was
// pending.
void ClockTimer::startOnce(qint64 ms, std::function<void()> fn) {
    cancel();
    fn_ = std::move(fn);
    ms_ = ms;
    repeating_ = false;
    schedule();
}

void ClockTimer::startRepeating(qint64 ms, std::function<void()> fn) {
    cancel();
    fn_ = std::move(fn);
    ms_ = ms;
    repeating_ = true;
    schedule();
}

// Repetition is a chain of single shots, each booking the next, rather than a repeating timer of
// the clock.
void ClockTimer::schedule() {
    id_ = platform::Clock::current().singleShot(ms_, context_, [this] {
        // This booking has been spent, so its id is dropped before schedule() stores the next one;
        // a later cancel then never refers to a shot that already fired.
        id_.reset();
        // The next tick is booked before this one runs, so that the body may cancel it.
        std::function<void()> fn = fn_;
        if (repeating_) schedule();
        // Runs the local copy because the body may start this timer again, which replaces fn_
        // while the call is still in progress.
        if (fn) fn();
    });
}

void ClockTimer::cancel() {
    if (id_) platform::Clock::current().cancel(*id_);
    id_.reset();
}

// The initialiser of gameId_ moves the id away, and members are initialised in the order they are
// declared, so the class has to declare random ahead of gameId_.
GameRoundController::GameRoundController(QString gameId, std::shared_ptr<RootPoolService> poolService,
                                         std::shared_ptr<GameScoresService> scoresService, MeaningHandBack handBack,
                                         QObject* parent)
    : platform::Controller(parent),
      random(gameId),
      pool(std::move(poolService)),
      scores(std::move(scoresService)),
      gameId_(std::move(gameId)),
      handBack_(handBack) {}

GameRoundController::~GameRoundController() = default;

void GameRoundController::setReportSink(ReportSink sink) { reportSink() = std::move(sink); }

void GameRoundController::sendReport(const QString& event, const RoundProperties& properties) { deliverReport(event, properties); }

void GameRoundController::configure(const GameSetupResult& setup) {
    // The returned task is not awaited; a QCoro task starts at once and carries on by itself.
    onEvenedOut = [this] { endRound(false); };
    difficulty_ = setup.difficulty;
    meaningEnabled = setup.askMeaning;
    // A setup asking for 6 players is played with 4, and one asking for 0 with 1.
    configurePlayers(std::clamp(setup.playerCount, 1, 4));
}

void GameRoundController::onInit() { start(); }

// Without a scores service the round can still be played, only bestScore is not loaded. Without a
// pool, or when the pool, the game's data or the engine fails, the phase becomes error and no
// round is dealt.
QCoro::Task<> GameRoundController::start() {
    auto alive = keepAlive();
    if (scores) {
        const std::optional<GameScoreSummary> summary = scores->summaryFor(gameId_);
        bestScore = summary ? int(summary->bestScore) : 0;
    }
    if (!pool) {
        phase = RoundPhase::error;
        co_return;
    }
    QCoro::Task<bool> loading = pool->ensureLoaded();
    const bool loaded = co_await std::move(loading);
    // The page may have closed during the wait. The same test follows each co_await here, so that
    // a closed controller changes no state and deals no round.
    if (isClosed()) co_return;
    if (!loaded) {
        phase = RoundPhase::error;
        co_return;
    }
    QCoro::Task<QMap<QString, QString>> meaningsLoading = pool->ensureMeaningsLoaded();
    QMap<QString, QString> meanings = co_await std::move(meaningsLoading);
    if (isClosed()) co_return;
    bindMeanings(std::move(meanings), pool->rootsWithMeaning());
    QCoro::Task<bool> own = loadGameData();
    const bool ownLoaded = co_await std::move(own);
    if (isClosed()) co_return;
    if (!ownLoaded || !buildEngine()) {
        phase = RoundPhase::error;
        co_return;
    }
    newRound();
}

void GameRoundController::cancelRoundTimers() {
    clockTimer.cancel();
    feedbackTimer.cancel();
}

void GameRoundController::newRound() {
    random.claimDeal();
    if (!hasEngine() || isClosed()) return;
    beforeNewDeal();
    // Timers stop before the state is reset, so a tick or verdict of the last round cannot act on
    // the new one.
    cancelRoundTimers();
    resetDeal();
    showingSolutions = false;
    selectedSolution = QString();
    selectedMeaning = QString();
    solutionPath = QList<int>{};
    resetMeaningRound();
    resetPlayers();
    resetRoundPoints();
    isNewBest = false;
    hintsUsed = 0;
    lastAward = 0;
    lastRoot = QString();
    lastMeaning = QString();
    hintMessage = QString();
    foundRoots.clear();
    isEnding = false;
    // An endRound still waiting for its record compares this number with the one it noted, and can
    // so tell that its round is over.
    ++roundGeneration;
    dealRound();
    dealSerial = dealSerial.peek() + 1;
    enterFirstPhase();
}

// Returns true when there is no deal, after moving to the error phase; the caller must then stop
// setting up the round.
bool GameRoundController::failWithoutDeal() {
    if (hasDeal()) return false;
    clockTimer.cancel();
    phase = RoundPhase::error;
    return true;
}

void GameRoundController::noteDealFailure(const QString& reason) {
    qWarning().noquote() << reason;
    // An empty reason is replaced, so that dealFailure is never left empty after a failure.
    dealFailure = reason.isEmpty() ? QStringLiteral("deal failed") : reason;
}

// clear runs whenever the time is up, but after runs only if the round is still being played and
// no meaning question is open. All verdicts share feedbackTimer, so a new one drops the pending
// one along with its clear and after.
void GameRoundController::holdVerdict(qint64 ms, std::function<void()> clear, std::function<void()> after) {
    feedbackTimer.startOnce(ms, [this, clear = std::move(clear), after = std::move(after)] {
        if (clear) clear();
        if (after && isPlaying() && !isEnding && !isAskingMeaning()) after();
    });
}

// A length of 0 or less means a round without a clock: secondsLeft stays 0 and no ticks are
// booked.
void GameRoundController::enterFirstPhase() {
    if (failWithoutDeal()) return;
    const int length = roundLengthSeconds();
    secondsLeft = std::max(0, length);
    startedAt = platform::Clock::current().now();
    phase = RoundPhase::playing;
    if (length > 0) startRoundClock();
}

void GameRoundController::startRoundClock() {
    clockTimer.startRepeating(kClockTickMs, [this] { onClockTick(); });
}

// A 60-second round counts down to 1 in 59 ticks, and the 60th sets 0 and asks whether the round
// may end. The warning is tested by equality, so it is felt once, on the tick that arrives at that
// second.
void GameRoundController::onClockTick() {
    if (!isPlaying() || isClosed()) return;
    if (secondsLeft.peek() > 1) {
        secondsLeft = secondsLeft.peek() - 1;
        if (secondsLeft.peek() == kWarningSecond) playGameHaptic(GameHaptic::warning);
        return;
    }
    secondsLeft = 0;
    // The clock keeps ticking at 0: each tick asks again until the teams have evened out.
    if (mayEndOnClock()) endRound(false);
}

void GameRoundController::applyEndBonuses(bool reachedGoal) {
    if (reachedGoal) awardRoundBonus(GameEconomy::clockBonus(secondsLeft.peek(), points.peek()));
}

void GameRoundController::playEndHaptic(bool) { playGameHaptic(GameHaptic::roundEnd); }

GameRoundController::RecordFigures GameRoundController::recordFigures() const {
    return {int(foundRoots.peek().size()), int(dealAnswers().size()), 0};
}

QCoro::Task<> GameRoundController::endRound(bool reachedGoalFlag) {
    // A round left with its page (the controller closed) is gone: a late end counts nothing.
    if (isEnding || !isPlaying() || isClosed()) co_return;
    auto alive = keepAlive();
    // Set before the first co_await, so that a second call arriving during the wait returns at the
    // top.
    isEnding = true;
    const int generation = roundGeneration;
    cancelRoundTimers();
    cancelMeaningQuestion();
    clearLiveFeedback();
    const bool reachedGoal = reachedGoalFlag || goalReached();
    applyEndBonuses(reachedGoal);
    // Taken after the bonuses have been awarded; the same figure is then settled and recorded.
    const int net = settledNet();
    playEndHaptic(reachedGoal);
    const QDateTime now = platform::Clock::current().now();
    // A clock set back during the round would give a negative length, so it is held at 0. A round
    // with no start time uses the game's fallback.
    const qint64 durationMs = startedAt ? std::max<qint64>(0, startedAt->msecsTo(now)) : fallbackDurationMs();
    QCoro::Task<int> settling = settleRoundPoints(net);
    co_await std::move(settling);
    std::optional<GameScoresService::Recorded> recorded;
    if (scores) {
        const RecordFigures figures = recordFigures();
        try {
            QCoro::Task<GameScoresService::Recorded> recording =
                scores->recordRound(gameId_, durationMs, figures.rootsFound, figures.rootsTotal, net, figures.moves);
            recorded = co_await std::move(recording);
        } catch (...) {
            // A failed record counts as none: no new best, the round still ends and is reported.
        }
    }
    // In a game that checks this, a new round dealt during the wait must not get the old round's
    // best flag, report or ended phase.
    if (checksGeneration() && roundGeneration != generation) co_return;
    if (endsOnlyWhileOpen() && isClosed()) co_return;
    isNewBest = recorded && recorded->newBest;
    if (recorded) bestScore = int(recorded->summary.bestScore);
    if (isNewBest.peek() && (!newBestNeedsOpen() || !isClosed())) playGameHaptic(GameHaptic::newBest);
    RoundProperties properties;
    properties << qMakePair(QStringLiteral("game_id"), QVariant(gameId_));
    properties << qMakePair(QStringLiteral("score"), QVariant(points.peek()));
    // Whole seconds, cut off and not rounded: 61999 ms is reported as 61.
    properties << qMakePair(QStringLiteral("duration_seconds"), QVariant(qint64(durationMs / 1000)));
    properties << qMakePair(QStringLiteral("is_new_best"), QVariant(isNewBest.peek()));
    appendReportKeys(properties, reachedGoal);
    sendRoundReport(properties);
    // Comes last, so that the best score, the new-best flag and the report are in place when the
    // phase turns to ended.
    phase = RoundPhase::ended;
}

void GameRoundController::sendRoundReport(const RoundProperties& properties) {
    lastReport_ = properties;
    deliverReport(QString::fromLatin1(kRoundCompletedEvent), properties);
}

QCoro::Task<> GameRoundController::endRoundEarly() {
    // A round already ending (its clock or goal came first) or left with its page keeps the
    // score it settled: a late confirmation adds no bonus and stops no clock.
    if (isEnding || isClosed() || !canEndRoundEarly()) co_return;
    auto alive = keepAlive();
    // The bonus depends on the seconds left, so it is awarded before they are set to 0. Should
    // endRound then find the goal reached, its clock bonus is worked out from 0 seconds and not
    // from the same time again.
    awardRoundBonus(GameEconomy::earlyEndBonus(secondsLeft.peek(), points.peek()));
    secondsLeft = 0;
    clockTimer.cancel();
    QCoro::Task<> ending = endRound(false);
    co_await std::move(ending);
}

void GameRoundController::takeHint() {
    if (isEnding || isAskingMeaning() || !isPlaying() || !hasDeal()) return;
    // The sentence is looked up before paying, so a player with nothing left to find is told so
    // and charged nothing.
    const std::optional<QString> sentence = hintSentence();
    if (!sentence) {
        hintMessage = nothingLeftMessage();
        return;
    }
    if (!payForNextHint()) return;
    hintBought();
    hintMessage = *sentence;
    playGameHaptic(GameHaptic::hint);
}

// hintsUsed doubles as the index of the next hint, so the first is priced at index 0. It rises
// only after a purchase, and a refused one leaves the next price unchanged.
bool GameRoundController::payForNextHint() {
    const int index = hintsUsed.peek();
    if (!buyHint(index)) {
        hintMessage = hintUnaffordableMessage(GameEconomy::hintCost(index));
        playGameHaptic(GameHaptic::select);
        return false;
    }
    hintsUsed = index + 1;
    return true;
}

// With closedHook the game goes on only if the round is still being played. Otherwise the stored
// continuation runs, and that test applies only where continuationGuarded asks for it.
void GameRoundController::onMeaningQuestionClosed() {
    if (handBack_ == MeaningHandBack::closedHook) {
        if (!isEnding && isPlaying()) afterMeaningQuestion();
        return;
    }
    if (continuationGuarded() && (isEnding || !isPlaying())) return;
    meaningContinuation();
}

void GameRoundController::openSolutions() {
    if (phase.peek() != RoundPhase::ended) return;
    showingSolutions = true;
    selectedSolution = QString();
    selectedMeaning = QString();
    solutionPath = QList<int>{};
}

void GameRoundController::closeSolutions() {
    showingSolutions = false;
    selectedSolution = QString();
    selectedMeaning = QString();
    solutionPath = QList<int>{};
}

void GameRoundController::selectSolution(const QString& root) {
    if (!hasDeal()) return;
    selectedSolution = root;
    selectedMeaning = meaningOf(root);
    solutionPath = solutionPathFor(root);
    playGameHaptic(GameHaptic::tap);
}

// Keeps the order of dealAnswers: with answers a, b, c, d and a and c found, the result is b, d.
QStringList GameRoundController::missedSolutions() const {
    QStringList out;
    if (!hasDeal()) return out;
    const QStringList& found = foundRoots.peek();
    for (const QString& root : dealAnswers())
        if (!found.contains(root)) out << root;
    return out;
}

// An empty string stands both for a root without a meaning and for a controller without a pool.
QString GameRoundController::meaningOf(const QString& root) const {
    if (!pool) return {};
    return pool->meaningFor(root).value_or(QString());
}

// The timer callbacks capture this controller, so none may stay booked once it closes.
void GameRoundController::onClose() {
    cancelRoundTimers();
    cancelGameTimers();
    disposeMeaningQuestion();
}

void GameRoundController::appendMeaningKeys(RoundProperties& p) const {
    p << qMakePair(QStringLiteral("meanings_correct"), QVariant(meaningsRight.peek()));
    p << qMakePair(QStringLiteral("meanings_asked"), QVariant(meaningsAsked.peek()));
}

void GameRoundController::appendGoalRoundKeys(RoundProperties& p, const GoalRoundReport& r) const {
    const int found = int(foundRoots.peek().size());
    p << qMakePair(r.foundKey, QVariant(found));
    p << qMakePair(QStringLiteral("roots_possible"), QVariant(r.possible));
    p << qMakePair(QStringLiteral("roots_goal"), QVariant(r.goal));
    // Judged from the count and not from how the round ended: 12 found against a goal of 10 is
    // reported as reached even when the clock ran out.
    p << qMakePair(QStringLiteral("reached_goal"), QVariant(found >= r.goal));
    p << qMakePair(QStringLiteral("bonus_found"), QVariant(r.bonus));
    p << qMakePair(QStringLiteral("hints_used"), QVariant(hintsUsed.peek()));
    if (r.withStreak) p << qMakePair(QStringLiteral("best_streak"), QVariant(bestStreak.peek()));
    appendMeaningKeys(p);
    p << qMakePair(QStringLiteral("difficulty"), QVariant(gameDifficultyName(r.difficulty)));
    p << qMakePair(QStringLiteral("players"), QVariant(players.peek()));
}

}  // namespace app
