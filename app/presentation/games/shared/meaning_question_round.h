#pragma once
// The meaning question after a found root, as a part of the game controller: one answer per
// question, 10 points or the wrong-answer charge, the close 1100 ms after the answer, and for a
// right answer a revision event queued for the user who answered (checked again once the root's
// server id is known, so that nothing is queued for a user who signed out or changed meanwhile).

#include "app/presentation/games/engine/meaning_question.h"
#include "app/presentation/games/shared/game_random.h"
#include "app/presentation/games/shared/round_points_tracking.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class MeaningQuestionRound : public virtual RoundPointsTracking {
public:
    static constexpr qint64 kCloseDelayMs = 1100;
    static constexpr int kRightAnswerPoints = 10;

    MeaningQuestionRound();
    ~MeaningQuestionRound() override;

    bool meaningEnabled = false;
    QMap<QString, QString> meaningsByRoot;
    QStringList meaningRoots;
    platform::Rx<std::optional<MeaningQuestion>> meaningQuestion;
    platform::Rx<std::optional<int>> meaningChoice;
    platform::Rx<int> meaningsRight{0};
    platform::Rx<int> meaningsAsked{0};

    // The session and the pool as the emit sees them; replaceable in tests.
    std::function<bool()> signedInProbe;
    std::function<std::optional<qint64>()> userIdProbe;
    std::function<QCoro::Task<std::optional<qint64>>(QString)> serverIdLookup;

    // Called once when an answered question closes; the host goes on with its play.
    virtual void onMeaningQuestionClosed() = 0;

    void bindMeanings(QMap<QString, QString> meanings, QStringList roots);
    bool offerMeaningQuestion(const QString& root);
    void answerMeaningQuestion(int index);
    void cancelMeaningQuestion();
    void resetMeaningRound();
    void disposeMeaningQuestion();
    bool isAskingMeaning() const { return meaningQuestion.peek().has_value(); }
    std::optional<QString> meaningScoreLine() const;

private:
    void cancelTimer();
    QCoro::Task<> emitRevision(QString root);

    GameRandom meaningRandom_{QStringLiteral("meaning_question")};
    std::unique_ptr<QObject> timerContext_;
    std::optional<quint64> timer_;
};

}  // namespace app
