/*
 * Runs one meaning question at a time beside a round: an offer, a single answer, a delay, then the
 * close that hands play back through onMeaningQuestionClosed(). The question and the choice
 * together are the state: no question means idle, a question alone waits for an answer, and both
 * mean that the close is pending. A right answer awards its points at once and starts a coroutine
 * that queues a revision event; the points do not wait for it.
 */
#include "app/presentation/games/shared/meaning_question_round.h"

#include "app/data/models/revision.model.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

namespace app {

namespace {

constexpr qint64 kRightGrade = 3;

// The root is taken by value because a coroutine can go on after the caller's string is gone.
// Without a registered pool the result is none, and emitRevision() then queues nothing.
QCoro::Task<std::optional<qint64>> poolServerId(QString root) {
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<RootPoolService>()) co_return std::nullopt;
    // The shared pointer keeps the pool alive while the lookup is awaited.
    std::shared_ptr<RootPoolService> pool = registry.findShared<RootPoolService>();
    auto lookup = pool->serverIdFor(root);
    const std::optional<qint64> id = co_await std::move(lookup);
    co_return id;
}

}  // namespace

MeaningQuestionRound::MeaningQuestionRound()
    : signedInProbe(authServiceIsLoggedIn),
      userIdProbe(authServiceUserId),
      serverIdLookup(poolServerId),
      timerContext_(std::make_unique<QObject>()) {}

// The pending close captures this, so it must be cancelled before the object goes.
MeaningQuestionRound::~MeaningQuestionRound() { disposeMeaningQuestion(); }

void MeaningQuestionRound::bindMeanings(QMap<QString, QString> meanings, QStringList roots) {
    meaningsByRoot = std::move(meanings);
    meaningRoots = std::move(roots);
}

// True means a new question has opened. On false nothing changes, and a question that is already
// open stays as it is.
bool MeaningQuestionRound::offerMeaningQuestion(const QString& root) {
    if (!meaningEnabled || root.isEmpty()) return false;
    if (isAskingMeaning()) return false;
    std::optional<MeaningQuestion> question = buildMeaningQuestion(meaningRoots, meaningsByRoot, meaningRandom_, root);
    if (!question) return false;
    cancelTimer();
    // Cleared before the question is set, so the new question does not appear with an old choice.
    meaningChoice = std::nullopt;
    meaningQuestion = std::move(question);
    meaningsAsked = meaningsAsked.peek() + 1;
    return true;
}

void MeaningQuestionRound::answerMeaningQuestion(int index) {
    const std::optional<MeaningQuestion>& question = meaningQuestion.peek();
    // An answered question stays open for 1100 ms; without the test on the choice a second tap in
    // that time would score again.
    if (!question || meaningChoice.peek()) return;
    const bool right = index == question->answerIndex;
    // Copied out, because question refers into meaningQuestion and would change with it.
    const QString root = question->root;
    meaningChoice = index;
    if (right) {
        playGameHaptic(GameHaptic::correct);
        meaningsRight = meaningsRight.peek() + 1;
        awardPoints(kRightAnswerPoints);
        trackRevisionEmit(emitRevision(root));
    } else {
        playGameHaptic(GameHaptic::wrong);
        chargeWrongAnswer();
    }
    cancelTimer();
    timer_ = platform::Clock::current().singleShot(kCloseDelayMs, timerContext_.get(), [this] {
        // The timer has fired, so its id is dropped and a later cancelTimer() finds nothing to
        // cancel.
        timer_.reset();
        if (!isAskingMeaning()) return;
        meaningChoice = std::nullopt;
        meaningQuestion = std::nullopt;
        // Called last, with the question already cleared, so the host can offer another one from
        // inside the call; offerMeaningQuestion() refuses while one is open.
        onMeaningQuestionClosed();
    });
}

void MeaningQuestionRound::cancelTimer() {
    if (timer_) platform::Clock::current().cancel(*timer_);
    timer_.reset();
}

// Closes without calling onMeaningQuestionClosed(). The counters stay, so a question dropped
// unanswered still counts as asked in the score line.
void MeaningQuestionRound::cancelMeaningQuestion() {
    cancelTimer();
    meaningChoice = std::nullopt;
    meaningQuestion = std::nullopt;
}

void MeaningQuestionRound::resetMeaningRound() {
    cancelMeaningQuestion();
    meaningsRight = 0;
    meaningsAsked = 0;
}

void MeaningQuestionRound::disposeMeaningQuestion() { cancelTimer(); }

std::optional<QString> MeaningQuestionRound::meaningScoreLine() const {
    if (meaningsAsked.peek() == 0) return std::nullopt;
    return QStringLiteral("أصبت ") + gameNumber(meaningsRight.peek()) + QStringLiteral(" من ") + gameNumber(meaningsAsked.peek()) +
           QStringLiteral(" من المعاني");
}

QCoro::Task<> MeaningQuestionRound::emitRevision(QString root) {
    // The probes are copied: the emit may outlive the question, the round and the controller.
    const auto signedIn = signedInProbe;
    const auto userOf = userIdProbe;
    const auto lookup = serverIdLookup;
    try {
        // Read before the await, so the event carries the time of the answer and not the time at
        // which the lookup ended.
        const QDateTime answeredAt = platform::Clock::current().now();
        auto& registry = platform::Registry::instance();
        if (!registry.isRegistered<RevisionOutboxService>() || !registry.isRegistered<RootPoolService>()) co_return;
        if (!signedIn || !signedIn()) co_return;
        const std::optional<qint64> user = userOf ? userOf() : std::nullopt;
        if (!user) co_return;
        auto looking = lookup(root);
        const std::optional<qint64> serverId = co_await std::move(looking);
        if (!serverId) co_return;
        // Both probes are set by now, since an empty one has already led to a return above.
        if (!signedIn() || userOf() != user) co_return;
        // Asked again because the registry can change while the lookup is awaited.
        if (!registry.isRegistered<RevisionOutboxService>()) co_return;
        std::shared_ptr<RevisionOutboxService> outbox = registry.findShared<RevisionOutboxService>();
        RevisionEvent event = RevisionEvent::now(RevisionEventKind::game, RevisionModality::game, *serverId, user,
                                                 {.at = answeredAt, .grade = kRightGrade});
        auto queuing = outbox->enqueue(std::move(event), false);
        co_await std::move(queuing);
    } catch (...) {
        // An emit that fails is dropped; the points stand.
    }
}

}  // namespace app
