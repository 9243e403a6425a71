#pragma once
// One exam of one competition topic against the service: the attempt it opens, one question at a
// time, each answer sent and its verdict published for the screen to reveal, the summary with the
// mark against the pass mark, a running clock (the shared Countdown, with no limit), and a revision event per
// answer for a signed-in learner (the outbox is flushed when the exam ends). It never navigates.

#include "app/data/models/competition.model.h"
#include "app/data/models/competition_exam.model.h"
#include "app/presentation/shared/questions/countdown.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace platform {
class Clock;
}

namespace app {

class RootIndexService;

// Minutes (at least two digits, never capped), ":", seconds (two digits): 3725 gives "62:05".
QString formatExamTime(qint64 seconds);

class CompetitionExamController : public platform::Controller {
    Q_OBJECT
public:
    // The root index service is looked up in the registry here; nothing starts before onInit.
    explicit CompetitionExamController(qint64 topicId, platform::Clock* clock = nullptr, QObject* parent = nullptr);
    ~CompetitionExamController() override;

    platform::Rx<CompetitionExamPhase> phase{CompetitionExamPhase::loading};
    platform::Rx<std::optional<RootQuestion>> question;
    platform::Rx<QString> selectedChoice;
    platform::Rx<std::optional<ExamAnswerReveal>> reveal;
    platform::Rx<qint64> correctCount{0};
    platform::Rx<qint64> wrongCount{0};
    platform::Rx<qint64> answeredCount{0};
    platform::Rx<qint64> totalQuestions{0};
    platform::Rx<std::optional<qint64>> serverMark;
    platform::Rx<QString> errorMessage;
    // Counts up: an exam has no time limit.
    Countdown countdown;

    qint64 topicId() const { return topicId_; }
    qint64 attemptId() const { return attemptId_; }
    const std::optional<RootQuestion>& pendingQuestion() const { return pendingQuestion_; }
    bool finished() const { return finished_; }

    // The server's mark when it sent one; else correct of total to the nearest percent (halves up).
    qint64 finalMark() const;
    bool passed() const { return finalMark() >= kCompetitionPassMark; }
    QString formattedTime() const { return formatExamTime(countdown.elapsedSeconds.get()); }
    // 1-based, within 1..total once the total is known.
    qint64 questionNumber() const;

    void onInit() override;
    void onClose() override;

    // Sends that choice as the answer; only while a question is being asked.
    QCoro::Task<> tapChoice(QString choiceId);
    // The pending question, or the summary.
    void advanceQuestion();
    // Asks for the start again after an error.
    QCoro::Task<> retry();
    // A new run from zero.
    void restart();

private:
    QCoro::Task<> start();
    void endExam();

    qint64 topicId_;
    RootIndexService* service_;
    qint64 attemptId_ = 0;
    std::optional<RootQuestion> pendingQuestion_;
    bool finished_ = false;
    quint64 startSerial_ = 0;
    quint64 runSerial_ = 0;  // bumped by restart: an answer of the run before is dropped
};

}  // namespace app
