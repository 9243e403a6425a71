/*
 * Starts plan sessions, feeds them further batches and opens the screens around them. A first
 * start and a next round both go through fetchBatch, which tells the learner about an error or an
 * empty batch, so its callers just stop on nullopt; the goal sync asks the service directly and
 * stays silent in both cases. A batch reaches the journey either as arguments of a newly pushed
 * route or, when one is already open, as chunks given to its JourneyHandle. Waits can outlast a
 * screen or a service, so startPlanSession looks both up again after them, and the other session
 * flows recheck the journey.
 */
#include "app/presentation/learning_path/learning_path.open.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/services/coach.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/revision/revision.open.h"
#include "app/presentation/shared/journey/daily_goal.sheet.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/async/detach.h"

#include <optional>

namespace app {

namespace {

const QString kJourneyRoute = QStringLiteral("/learning-journey");
const QString kPathRoute = QStringLiteral("/learning-path");
const QString kQuickLearningRoute = QStringLiteral("/quick-learning");
const QString kBuilderRoute = QStringLiteral("/learning-path/builder");

// Gives the chunk shape a running journey is restarted with, one root per chunk, matching the
// "chunks" argument that planJourneyArguments builds for a new one.
QList<QStringList> oneRootPerChunk(const QStringList& roots) {
    QList<QStringList> chunks;
    chunks.reserve(roots.size());
    for (const QString& r : roots) chunks.append(QStringList{r});
    return chunks;
}

void openPath() {
    auto* nav = platform::Nav::tryInstance();
    // Already there (a start from the path itself): the path stays as it is.
    if (!nav || nav->currentPage().name == kPathRoute) return;
    platform::detach(nav->push(kPathRoute));
}

// Returns a batch with at least one root, or nullopt when the service is absent, the request
// failed or no roots are left. In the last case it also opens the path, so callers must not
// navigate on nullopt.
QCoro::Task<std::optional<NextRootsBatch>> fetchBatch(int take) {
    auto* paths = platform::tryFind<LearningPathService>();
    if (!paths) co_return std::nullopt;
    // Kept in a local so that the callable lives in the coroutine's frame for as long as the
    // loading task is awaited.
    std::function<QCoro::Task<Result<NextRootsBatch>>()> work = [paths, take] { return paths->fetchNextRoots(take); };
    QCoro::Task<Result<NextRootsBatch>> loading = GetSnackbars::loading<Result<NextRootsBatch>>(work);
    const Result<NextRootsBatch> batch = co_await std::move(loading);
    if (!batch) {
        GetSnackbars::shortSnackbar(batch.error().userMessage());
        co_return std::nullopt;
    }
    if (batch->roots.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("أتممت كل جذور رحلتك — ما شاء الله"));
        openPath();
        co_return std::nullopt;
    }
    std::optional<NextRootsBatch> out = *batch;
    co_return out;
}

QCoro::Task<> offerFamiliarVocabularyOnce() {
    CoachService coach = CoachService::app();
    auto* nav = platform::Nav::tryInstance();
    if (!coach.isOpen() || !nav) co_return;
    if (coach.seen(CoachSettings::familiarVocabularySeen)) co_return;
    // Stored first: leaving the screen in any way still counts as seen.
    coach.markSeen(CoachSettings::familiarVocabularySeen);
    QCoro::Task<QVariant> shown = nav->push(kQuickLearningRoute);
    co_await std::move(shown);
}

}  // namespace

// With a goal of 10, 4 learned roots give a take of 6. Having learned 0, 10 or 12 gives 10 again,
// so a finished goal starts a full new round and the result is not zero for a positive goal.
int planSessionTake(int goal, int learnedToday) {
    if (learnedToday > 0 && learnedToday < goal) return goal - learnedToday;
    return goal;
}

QVariantMap planJourneyArguments(const QStringList& roots) {
    QVariantList chunks;
    chunks.reserve(roots.size());
    // The inner list is wrapped in a QVariant because appending a bare QVariantList would splice
    // its elements in. Roots a and b must give [[a], [b]], not [a, b].
    for (const QString& r : roots) chunks.append(QVariant(QVariantList{r}));
    return {{QStringLiteral("title"), QStringLiteral("مهمة اليوم")},
            {QStringLiteral("chunks"), chunks},
            {QStringLiteral("type"), QStringLiteral("single")},
            {QStringLiteral("rootsScope"), QStringLiteral("all")},
            {QStringLiteral("planSession"), true}};
}

QCoro::Task<> openPlanLearning() {
    auto* auth = platform::tryFind<AuthService>();
    auto* paths = platform::tryFind<LearningPathService>();
    if (!auth || !auth->isLoggedIn.peek() || !paths) {
        openPath();
        co_return;
    }
    // The plans are requested just when the state holds none yet. The loading result is not
    // examined: the check below reads activePlan from the state, so a load that leaves it empty
    // leads to the offer and the path.
    if (!paths->state(LearningPathPurpose::learn).myPlans.peek()) {
        std::function<QCoro::Task<Result<std::optional<LearningPlan>>>()> work = [paths] {
            return paths->loadMyPlans(LearningPathPurpose::learn);
        };
        QCoro::Task<Result<std::optional<LearningPlan>>> loading =
            GetSnackbars::loading<Result<std::optional<LearningPlan>>>(work);
        co_await std::move(loading);
    }
    if (paths->state(LearningPathPurpose::learn).activePlan.peek()) {
        // Passes false, so the goal sheet appears here just when no goal has been stored.
        QCoro::Task<> session = startPlanSession(false);
        co_await std::move(session);
        co_return;
    }
    QCoro::Task<> offer = offerFamiliarVocabularyOnce();
    co_await std::move(offer);
    openPath();
}

