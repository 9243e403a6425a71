#pragma once
// The life every letter and board game round shares: start (the pool, its meanings, the game's own
// data, the engine), a new deal, the one-second round clock, the end of a round (bonuses, settle,
// record, report, the end sheet), the early end, hints, the meaning question hand-back, team turns,
// the solutions review and close. Each game fills in its deal, its rules and its report keys.
//
// Two guards keep the asynchronous end of a round honest: `isEnding` refuses a second end and the
// moves that test it; `roundGeneration`, compared after the settle and record waits, keeps a round
// that finished late from touching a round dealt meanwhile. Close only raises a flag: a pending
// step keeps the controller alive (keepAlive) and stops at its next closed test.

#include "app/presentation/games/engine/game_difficulty.h"
#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/shared/game_random.h"
#include "app/presentation/games/shared/meaning_question_round.h"
#include "app/presentation/games/shared/multi_team_round.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace app {

class GameScoresService;
class RootPoolService;
struct GameSetupResult;

// Every game's phases; a game uses the ones it needs (the anagram alone guesses first).
enum class RoundPhase { loading, guessing, playing, ended, error };

// How an answered meaning question hands the round back: to the controller's closed hook, which
// runs the game's after-move step (the first order of the round parts), or to the game's own
// continuation (the second order).
enum class MeaningHandBack { closedHook, continuation };

// The analytics properties of a finished round, in the order they are sent.
using RoundProperties = QList<QPair<QString, QVariant>>;

// A timer on the current Clock, one-shot or repeating, owned by a context object.
class ClockTimer {
public:
    explicit ClockTimer(QObject* context) : context_(context) {}
    ~ClockTimer() { cancel(); }
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;

    void startOnce(qint64 ms, std::function<void()> fn);
    void startRepeating(qint64 ms, std::function<void()> fn);
    void cancel();
    bool isActive() const { return id_.has_value(); }

private:
    void schedule();
    QObject* context_;
    std::optional<quint64> id_;
    std::function<void()> fn_;
    qint64 ms_ = 0;
    bool repeating_ = false;
};

class GameRoundController : public platform::Controller, public MeaningQuestionRound, public MultiTeamRound {
    Q_OBJECT
public:
    static constexpr qint64 kClockTickMs = 1000;
    static constexpr int kWarningSecond = 10;
    static constexpr const char* kRoundCompletedEvent = "game_round_completed";

    GameRoundController(QString gameId, std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                        MeaningHandBack handBack = MeaningHandBack::closedHook, QObject* parent = nullptr);
    ~GameRoundController() override;

    // Where finished rounds are reported: the analytics facade unless a test installed its own.
    using ReportSink = std::function<void(const QString& event, const RoundProperties& properties)>;
    static void setReportSink(ReportSink sink);  // empty restores the analytics facade
    // Sends a finished round to the sink, for a game that keeps no round controller.
    static void sendReport(const QString& event, const RoundProperties& properties);

    const QString& gameId() const { return gameId_; }

    // State shared by every game.
    platform::Rx<RoundPhase> phase{RoundPhase::loading};
    platform::Rx<int> points{0};
    platform::Rx<int> secondsLeft{0};
    platform::Rx<int> bestScore{0};
    platform::Rx<bool> isNewBest{false};
    platform::Rx<int> hintsUsed{0};
    platform::Rx<int> lastAward{0};
    platform::Rx<QString> lastRoot;
    platform::Rx<QString> lastMeaning;
    platform::Rx<QString> hintMessage;
    platform::RxList<QString> foundRoots;
    platform::Rx<bool> showingSolutions{false};
    platform::Rx<QString> selectedSolution;
    platform::Rx<QString> selectedMeaning;
    platform::Rx<QList<int>> solutionPath;
    bool isEnding = false;
    int roundGeneration = 0;
    std::optional<QDateTime> startedAt;
    // Bumped whenever a deal is stored, so that views that show the deal rebuild.
    platform::Rx<int> dealSerial{0};
    // Why the last deal yielded nothing (the engine's message), empty after a good deal.
    QString dealFailure;

    platform::Rx<int>& score() override { return points; }

    // Set-up: the end of team rounds, the meaning switch, the team count and the difficulty.
    virtual void configure(const GameSetupResult& setup);
    void onInit() override;
    void onClose() override;

    // Deals a fresh round (also the new-round controls of the screen and of the end sheet).
    void newRound();
    virtual bool canEndRoundEarly() const { return false; }
    QCoro::Task<> endRoundEarly();
    // Virtual for games whose hints and review follow their own rules.
    virtual void takeHint();

    virtual void openSolutions();
    void closeSolutions();
    virtual void selectSolution(const QString& root);
    QStringList bankedSolutions() const { return foundRoots.peek(); }
    virtual QStringList missedSolutions() const;

    virtual int starsEarned() const { return 0; }
    virtual bool hasDeal() const = 0;
    bool isPlaying() const { return phase.peek() == RoundPhase::playing; }
    // The round clock's full length in seconds (0: no clock), for the view's timer.
    int roundClockSeconds() const { return roundLengthSeconds(); }
    bool isUntimedRound() const { return roundLengthSeconds() < 1; }
    // The net a finished round settles: the score less the overdraft alone, the top balance in teams.
    int settledNet() const { return isDuel() ? winningBalance() : roundNet(); }
    // The properties of the last round reported (tests and the end sheet read them).
    const RoundProperties& lastReport() const { return lastReport_; }

