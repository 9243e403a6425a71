#pragma once
// One quiz on "/quizzes": questions fetched one at a time from the service, each answer
// submitted and counted, the quiz clock (the shared Countdown on the injectable clock, its limit
// the quiz's time limit), the end and its reason, the analytics events and, for a signed-in user, a
// revision event per answer, sent when the quiz ends.

#include "app/data/models/quiz_settings.h"
#include "app/data/models/root_question.model.h"
#include "app/presentation/shared/questions/countdown.h"
#include "platform/navigation/nav.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace platform {
class Clock;
}

namespace app {

class LearningService;
class RootQuestionsService;

inline constexpr const char kQuizzesRoute[] = "/quizzes";

enum class QuizPhase { loading, questioning, revealingResult, summary, empty, error };
enum class QuizEndReason { manual, reachedLimit, timeUp, exhausted };
enum class QuizEmptyKind { learnMoreRoots, noMoreQuestions };

// "manual", "reachedLimit", "timeUp", "exhausted"
QString quizEndReasonName(QuizEndReason reason);
// Minutes (at least two digits, never capped), ":", seconds: 75 → "01:15", 3725 → "62:05".
QString formatQuizTime(qint64 seconds);

struct QuizAnswerResult {
    bool isCorrect = false;
    QString correctChoice;  // empty: the reply named none
    bool operator==(const QuizAnswerResult&) const = default;
};

class QuizzesController : public platform::Controller {
    Q_OBJECT
public:
    // The arguments are the route's: settings when they are QuizSettings, the default otherwise.
    QuizzesController(std::shared_ptr<RootQuestionsService> questions, std::shared_ptr<LearningService> learning,
                      QVariant arguments = {}, platform::Clock* clock = nullptr, QObject* parent = nullptr);
    ~QuizzesController() override;

    QuizSettings settings;
    platform::Rx<QuizPhase> phase{QuizPhase::loading};
    platform::Rx<std::optional<RootQuestion>> question;
    platform::Rx<int> questionNumber{0};
    platform::Rx<QString> selectedChoiceId;
    platform::Rx<std::optional<QuizAnswerResult>> answerResult;
    platform::Rx<int> correctCount{0};
    platform::Rx<int> incorrectCount{0};
    // Counts down the time limit when there is one, else up.
    Countdown countdown;
    platform::Rx<QuizEmptyKind> emptyKind{QuizEmptyKind::learnMoreRoots};
    platform::Rx<QString> errorMessage;
    platform::Rx<QuizEndReason> endReason{QuizEndReason::manual};

    void onInit() override;
    void onClose() override;

    QCoro::Task<> tapChoice(QString choiceId);
    void advanceQuestion();
    QCoro::Task<> retryFetch();
    void requestEndSession();
    void restartSession();

    int totalAnswered() const { return correctCount.get() + incorrectCount.get(); }
    QString formattedTime() const { return formatQuizTime(countdown.elapsedSeconds.get()); }
    QString formattedRemaining() const { return formatQuizTime(countdown.remainingSeconds().value_or(0)); }
    const std::optional<RootQuestion>& pendingNextQuestion() const { return pending_; }

    // The registry's factory for the route.
    static std::shared_ptr<platform::Binding> binding();

private:
    QCoro::Task<> fetchFirst();
    QCoro::Task<> resolveEmptyKind();
    void endSession(QuizEndReason reason);

    std::shared_ptr<RootQuestionsService> questions_;
    std::shared_ptr<LearningService> learning_;
    QVariant arguments_;
    std::optional<RootQuestion> pending_;
    int fetchSerial_ = 0;
};

}  // namespace app