QCoro::Task<> startPlanSession(bool askGoal) {
    auto* paths = platform::tryFind<LearningPathService>();
    auto* nav = platform::Nav::tryInstance();
    if (!paths || !nav) co_return;
    const std::optional<int> stored = paths->dailyGoal();
    int goal = stored.value_or(LearningPathService::kDefaultDailyGoal);
    if (askGoal || !stored) {
        QCoro::Task<std::optional<int>> asking = showDailyGoalSheet(stored);
        const std::optional<int> chosen = co_await std::move(asking);
        // Closing the sheet without a choice ends the start before anything is stored or fetched.
        if (!chosen) co_return;
        if (auto* again = platform::tryFind<LearningPathService>()) again->setDailyGoal(*chosen);
        goal = *chosen;
    }
    auto* learning = platform::tryFind<LearningService>();
    // Without a learning service today's count is taken as 0, which requests the whole goal.
    const int take = planSessionTake(goal, learning ? learning->todayLearnedRootsCount() : 0);
    QCoro::Task<std::optional<NextRootsBatch>> fetching = fetchBatch(take);
    const std::optional<NextRootsBatch> batch = co_await std::move(fetching);
    nav = platform::Nav::tryInstance();
    if (!batch || !nav) co_return;
    // Runs before the push, so that a journey left off its route is dealt with before the new one
    // is made.
    dropJourneyOffItsRoute();
    QCoro::Task<QVariant> journey = nav->push(kJourneyRoute, planJourneyArguments(batch->roots));
    co_await std::move(journey);
    if (auto* after = platform::tryFind<LearningService>()) {
        QCoro::Task<Result<QList<ProgressLevel>>> refresh = after->fetchProgress();
        co_await std::move(refresh);
    }
}

QCoro::Task<> startPurposeSession(LearningPathPurpose purpose, bool askGoal) {
    if (purpose == LearningPathPurpose::review) {
        QCoro::Task<> starting = startRevisionSession(askGoal);
        co_await std::move(starting);
    } else {
        QCoro::Task<> starting = startPlanSession(askGoal);
        co_await std::move(starting);
    }
}

// Uses the whole goal and leaves out today's count, unlike startPlanSession: the learner has just
// finished a session and asks for another full round.
QCoro::Task<> replacePlanSessionWithNextBatch() {
    auto* paths = platform::tryFind<LearningPathService>();
    if (!paths) co_return;
    // The journey that asked: when it has closed by the answer, nothing opens in its place.
    const JourneyHandle asking = JourneyHandle::made();
    const int take = paths->dailyGoal().value_or(LearningPathService::kDefaultDailyGoal);
    QCoro::Task<std::optional<NextRootsBatch>> fetching = fetchBatch(take);
    const std::optional<NextRootsBatch> batch = co_await std::move(fetching);
    if (!batch) co_return;
    if (asking.isSet()) {
        if (asking.isGone()) co_return;
        // A restart asked meanwhile is superseded by this one: the journey keeps the newest load.
        QCoro::Task<> restart = asking.restartWithChunks(oneRootPerChunk(batch->roots));
        co_await std::move(restart);
        co_return;
    }
    // No journey was there when the request began. If one has appeared during the fetch, it is
    // kept and the batch is dropped.
    if (JourneyHandle::made().isSet()) co_return;
    if (auto* nav = platform::Nav::tryInstance()) platform::detach(nav->push(kJourneyRoute, planJourneyArguments(batch->roots)));
}

QCoro::Task<> syncActiveSessionWithGoal() {
    auto* paths = platform::tryFind<LearningPathService>();
    if (!paths) co_return;
    const JourneyHandle journey = JourneyHandle::registered();
    if (!journey.isSet() || !journey.isPlanSession() || journey.isEnded()) co_return;
    const std::optional<int> goal = paths->dailyGoal();
    // Chunks hold one root each, so their count is the size of the loaded batch. A goal of 8 with
    // 8 chunks loaded needs no refill.
    if (!goal || *goal == journey.loadedChunkCount()) co_return;
    // A newer goal change supersedes this one, whichever answer comes first.
    static int syncs = 0;
    // Moving the goal to 8 and then to 12 gives syncs 1 and 2. The answer for 8 finds the counter
    // at 2 and is dropped, even if it arrives last.
    const int sync = ++syncs;
    QCoro::Task<Result<NextRootsBatch>> fetching = paths->fetchNextRoots(*goal);
    const Result<NextRootsBatch> batch = co_await std::move(fetching);
    if (sync != syncs || !batch || batch->roots.isEmpty()) co_return;
    // The session may have ended or closed meanwhile.
    if (journey.isGone() || journey.isEnded()) co_return;
    journey.restartWithChunks(oneRootPerChunk(batch->roots));
    GetSnackbars::shortSnackbar(QStringLiteral("حُدِّثت مهمة اليوم وفق هدفك الجديد: ") +
                                arabicCount(batch->roots.size(), nouns::root()));
}

QCoro::Task<> openPlanBuilder(LearningPathPurpose purpose) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    QCoro::Task<QVariant> builder =
        nav->push(kBuilderRoute, QVariantMap{{QStringLiteral("purpose"), LearningPathPurposes::toApi(purpose)}});
    co_await std::move(builder);
}

void registerLearningPathPorts() {
    // An already installed round is left in place, so calling this twice changes nothing.
    if (!nextPlanSessionRound()) nextPlanSessionRound() = [] { return replacePlanSessionWithNextBatch(); };
}

}  // namespace app
