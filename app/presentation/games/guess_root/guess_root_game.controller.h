#pragma once
// The guess-the-root party match: teams around one device take turns in which one player conveys
// each root of a swiped card deck to the team (explaining, acting or drawing) and judges it
// guessed or skipped. The controller holds the two set-up steps' settings, the decks (the
// learned one joins once the player's progress is known), the 3-2-1 countdown, the turn clock, the
// team scores recomputed from the match totals, and the end of the match: settle, record, report.
// It locks landscape during a match on a small display and releases it whenever play stops.

#include "app/presentation/games/engine/guess_root_engine.h"
#include "app/presentation/games/shared/game_random.h"
#include "app/presentation/games/shared/game_round.controller.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class GameScoresService;
class LearningService;
class RootPoolService;

enum class GuessRootPhase { loading, error, howToPlay, matchSettings, turnIntro, countdown, playing, roundEnd, results, review };

class GuessRootGameController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr const char* kGameId = "guess_root";
    static constexpr qint64 kTickMs = 1000;
    static constexpr int kCountdownFrom = 3;
    static constexpr int kTickFrom = 5;
    static constexpr int kLearnedDeckMinimum = 12;

    GuessRootGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                            QObject* parent = nullptr);
    ~GuessRootGameController() override;

    // The learning service and the sign-in probe the learned deck reads (the registry's and the
    // outbox's by default; tests give their own).
    std::function<std::shared_ptr<LearningService>()> learningLookup;
    std::function<bool()> signedInProbe;

    platform::Rx<GuessRootPhase> phase{GuessRootPhase::loading};
    platform::Rx<GuessRootSettings> settings;
    platform::Rx<int> turnIndex{0};
    platform::Rx<QList<GuessRootCard>> turnCards;
    platform::Rx<int> cardIndex{0};
    platform::Rx<int> secondsLeft{0};
    platform::Rx<int> countdownValue{0};
    platform::Rx<QList<int>> correctByTeam;
    platform::Rx<QList<int>> skippedByTeam;
    platform::Rx<QList<int>> teamScores;
    platform::Rx<QList<GuessRootPlay>> plays;
    platform::Rx<int> turnFirstPlay{0};
    platform::Rx<std::optional<bool>> lastVerdict;
    platform::Rx<int> verdictCount{0};
    platform::Rx<int> bestScore{0};
    // The best stored before the last match was recorded: what the results call the previous best.
    platform::Rx<int> previousBest{0};
    platform::Rx<bool> isNewBest{false};
    platform::Rx<bool> turnEndedByClock{false};
    // Raised whenever the catalogue changes (the learned deck arrived).
    platform::Rx<int> catalogueSerial{0};

    QList<GuessRootCard> matchDeck;
    QList<int> turnOrder;
    bool ending = false;
    bool landscapeLocked = false;
    int matchGeneration = 0;
    std::optional<QDateTime> matchStartedAt;

    void onInit() override;
    void onClose() override;

    // Set-up.
    void openMatchSettings();
    void backOneStep();
    void chooseMode(GuessRootMode mode);
    void chooseTeamCount(int count);
    void setTeamName(int index, const QString& name);
    void setTurnSystem(GuessRootTurnSystem system);
    void setRoundSeconds(int seconds);
    void nudgeRoundSeconds(int steps);
    void setRootsPerTurn(int roots);
    void setCyclesPerTeam(int cycles);
    void setShowMeaning(bool show);

    // The match.
    void startMatch();
    void playAgain() { startMatch(); }
    void beginTurn();
    void markCorrect() { verdict(true); }
    void skipRoot() { verdict(false); }
    void nextTurn();
    void openSetup();
    void openReview();
    void closeReview();

    // Queries.
    const GuessRootCatalogue& catalogue() const { return catalogue_; }
    bool hasEngine() const { return engine_ != nullptr; }
    int cardsPerTurn() const { return settings.peek().rootsPerTurnOfSystem(); }
    int turnCount() const { return int(turnOrder.size()); }
    int currentTeam() const;
    QString currentTeamName() const { return teamNameOf(currentTeam()); }
    GuessRootTeamColor currentTeamColor() const { return GuessRootSettings::colorAt(currentTeam()); }
    int currentTeamScore() const { return scoreOf(currentTeam()); }
    int nextTeam() const;
    bool isLastTurn() const { return turnIndex.peek() >= turnCount() - 1; }
    std::optional<GuessRootCard> currentCard() const;
    GuessRootMode currentMode() const;
    int rootsLeftInTurn() const;
    bool isTimedTurn() const { return settings.peek().turnClockSeconds() > 0; }
    QList<GuessRootPlay> turnPlays() const;
    int turnCorrect() const;
    int turnSkippedCount() const;
    int turnPoints() const { return GuessRootEngine::turnPoints(turnCorrect(), turnSkippedCount()); }
    int totalCorrect() const;
    int totalSkipped() const;
    int totalShown() const { return totalCorrect() + totalSkipped(); }
    int starsEarned() const;
    QString resultHeadline() const;
    QList<int> winningTeams() const { return GuessRootEngine::winners(teamScores.peek()); }
    QList<int> standings() const { return GuessRootEngine::standings(teamScores.peek()); }
    int matchScore() const { return GuessRootEngine::recordedScore(teamScores.peek()); }
    QString teamNameOf(int team) const { return settings.peek().teamNameAt(team); }
    int scoreOf(int team) const { return teamScores.peek().value(team, 0); }
    QString explanationFor(const QString& root) const;
    // The properties of the last match reported (tests read them).
    const RoundProperties& lastReport() const { return lastReport_; }

private:
    QCoro::Task<> start();
    void buildCatalogue();
    void ensurePlayableDeck();
    QCoro::Task<> loadLearnedDeck();
    void prepareTurn();
    void beginPlay();
    void countdownTick();
    void clockTick();
    void verdict(bool correct);
    void recordPlay(const GuessRootCard& card, bool correct);
    void endTurn(bool clockExpired = false);
    QCoro::Task<> endMatch();
    void cancelTimers();
    void restorePortrait();
    void editSettings(const std::function<void(GuessRootSettingsInit&)>& edit, bool haptic = true);

    std::shared_ptr<RootPoolService> pool_;
    std::shared_ptr<GameScoresService> scores_;
    GameRandom random_{QString::fromLatin1(kGameId)};
    GuessRootCatalogue catalogue_;
    std::unique_ptr<GuessRootEngine> engine_;
    ClockTimer clockTimer_{this};
    ClockTimer countdownTimer_{this};
    RoundProperties lastReport_;
};

}  // namespace app
