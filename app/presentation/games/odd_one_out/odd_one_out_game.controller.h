#pragma once
// The odd-one-out round: a short series of boards of four to six roots, all but one sharing a
// relation that is not named. The player picks the intruder; the answer is judged at once and
// stays on the board with the relation until the player moves on. Hints first name the relation,
// then rule out members; each board is one team's turn.

#include "app/presentation/games/engine/odd_one_out_engine.h"
#include "app/presentation/games/shared/dealt_round.controller.h"

#include <QSet>

#include <memory>
#include <optional>

namespace app {

using OddPhase = RoundPhase;

class OddOneOutGameController : public DealtRoundOf<OddOneOutEngine, OddRound> {
    Q_OBJECT
public:
    static constexpr int kFamiliarLimit = 900;
    static constexpr const char* kAnsweredNotice = "انتقل إلى السؤال التالي أولًا";
    static constexpr const char* kNothingToRuleOut = "لم يبقَ ما يمكن استبعاده — القرار لك";
    static constexpr const char* kRuledOut = "استبعدنا جذرًا لا ينتمي إلى الحل";

    OddOneOutGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                            QObject* parent = nullptr);

    // One board of the game's boards per difficulty, read afresh every time.
    static OddOneOutConfig configFor(GameDifficulty d);
    OddOneOutConfig config() const { return configFor(difficultyChoice()); }
    // Arabic names of the suras, 1 to 114; empty outside.
    static QString suraName(int sura);

    platform::Rx<int> questionIndex{0};
    platform::Rx<int> chosenIndex{-1};
    platform::Rx<bool> answered{false};
    platform::Rx<QList<bool>> answerResults;
    platform::Rx<QList<int>> picks;
    platform::Rx<QSet<int>> eliminated;
    platform::Rx<int> hintStep{0};
    platform::Rx<int> reviewIndex{0};

    QList<OddQuestion> questions() const { return round.peek() ? round.peek()->questions : QList<OddQuestion>{}; }
    int questionCount() const { return int(questions().size()); }
    std::optional<OddQuestion> currentQuestion() const;
    bool isLastQuestion() const { return questionIndex.peek() >= questionCount() - 1; }
    int correctCount() const;
    std::optional<OddQuestion> boardQuestion() const;
    bool boardRevealed() const;
    QSet<int> boardEliminated() const;
    int boardChosenIndex() const;
    QStringList solvedIntruders() const;
    QStringList missedIntruders() const;
    int starsEarned() const override;

    void answer(int index);
    void inspect(int index);
    void next();
    // Hints of this game: the relation first, then members ruled out; never refused.
    void takeHint() override;
    void openSolutions() override;
    void selectSolution(const QString& root) override;
    QStringList missedSolutions() const override { return missedIntruders(); }
    // The names of the round's relations, each once, in order of first appearance.
    QStringList relationsPlayed() const;

protected:
    QCoro::Task<bool> loadGameData() override;
    bool buildEngine() override;
    void resetDeal() override;
    void dealRound() override;
    int roundLengthSeconds() const override { return config().durationSeconds; }
    bool goalReached() const override;
    void applyEndBonuses(bool completed) override;
    RecordFigures recordFigures() const override;
    void appendReportKeys(RoundProperties& properties, bool completed) const override;
    bool endsOnlyWhileOpen() const override { return true; }
    QString nothingLeftMessage() const override { return QString::fromUtf8(kNothingToRuleOut); }
    void meaningContinuation() override { advance(); }
    QStringList dealAnswers() const override;

private:
    bool showExplanation(int index);
    void advance();
    OddOneOutCatalogue catalogue() const;

};

}  // namespace app
