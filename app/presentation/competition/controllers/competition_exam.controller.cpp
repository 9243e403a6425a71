/*
 * Runs an exam attempt against the service and publishes its state through observable fields.
 * start opens the attempt and leads to questioning or error. tapChoice sends an answer, stores
 * what comes next in pendingQuestion_ and finished_, and sets reveal last; the run then waits
 * until the observer calls advanceQuestion, which shows the next question or the summary. Two
 * serials discard replies that arrive too late: startSerial_ for starts and runSerial_ for
 * answers.
 */
#include "app/presentation/competition/controllers/competition_exam.controller.h"

#include "app/data/services/revision_outbox.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/utils/clock_text.h"
#include "app/presentation/shared/questions/question_run.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

namespace app {

namespace {
const QString kNoQuestions = QStringLiteral("لا توجد أسئلة متاحة لهذا الاختبار حالياً");
const QString kNoService = QStringLiteral("حدث خطأ ما");
}  // namespace

QString formatExamTime(qint64 seconds) { return clockMmSs(seconds); }

CompetitionExamController::CompetitionExamController(qint64 topicId, platform::Clock* clock, QObject* parent)
    : platform::Controller(parent),
      countdown(clock, this),
      topicId_(topicId),
      service_(platform::tryFind<RootIndexService>()) {}

CompetitionExamController::~CompetitionExamController() = default;

// A mark from the server is returned unchanged. With a total of 0 the local mark is 0, which also
// avoids the division by zero.
qint64 CompetitionExamController::finalMark() const {
    if (const std::optional<qint64>& mark = serverMark.get()) return *mark;
    const qint64 total = totalQuestions.get();
    if (total == 0) return 0;
    // correct / total × 100 to the nearest integer, halves away from zero, in whole numbers.
    const qint64 scaled = correctCount.get() * 200;
    const qint64 twice = 2 * total;
    // Adding half the divisor before the whole-number division rounds to nearest: for 5 of 8,
    // (1000 + 8) / 16 = 63, from 62.5.
    const qint64 magnitude = (std::abs(scaled) + std::abs(total)) / std::abs(twice);
    return (scaled < 0) != (twice < 0) ? -magnitude : magnitude;
}

qint64 CompetitionExamController::questionNumber() const {
    const qint64 next = answeredCount.get() + 1;
    const qint64 total = totalQuestions.get();
    // std::clamp needs an upper bound not below the lower one, so an unknown total returns early.
    // After the last of 10 answers next is 11 and is clamped to 10.
    if (total < 1) return next;
    return std::clamp<qint64>(next, 1, total);
}

void CompetitionExamController::onInit() {
    // The clock starts before the service replies, so loading counts towards the time.
    countdown.start();
    platform::detach(start());
}

void CompetitionExamController::onClose() { countdown.stop(); }

// --- the run ---------------------------------------------------------------------------------

QCoro::Task<> CompetitionExamController::start() {
    // Held to the end of the coroutine, because members are used after the wait.
    auto alive = keepAlive();
    const quint64 serial = ++startSerial_;
    phase = CompetitionExamPhase::loading;
    if (!service_) {
        errorMessage = kNoService;
        phase = CompetitionExamPhase::error;
        co_return;
    }
    RootIndexService* service = service_;
    const qint64 topic = topicId_;
    auto call = [service, topic] { return service->startCompetitionExam(topic); };
    QCoro::Task<Result<CompetitionExamStart>> starting = safeCall(call);
    const Result<CompetitionExamStart> result = co_await std::move(starting);
    if (serial != startSerial_) co_return;  // a newer start (restart) owns the run
    if (!result) {
        errorMessage = result.error().message();
        phase = CompetitionExamPhase::error;
        co_return;
    }
    // A retry that the service answers with another attempt starts the counts again, so that a
    // local mark never mixes the answers of two attempts.
    if (attemptId_ != 0 && result->attemptId != attemptId_) {
        correctCount = 0;
        wrongCount = 0;
    }
    attemptId_ = result->attemptId;
    totalQuestions = result->totalQuestions;
    answeredCount = result->answeredCount;
    if (!result->question) {
        errorMessage = result->message.value_or(kNoQuestions);
        phase = CompetitionExamPhase::error;
        co_return;
    }
    // Set before the phase, so that a view built on the phase change already finds its question.
    question = result->question;
    phase = CompetitionExamPhase::questioning;
}

QCoro::Task<> CompetitionExamController::retry() {
    QCoro::Task<> starting = start();
    co_await std::move(starting);
}

QCoro::Task<> CompetitionExamController::tapChoice(QString choiceId) {
    // The phase changes below before the first wait, so a second tap on the same question ends
    // here.
    if (!question.peek() || phase.peek() != CompetitionExamPhase::questioning) co_return;
    auto alive = keepAlive();
    // A copy, since restart may empty question while the answer is on its way.
    const RootQuestion q = *question.peek();
    const quint64 run = runSerial_;
    selectedChoice = choiceId;
    phase = CompetitionExamPhase::revealingResult;
    reveal = std::nullopt;
    if (!service_) co_return;
    RootIndexService* service = service_;
    const qint64 attempt = attemptId_, topic = topicId_;
    auto call = [service, attempt, id = q.id, choiceId, topic] {
        return service->submitCompetitionAnswer(attempt, id, choiceId, topic);
    };
    QCoro::Task<Result<CompetitionExamAnswer>> sending = safeCall(call);
    const Result<CompetitionExamAnswer> result = co_await std::move(sending);
    // After a restart the counts belong to another run, so this late reply must not touch them.
    if (run != runSerial_) co_return;
    if (!result) {
        errorMessage = result.error().message();
        phase = CompetitionExamPhase::error;
        co_return;
    }
    const CompetitionExamAnswer& a = *result;
    if (a.isCorrect) correctCount = correctCount.peek() + 1;
    else wrongCount = wrongCount.peek() + 1;
    enqueueAnswerRevision(q, a.isCorrect);
    answeredCount = a.answeredCount;
    // A total of 0 or less is taken as not sent and keeps the known one.
    if (a.totalQuestions > 0) totalQuestions = a.totalQuestions;
    if (a.mark) serverMark = a.mark;
    pendingQuestion_ = a.nextQuestion;
    // With 10 of 10 answered the run is finished even if another question came along; without a
    // total, only the missing next question ends it.
    finished_ = !a.nextQuestion || (a.totalQuestions >= 1 && a.answeredCount >= a.totalQuestions);
    if (finished_)
        if (auto* outbox = platform::tryFind<RevisionOutboxService>()) {
            platform::detach(outbox->flush());
        }
    // Last: the screen starts its pause when the verdict changes.
    reveal = ExamAnswerReveal{a.isCorrect, a.correctChoice.value_or(QString())};
}

void CompetitionExamController::advanceQuestion() {
    std::optional<RootQuestion> next = std::move(pendingQuestion_);
    const bool wasFinished = finished_;
    reveal = std::nullopt;
    selectedChoice = QString();
    // Moving out of an optional leaves it engaged, so it has to be emptied explicitly.
    pendingQuestion_.reset();
    finished_ = false;
    if (wasFinished || !next) return endExam();
    question = std::move(next);
    phase = CompetitionExamPhase::questioning;
}

void CompetitionExamController::endExam() {
    // Stopped before the phase changes, so that the summary is built with the final time.
    countdown.stop();
    phase = CompetitionExamPhase::summary;
}

void CompetitionExamController::restart() {
    countdown.reset();
    // Drops an answer still on its way; a start still on its way is dropped by the serial that
    // start raises itself.
    ++runSerial_;
    correctCount = 0;
    wrongCount = 0;
    answeredCount = 0;
    question = std::nullopt;
    selectedChoice = QString();
    reveal = std::nullopt;
    serverMark = std::nullopt;
    errorMessage = QString();
    // With 0 here, start does not treat the new attempt as a change of attempt.
    attemptId_ = 0;
    pendingQuestion_.reset();
    finished_ = false;
    countdown.start();
    platform::detach(start());
}

}  // namespace app