    void onMeaningQuestionClosed() final;

protected:
    // The game's own loading after the pool and its meanings (topics, clue words); false: error.
    virtual QCoro::Task<bool> loadGameData() { co_return true; }
    // Builds the engine over the loaded data; false when nothing can be dealt (error).
    virtual bool buildEngine() = 0;
    virtual bool hasEngine() const = 0;
    // Before the reset of a new deal (the anagram settles an abandoned round here).
    virtual void beforeNewDeal() {}
    // Clears the game's deal state (selection, verdicts, counters, messages).
    virtual void resetDeal() {}
    // Asks the engine for the next deal and stores it.
    virtual void dealRound() = 0;
    // The round clock's length in seconds; 0 means no clock.
    virtual int roundLengthSeconds() const { return 0; }
    // Enters play (the anagram guesses first); by default: clock length, start time, playing.
    // Without a deal every game enters its error state instead.
    virtual void enterFirstPhase();
    // The error state when the deal yielded nothing; true when it was entered.
    bool failWithoutDeal();
    // Stores what `deal` returns in `round`, or none when the engine's material cannot yield a
    // deal (or the deal fails in any other way): the reason is kept in dealFailure and logged,
    // and the page shows its error state, never a crash.
    template <typename Round, typename Deal>
    void dealOrFail(platform::Rx<std::optional<Round>>& round, Deal&& deal) {
        try {
            round = std::optional<Round>(deal());
            dealFailure.clear();
        } catch (const GameStateError& e) {
            noteDealFailure(e.message());
            round = std::nullopt;
        } catch (const std::exception& e) {
            noteDealFailure(QString::fromUtf8(e.what()));
            round = std::nullopt;
        }
    }
    // Shows a move's verdict for ms, then runs `clear` and, while the round still plays with no
    // meaning question open, the step after the move (`after`, optional).
    void holdVerdict(qint64 ms, std::function<void()> clear, std::function<void()> after = {});
    // The game's timers besides the round clock and the feedback timer.
    virtual void cancelGameTimers() {}
    // The end step's clearing of selection and live feedback.
    virtual void clearLiveFeedback() {}
    // The game's own goal test when the goal flag is false.
    virtual bool goalReached() const { return false; }
    // The end bonuses; by default the clock bonus when the goal is reached.
    virtual void applyEndBonuses(bool reachedGoal);
    // The haptic of a finished round; by default the round-end pattern.
    virtual void playEndHaptic(bool reachedGoal);
    struct RecordFigures {
        int rootsFound = 0;
        int rootsTotal = 0;
        int moves = 0;
    };
    virtual RecordFigures recordFigures() const;
    // The game's keys after the four common ones, in its order.
    virtual void appendReportKeys(RoundProperties& properties, bool reachedGoal) const = 0;
    // The meaning questions' keys: how many were answered right, then how many were asked.
    void appendMeaningKeys(RoundProperties& properties) const;
    // The keys of a round dealt with a goal of roots (the word wheel, the root grid, the root
    // builder): the roots found under `foundKey`, how many the deal holds, the goal and whether
    // it was reached, the finds in bonus time, the hints, the best streak unless left out, the
    // meaning questions, the difficulty and the team count.
    struct GoalRoundReport {
        QString foundKey;
        int possible = 0;
        int goal = 0;
        int bonus = 0;
        bool withStreak = true;
        GameDifficulty difficulty = GameDifficulty::easy;
    };
    void appendGoalRoundKeys(RoundProperties& properties, const GoalRoundReport& report) const;
    // The word wheel deals nothing during its end step and so skips the generation test.
    virtual bool checksGeneration() const { return true; }
    // The games whose new-best haptic waits for an open controller.
    virtual bool newBestNeedsOpen() const { return true; }
    // The games whose page, closed during the end's waits, gets no new best, report or phase change.
    virtual bool endsOnlyWhileOpen() const { return false; }
    // The duration without a start time: by default the whole round clock.
    virtual qint64 fallbackDurationMs() const { return qint64(roundLengthSeconds()) * 1000; }

    // Hints: none when nothing is left to hint (the nothing-left text is shown, nothing charged).
    virtual std::optional<QString> hintSentence() = 0;
    virtual QString nothingLeftMessage() const = 0;
    // After a hint was paid for, before its sentence shows (the letter swap rules letters out).
    virtual void hintBought() {}
    // Pays for the next hint and counts it; when the score cannot cover it, says so and gives false.
    bool payForNextHint();

    // The after-move step a closed meaning question resumes (first order), and the continuation
    // of the second order with whether it needs the playing guard.
    virtual void afterMeaningQuestion() {}
    virtual void meaningContinuation() {}
    virtual bool continuationGuarded() const { return true; }

    // The solutions review: the board path of a root and the deal's answers in deal order.
    virtual QList<int> solutionPathFor(const QString& root) const = 0;
    virtual QStringList dealAnswers() const = 0;
    virtual QString meaningOf(const QString& root) const;

    // The round clock (every second while playing) and the feedback timer.
    void startRoundClock();
    virtual void onClockTick();
    ClockTimer clockTimer{this};
    ClockTimer feedbackTimer{this};

    QCoro::Task<> endRound(bool reachedGoal = false);
    // Sends "game_round_completed" with the properties (for games that end their rounds their own way).
    void sendRoundReport(const RoundProperties& properties);

    GameRandom random;
    std::shared_ptr<RootPoolService> pool;
    std::shared_ptr<GameScoresService> scores;
    GameDifficulty difficultyChoice() const { return difficulty_; }

private:
    QCoro::Task<> start();
    void cancelRoundTimers();
    void noteDealFailure(const QString& reason);

    QString gameId_;
    MeaningHandBack handBack_;
    GameDifficulty difficulty_ = GameDifficulty::easy;
    RoundProperties lastReport_;
};

}  // namespace app
