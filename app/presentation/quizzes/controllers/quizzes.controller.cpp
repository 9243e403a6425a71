/*
 * Runs a quiz from its first fetch to its summary, with phase as the state that decides what a
 * call may do. fetchFirst() gets the opening question; tapChoice() submits an answer, counts it
 * and keeps the question that came with the reply in pending_; advanceQuestion() then shows that
 * one or ends the quiz. The countdown and the learner can end it too, and endSession() lets only
 * the first end through. Replies can arrive after the state has moved on, so fetchFirst() and
 * tapChoice() check it again after waiting.
 */
#include "app/presentation/quizzes/controllers/quizzes.controller.h"

#include "app/data/models/learning_level_progression.model.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/data/services/root_questions.service.h"
#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/utils/clock_text.h"
#include "app/presentation/shared/questions/question_run.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

namespace app {

// endSession() sends this name with the completion event, so changing a string changes what the
// analytics receive.
QString quizEndReasonName(QuizEndReason reason) {
    switch (reason) {
    case QuizEndReason::manual: return QStringLiteral("manual");
    case QuizEndReason::reachedLimit: return QStringLiteral("reachedLimit");
    case QuizEndReason::timeUp: return QStringLiteral("timeUp");
    case QuizEndReason::exhausted: return QStringLiteral("exhausted");
    }
    // Reached only with a value outside the enum; the switch has no default, so a compiler can
    // warn when a new reason has no name.
    return {};
}

QString formatQuizTime(qint64 seconds) { return clockMmSs(seconds); }

QuizzesController::QuizzesController(std::shared_ptr<RootQuestionsService> questions,
                                     std::shared_ptr<LearningService> learning, QVariant arguments,
                                     platform::Clock* clock, QObject* parent)
    : platform::Controller(parent),
      countdown(clock, this),
      questions_(std::move(questions)),
      learning_(std::move(learning)),
      arguments_(std::move(arguments)) {}

QuizzesController::~QuizzesController() = default;

void QuizzesController::onInit() {
    // The type must be exactly QuizSettings: canConvert() alone would also accept a type that
    // merely converts to it. With no argument, or another type, settings keeps its defaults.
    if (arguments_.canConvert<QuizSettings>() && arguments_.metaType() == QMetaType::fromType<QuizSettings>())
        settings = arguments_.value<QuizSettings>();
    Track::quizStarted(settings.topicName, settings.questionLimit);
    if (settings.timeLimitSeconds) {
        // The limit ends a quiz only while a question is on screen: loading, empty and error wait.
        auto questionOnScreen = [this] {
            const QuizPhase p = phase.peek();
            return p == QuizPhase::questioning || p == QuizPhase::revealingResult;
        };
        countdown.setLimit(
            Countdown::Limit{*settings.timeLimitSeconds, [this] { endSession(QuizEndReason::timeUp); }, questionOnScreen});
    }
    // The clock is started before the first question is asked for, not when it arrives.
    countdown.start();
    fetchFirst();
}

void QuizzesController::onClose() { countdown.stop(); }

// --- questions -------------------------------------------------------------------------------

QCoro::Task<> QuizzesController::fetchFirst() {
    auto alive = keepAlive();
    // A newer fetch, from a retry or a restart, raises the serial. If fetch 1 is still waiting
    // when fetch 2 starts, reply 1 finds 1 != 2 below and is dropped.
    const int serial = ++fetchSerial_;
    phase = QuizPhase::loading;
    QCoro::Task<Result<RootQuestionNextResponse>> fetching = questions_->fetchNextQuestion(settings.topicId);
    const Result<RootQuestionNextResponse> result = co_await std::move(fetching);
    // The learner may have left, restarted or ended the quiz during the wait; going on would
    // overwrite the newer phase or the summary.
    if (isClosed() || serial != fetchSerial_ || phase.peek() == QuizPhase::summary) co_return;
    if (!result) {
        errorMessage = result.error().message();
        phase = QuizPhase::error;
        co_return;
    }
    if (!result->question) {
        QCoro::Task<> resolving = resolveEmptyKind();
        co_await std::move(resolving);
        // Finding the kind may have waited on the network as well, so the same three conditions
        // are tested a second time.
        if (isClosed() || serial != fetchSerial_ || phase.peek() == QuizPhase::summary) co_return;
        phase = QuizPhase::empty;
        co_return;
    }
    question = result->question;
    // After a retry the counter goes on from the answers given: it never restarts at 1 mid-quiz.
    questionNumber = totalAnswered() + 1;
    phase = QuizPhase::questioning;
}

// The counts stay as they are, so a retry after a failed answer continues the same quiz with a
// fresh question.
QCoro::Task<> QuizzesController::retryFetch() {
    QCoro::Task<> fetching = fetchFirst();
    co_await std::move(fetching);
}

QCoro::Task<> QuizzesController::resolveEmptyKind() {
    auto alive = keepAlive();
    // Progress already loaded is used as it is; only when there is none is it fetched, then read
    // again from the service instead of from the reply.
    std::optional<QList<ProgressLevel>> progress = learning_ ? learning_->progress.peek() : std::nullopt;
    if (!progress && learning_) {
        QCoro::Task<Result<QList<ProgressLevel>>> fetching = learning_->fetchProgress();
        co_await std::move(fetching);
        if (isClosed()) co_return;
        progress = learning_->progress.peek();
    }
    // Without a service or any progress the count is 0, the same as a learner with no roots.
    const qsizetype n = progress ? progress->size() : 0;
    // Every root of the data answered: nothing is left to learn, only to wait for new questions.
    emptyKind = n >= kQuranicRootCount ? QuizEmptyKind::noMoreQuestions : QuizEmptyKind::learnMoreRoots;
}

QCoro::Task<> QuizzesController::tapChoice(QString choiceId) {
    // The phase leaves questioning before the first wait below, so a second tap on the same
    // question returns here and cannot submit twice.
    if (!question.peek() || phase.peek() != QuizPhase::questioning) co_return;
    auto alive = keepAlive();
    // A copy, because the observable question may change while the reply is awaited and the
    // revision must name the question that was answered.
    const RootQuestion q = *question.peek();
    selectedChoiceId = choiceId;
    answerResult = std::nullopt;
    phase = QuizPhase::revealingResult;
    QCoro::Task<Result<RootQuestionAnswerResponse>> submitting = questions_->submitAnswer(q.id, choiceId, settings.topicId);
    const Result<RootQuestionAnswerResponse> result = co_await std::move(submitting);
    if (isClosed()) co_return;
    if (!result) {
        // A failed submission must not replace a summary already on screen with the error state.
        if (phase.peek() == QuizPhase::summary) co_return;
        errorMessage = result.error().message();
        phase = QuizPhase::error;
        co_return;
    }
    // A reply that comes after the quiz ended still counts; the next advance does nothing.
    if (result->isCorrect) correctCount = correctCount.peek() + 1;
    else incorrectCount = incorrectCount.peek() + 1;
    enqueueAnswerRevision(q, result->isCorrect);
    Track::quizAnswered(result->isCorrect, totalAnswered());
    pending_ = result->nextQuestion;
    // Set after the counts and pending_, so whoever reacts to the result can call
    // advanceQuestion() at once.
    answerResult = QuizAnswerResult{result->isCorrect, result->correctChoice.value_or(QString())};
}

void QuizzesController::advanceQuestion() {
    if (phase.peek() == QuizPhase::summary) return;
    std::optional<RootQuestion> next = std::move(pending_);
    // A moved-from optional still holds a value, so it is emptied explicitly; otherwise the old
    // question would look like a pending one.
    pending_.reset();
    answerResult = std::nullopt;
    selectedChoiceId = QString();
    // The limit first: a last allowed answer without a next question still reached the limit.
    if (settings.questionLimit && totalAnswered() >= *settings.questionLimit) return endSession(QuizEndReason::reachedLimit);
    // The reply to the last answer brought no further question.
    if (!next) return endSession(QuizEndReason::exhausted);
    question = next;
    questionNumber = questionNumber.peek() + 1;
    phase = QuizPhase::questioning;
}

// --- the end ---------------------------------------------------------------------------------

void QuizzesController::endSession(QuizEndReason reason) {
    if (phase.peek() == QuizPhase::summary) return;  // the first end wins
    endReason = reason;
    // The clock is finished before its time is read for the event below. The division drops the
    // fraction: 65900 ms is sent as 65 seconds.
    countdown.finish();
    Track::quizCompleted(correctCount.peek(), incorrectCount.peek(), int(countdown.elapsedMs() / 1000),
                         quizEndReasonName(reason));
    if (learning_) {
        platform::detach(learning_->fetchProgress());
    }
    if (auto* outbox = platform::tryFind<RevisionOutboxService>()) {
        platform::detach(outbox->flush());
    }
    // Set last, so the reason is already in place when the phase becomes summary. The two detached
    // calls above are not waited for.
    phase = QuizPhase::summary;
}

void QuizzesController::requestEndSession() { endSession(QuizEndReason::manual); }

// The counts are cleared before fetchFirst(), which numbers the question from them: 0 + 0 + 1
// gives 1. The fetch also raises the serial, so a first question still on its way from the earlier
// run is ignored.
void QuizzesController::restartSession() {
    countdown.reset();
    correctCount = 0;
    incorrectCount = 0;
    questionNumber = 0;
    question = std::nullopt;
    selectedChoiceId = QString();
    errorMessage = QString();
    answerResult = std::nullopt;
    pending_.reset();
    endReason = QuizEndReason::manual;
    countdown.start();
    fetchFirst();
}

std::shared_ptr<platform::Binding> QuizzesController::binding() {
    return platform::makeBinding([] {
        auto* nav = platform::Nav::tryInstance();
        // The route's argument is read when the binding runs and captured by value, because the
        // controller is made lazily and another route may be current by then.
        const QVariant arguments = nav ? nav->current().argument : QVariant();
        platform::Registry::instance().lazyPut<QuizzesController>([arguments] {
            auto& r = platform::Registry::instance();
            return std::make_shared<QuizzesController>(r.findShared<RootQuestionsService>(), r.findShared<LearningService>(),
                                                       arguments);
        });
    });
}

}  // namespace app
