#pragma once
// The anagram round: the tiles of one class of roots made of the same three letters. The player
// first guesses how many roots the letters hide (15 s; a right guess earns a bonus), then builds
// words by pressing every tile in order on a 100 s clock; a wrong word costs 3 points and 3 s.
// The round ends when the class is cleared or the clock runs out; a new deal may come during
// play, and the abandoned round's points are settled then.

#include "app/presentation/games/engine/anagram_engine.h"
#include "app/presentation/games/shared/topics_round.controller.h"

#include <memory>
#include <optional>

namespace app {

using AnagramPhase = RoundPhase;

class AnagramGameController : public TopicsRoundOf<AnagramEngine, AnagramRound, AnagramClass> {
    Q_OBJECT
public:
    static constexpr int kGuessSeconds = 15;
    static constexpr int kRoundSeconds = 100;
    static constexpr int kWrongWordSeconds = 3;
    static constexpr qint64 kVerdictMs = 260;
    static constexpr int kGuessBonus = 20;
    static constexpr int kClearingBonus = 20;
    static constexpr int kMinGuess = 3;
    static constexpr int kMaxGuess = 6;

    AnagramGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<RootTopicsService> topics,
                          std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<std::optional<int>> guess;
    platform::Rx<int> guessSecondsLeft{kGuessSeconds};
    platform::Rx<QList<int>> selection;
    platform::Rx<int> wrongAttempts{0};
    platform::Rx<std::optional<AnagramSubmitResult>> lastResult;
    platform::Rx<int> shakeTick{0};

    QStringList letters() const;
    int targetCount() const;
    bool guessWasRight() const;
    bool passedOwnGuess() const;
    bool isInteractive() const { return isPlaying(); }
    int starsEarned() const override;

    void submitGuess(int n);
    void onTileTap(int index);
    void clearSelection();

protected:
    QList<AnagramClass> materialFrom(const RootTopicsService& topics) const override {
        return AnagramEngine::playableClasses(topics.byType());
    }
    void beforeNewDeal() override;
    void resetDeal() override;
    void dealRound() override;
    void enterFirstPhase() override;
    void cancelGameTimers() override { guessTimer_.cancel(); }
    void clearLiveFeedback() override;
    bool goalReached() const override;
    void applyEndBonuses(bool reachedGoal) override;
    RecordFigures recordFigures() const override;
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    std::optional<QString> hintSentence() override;
    QString nothingLeftMessage() const override;
    void afterMeaningQuestion() override { afterSubmit(AnagramSubmitResult::accepted); }
    QList<int> solutionPathFor(const QString& root) const override;
    QStringList dealAnswers() const override;

private:
    void startGuessClock();
    void guessTimedOut();
    void beginPlay();
    void submit();
    void afterSubmit(AnagramSubmitResult verdict);

    ClockTimer guessTimer_{this};
};

}  // namespace app
