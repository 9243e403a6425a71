/*
 * Holds learning plans, their resolved structure and the roots of each block in two parallel
 * states, one for learning and one for review, and fills them from the repository. Plan changes
 * follow one path: write first, then reload the plans or the structure, so the state shows what
 * the repository returns. Loads that can overtake each other take a request number per purpose,
 * and only the latest one is stored. The daily goal lives in the settings store, with a revision
 * counter to tell observers about it. Signing out clears the user's plans and outdates the loads
 * still running.
 */
#include "app/data/services/learning_path.service.h"

#include "app/data/repositories/learning_path.repository.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/registry/registry.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace app {

namespace {

// The first plan marked primary wins, even if several are; without one the first in the list is
// used, and an empty list gives none.
std::optional<LearningPlan> activeOf(const QList<LearningPlan>& plans) {
    for (const LearningPlan& p : plans)
        if (p.isPrimary) return p;
    if (plans.isEmpty()) return std::nullopt;
    return plans.first();
}

// Keeps the repository's order, which matters because activeOf falls back on the first plan.
QList<LearningPlan> ofPurpose(const QList<LearningPlan>& plans, LearningPathPurpose purpose) {
    QList<LearningPlan> kept;
    for (const LearningPlan& p : plans)
        if (p.purpose == purpose) kept.append(p);
    return kept;
}

}  // namespace

LearningPathService::LearningPathService(std::shared_ptr<LearningPathRepository> repository,
                                         std::shared_ptr<StorageProvider> storage, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), storage_(std::move(storage)) {}

LearningPathService::~LearningPathService() = default;

// Any purpose other than review lands on the learning state; the const overload and requests()
// choose the same way, so a state is always paired with its own counters.
LearningPathState& LearningPathService::state(LearningPathPurpose purpose) {
    return purpose == LearningPathPurpose::review ? review_ : learn_;
}

const LearningPathState& LearningPathService::state(LearningPathPurpose purpose) const {
    return purpose == LearningPathPurpose::review ? review_ : learn_;
}

LearningPathService::Requests& LearningPathService::requests(LearningPathPurpose purpose) {
    return purpose == LearningPathPurpose::review ? reviewRequests_ : learnRequests_;
}

// Without a login signal no watcher is set up, and the state is then cleared only by a direct
// call.
void LearningPathService::onInit() {
    const platform::Rx<bool>* signedIn = authServiceLoginSignal();
    if (!signedIn) return;
    signInWatcher_ = platform::ever(*signedIn, this, [this, signedIn] {
        if (!signedIn->peek()) clearUserState();
    });
}

void LearningPathService::onClose() { QObject::disconnect(signInWatcher_); }

// Clears both purposes. Raising the structure number also shuts out stage and remaining roots
// still loading, since they carry the number of the structure they belong to. The default plans,
// their totals and the builder data are not touched.
void LearningPathService::clearUserState() {
    for (LearningPathPurpose purpose : {LearningPathPurpose::learn, LearningPathPurpose::review}) {
        // Answers still on their way belong to the user who left.
        ++requests(purpose).myPlans;
        ++requests(purpose).structure;
        LearningPathState& s = state(purpose);
        s.myPlans = std::nullopt;
        s.activePlan = std::nullopt;
        s.activeStructure = std::nullopt;
        s.remainingRoots = std::nullopt;
        s.blockRoots.clear();
    }
}

void LearningPathService::setActiveStructure(std::optional<PlanResolvedStructure> structure, LearningPathPurpose purpose) {
    // Raised so that a structure load already running cannot overwrite the one set here when its
    // answer arrives.
    ++requests(purpose).structure;
    state(purpose).activeStructure = std::move(structure);
}

namespace {

// Gives none when no goal was ever stored, which lets callers tell that apart from a chosen goal
// and apply their own default.
std::optional<int> dailyGoalIn(StorageProvider* storage) {
    const std::optional<qint64> stored = SettingStore(storage).stored(LearningPathSettings::dailyGoal);
    if (!stored) return std::nullopt;
    return int(*stored);
}

}  // namespace

std::optional<int> LearningPathService::dailyGoal() const { return dailyGoalIn(storage_.get()); }

// Usable without an instance: it asks the registered service, and falls back on the registered
// storage when there is none.
std::optional<int> LearningPathService::currentDailyGoal() {
    if (auto* paths = platform::tryFind<LearningPathService>()) return paths->dailyGoal();
    return dailyGoalIn(platform::tryFind<StorageProvider>());
}

// Goes through the registered service when there is one, because only setDailyGoal raises the
// revision that observers follow. Without it the value is written straight to storage.
void LearningPathService::storeDailyGoal(int goal) {
    if (auto* paths = platform::tryFind<LearningPathService>()) paths->setDailyGoal(goal);
    else SettingStore(platform::tryFind<StorageProvider>()).set(LearningPathSettings::dailyGoal, qint64(goal));
}

int LearningPathService::effectiveDailyGoal() const {
    // The stored setting is not observable, so this read is what ties an observer to it; without
    // it a new goal would not make effectiveDailyGoal be read again.
    goalRevision.get();
    return dailyGoal().value_or(kDefaultDailyGoal);
}

// Writes the value before raising the revision, so that observers woken by the revision read the
// new goal and not the old one.
void LearningPathService::setDailyGoal(int goal) {
    SettingStore(storage_.get()).set(LearningPathSettings::dailyGoal, qint64(goal));
    goalRevision = goalRevision.peek() + 1;
}

// The task holds its own reference to the repository and touches no member, so it needs no check
// that the service still exists.
QCoro::Task<Result<NextRootsBatch>> LearningPathService::fetchNextRoots(int take) {
    return safeCall([repository = repository_, take] { return repository->fetchNextRoots(take); });
}

// Fetches the plans, keeps those of the asked purpose and picks the active one. If loads 4 and 5
// overlap, only 5 is stored, whichever answers first, but the caller of 4 still gets the active
// plan from its own answer. A failure leaves the held plans unchanged.
QCoro::Task<Result<std::optional<LearningPlan>>> LearningPathService::loadMyPlans(LearningPathPurpose purpose) {
    QPointer<LearningPathService> self(this);
    auto repository = repository_;
    const quint64 request = ++requests(purpose).myPlans;
    auto call = [repository, purpose] { return repository->fetchMyPlans(purpose); };
    auto task = safeCall(call);
    Result<QList<LearningPlan>> plans = co_await std::move(task);
    if (!plans) co_return fail(plans.error());
    const QList<LearningPlan> kept = ofPurpose(*plans, purpose);
    const std::optional<LearningPlan> active = activeOf(kept);
    if (self && request == self->requests(purpose).myPlans) {
        LearningPathState& s = self->state(purpose);
        s.myPlans = kept;
        s.activePlan = active;
    }
    co_return active;
}

// Stores the list as soon as it arrives and then fetches block totals, so observers see the plans
// early while the returned task ends only after the last total. The defaults have a counter of
// their own and are not outdated by a sign-out.
QCoro::Task<Result<QList<LearningPlan>>> LearningPathService::loadDefaultPlans(LearningPathPurpose purpose) {
    QPointer<LearningPathService> self(this);
    auto repository = repository_;
    const quint64 request = ++requests(purpose).defaults;
    auto call = [repository, purpose] { return repository->fetchDefaultPlans(purpose); };
    auto task = safeCall(call);
    Result<QList<LearningPlan>> result = co_await std::move(task);
    if (result) {
        *result = ofPurpose(*result, purpose);
        if (self && request == self->requests(purpose).defaults) self->state(purpose).defaultPlans.assignAll(*result);
    }
    const QList<LearningPlan> plans = result ? *result : QList<LearningPlan>();
    // Totals one after another, only for plans not seen before; a failed one is skipped.
    for (const LearningPlan& plan : plans) {
        if (!self) break;
        // Looked up again for each plan, because another load may have filled in the total during
        // a wait. A total that failed is not recorded, so a later call asks for it again.
        if (self->planTotals.peek().contains(plan.id)) continue;
        const qint64 id = plan.id;
        auto blocksCall = [repository, id] { return repository->fetchDefaultPlanBlocks(id); };
        auto blocksTask = safeCall(blocksCall);
        Result<PlanResolvedStructure> structure = co_await std::move(blocksTask);
        if (self && structure) self->planTotals.insert(id, structure->totalAvailableRoots);
    }
    co_return result;
}

// The request number is the caller's, not a new one: it ties these roots to the structure that
// asked for them. If another structure has been requested since, the roots are dropped, yet the
// result is still a success because the fetch itself worked.
QCoro::Task<Result<void>> LearningPathService::loadStageRoots(qint64 planId, qint64 blockId, LearningPathPurpose purpose,
                                                              quint64 request) {
    QPointer<LearningPathService> self(this);
    auto repository = repository_;
    auto call = [repository, planId, blockId] { return repository->fetchBlockRoots(planId, blockId); };
    auto task = safeCall(call);
    Result<QStringList> roots = co_await std::move(task);
    if (!roots) co_return fail(roots.error());
    if (self && request == self->requests(purpose).structure) self->state(purpose).blockRoots.insert(blockId, *roots);
    co_return Result<void>();
}

QCoro::Task<Result<void>> LearningPathService::loadRemainingRoots(qint64 planId, LearningPathPurpose purpose, quint64 request) {
    QPointer<LearningPathService> self(this);
    auto repository = repository_;
    auto call = [repository, planId] { return repository->fetchRemainingRoots(planId); };
    auto task = safeCall(call);
    Result<QStringList> roots = co_await std::move(task);
    if (!roots) co_return fail(roots.error());
    // The same test as for stage roots: the list is stored only while the structure that asked for
    // it is still the latest request.
    if (self && request == self->requests(purpose).structure) self->state(purpose).remainingRoots = *roots;
    co_return Result<void>();
}

// Loads a plan's blocks, shows them, then fills in the roots of every block. Say plan A takes
// number 7 and plan B then takes 8: when A answers, 7 no longer matches, so A's blocks are not
// shown and its caller gets B's structure if that is already there. The structure is stored before
// its roots arrive, so readers must expect blocks whose roots are missing. A failure among the
// roots makes the result a failure, but the structure and the roots that did load stay.
QCoro::Task<Result<PlanResolvedStructure>> LearningPathService::loadPlanStructure(qint64 planId, LearningPathPurpose purpose) {
    QPointer<LearningPathService> self(this);
    auto repository = repository_;
    const quint64 request = ++requests(purpose).structure;
    auto call = [repository, planId] { return repository->fetchMyPlanBlocks(planId); };
    auto task = safeCall(call);
    Result<PlanResolvedStructure> structure = co_await std::move(task);
    // A failed fetch returns before anything is stored, so the structure shown earlier stays.
    if (!structure) co_return structure;
    if (!self) co_return fail(UnknownFailure(QStringLiteral("closed")));
    if (request != self->requests(purpose).structure) {
        // Superseded: the answer is not applied, so the result is what is shown now.
        if (const std::optional<PlanResolvedStructure>& shown = self->state(purpose).activeStructure.peek()) co_return *shown;
        co_return fail(UnknownFailure(QStringLiteral("superseded")));
    }
    LearningPathState& s = self->state(purpose);
    s.activeStructure = *structure;
    if (purpose == LearningPathPurpose::learn) self->rememberTotal(*structure);
    // A plan without a remaining part would otherwise keep showing the remaining roots of the plan
    // loaded before it, as no load below replaces them.
    if (!structure->remaining) s.remainingRoots = std::nullopt;

    // Tasks start at once: every stage's roots are on their way before the first is awaited.
    std::vector<QCoro::Task<Result<void>>> loads;
    for (const PlanBlock& block : structure->blocks)
        if (block.id) loads.push_back(self->loadStageRoots(planId, *block.id, purpose, request));
    if (structure->remaining) loads.push_back(self->loadRemainingRoots(planId, purpose, request));
    std::optional<Failure> firstFailure;
    // Goes on waiting after a failure, so that one bad stage does not keep the others from being
    // awaited; only the first failure is reported.
    for (auto& load : loads) {
        Result<void> done = co_await std::move(load);
        if (!done && !firstFailure) firstFailure = done.error();
    }
    if (firstFailure) co_return fail(*firstFailure);
    co_return structure;
}

// Loads the structure of the active learning plan once: it does nothing while a load from here is
// running, when a structure is already held, or when no plan is active. The load's result is not
// passed on, so after a failed fetch the structure is still empty and the next call tries again.
QCoro::Task<> LearningPathService::ensureActiveStructure() {
    if (isEnsuringStructure || learn_.activeStructure.peek() || !learn_.activePlan.peek()) co_return;
    QPointer<LearningPathService> self(this);
    isEnsuringStructure = true;
    // Lowers the flag on every way out, an exception included. Left raised, it would block each
    // later call. The QPointer keeps the destructor from touching a service that is gone.
    struct Done {
        QPointer<LearningPathService> s;
        ~Done() {
            if (s) s->isEnsuringStructure = false;
        }
    } done{self};
    const qint64 id = learn_.activePlan.peek()->id;
    auto load = loadPlanStructure(id, LearningPathPurpose::learn);
    co_await std::move(load);
}

// Finds a total for display before any plan structure is loaded, taking it from the first default
// plan. Plans already held are used; otherwise they are fetched just for this and not stored. Once
// a total is remembered the call returns at once, and any failure ends it quietly, so a later call
// can try again.
QCoro::Task<> LearningPathService::warmTotalAvailableRoots() {
    if (rememberedTotal.peek()) co_return;
    QPointer<LearningPathService> self(this);
    auto repository = repository_;
    QList<LearningPlan> plans = learn_.defaultPlans.peek();
    if (plans.isEmpty()) {
        auto call = [repository] { return repository->fetchDefaultPlans(LearningPathPurpose::learn); };
        auto task = safeCall(call);
        Result<QList<LearningPlan>> fetched = co_await std::move(task);
        if (!fetched) co_return;
        plans = *fetched;
    }
    if (plans.isEmpty()) co_return;
    const qint64 id = plans.first().id;
    auto call = [repository, id] { return repository->fetchDefaultPlanBlocks(id); };
    auto task = safeCall(call);
    Result<PlanResolvedStructure> structure = co_await std::move(task);
    if (self && structure) self->rememberTotal(*structure);
}

// A structure with no available roots does not overwrite a known total: after 1200, a structure
// reporting 0 leaves 1200 in place.
void LearningPathService::rememberTotal(const PlanResolvedStructure& structure) {
    if (structure.totalAvailableRoots > 0) rememberedTotal = structure.totalAvailableRoots;
}

// None means the block's roots have not been loaded, which differs from an empty list that was.
// Reading with get() lets observers follow the roots as they arrive.
std::optional<QStringList> LearningPathService::rootsOfBlock(qint64 blockId, LearningPathPurpose purpose) const {
    const auto& roots = state(purpose).blockRoots.get();
    auto it = roots.constFind(blockId);
    if (it == roots.cend()) return std::nullopt;
    return *it;
}

// Counts the block's roots found in the learned set. A block with no id, or whose roots are not
// loaded yet, gives 0, so the number can rise once loading ends.
int LearningPathService::learnedInBlock(const PlanBlock& block, const QSet<QString>& learned) const {
    if (!block.id) return 0;
    const std::optional<QStringList> roots = rootsOfBlock(*block.id);
    if (!roots || roots->isEmpty()) return 0;
    qint64 n = 0;
    for (const QString& r : *roots)
        if (learned.contains(r)) ++n;
    // Capped so that a block never shows more learned than its own total: 12 matches against an
    // effective count of 10 give 10.
    return int(std::min(n, block.effectiveRootsCount));
}

// Takes the first block, in plan order, that still has something to learn. With effective counts
// 0, 10 and 8, and 10 learned in the second, the first is skipped as empty, the second is
// complete, and the third is returned. A block whose roots are not loaded counts as 0 learned and
// so as open. None means either that no structure is held or that every block is done.
std::optional<PlanBlock> LearningPathService::firstOpenBlock(const QSet<QString>& learned) const {
    const std::optional<PlanResolvedStructure>& structure = learn_.activeStructure.get();
    if (!structure) return std::nullopt;
    for (const PlanBlock& block : structure->blocks)
        if (block.effectiveRootsCount > 0 && learnedInBlock(block, learned) < block.effectiveRootsCount) return block;
    return std::nullopt;
}

// Runs the write and reloads the plans only if it succeeded, so a failed write leaves the held
// plans as they are. A failure can also come from the reload, after the write went through. If the
// service is gone by then, the result is a success with no plan.
QCoro::Task<Result<std::optional<LearningPlan>>> LearningPathService::writeThenLoadPlans(
    std::function<QCoro::Task<void>()> write, LearningPathPurpose purpose) {
    QPointer<LearningPathService> self(this);
    auto task = safeCall(std::move(write));
    Result<void> written = co_await std::move(task);
    if (!written) co_return fail(written.error());
    if (!self) co_return std::optional<LearningPlan>();
    auto reload = self->loadMyPlans(purpose);
    Result<std::optional<LearningPlan>> result = co_await std::move(reload);
    co_return result;
}

// Like writeThenLoadPlans, but reloads the structure of the given plan, which then becomes the
// active one for that purpose. A service that is gone gives a failure here, since there is no
// empty structure to return in its place.
QCoro::Task<Result<PlanResolvedStructure>> LearningPathService::writeThenLoadStructure(
    std::function<QCoro::Task<void>()> write, qint64 planId, LearningPathPurpose purpose) {
    QPointer<LearningPathService> self(this);
    auto task = safeCall(std::move(write));
    Result<void> written = co_await std::move(task);
    if (!written) co_return fail(written.error());
    if (!self) co_return fail(UnknownFailure(QStringLiteral("closed")));
    auto reload = self->loadPlanStructure(planId, purpose);
    Result<PlanResolvedStructure> result = co_await std::move(reload);
    co_return result;
}

// A coroutine, unlike the other plan writes, because isEnrolling has to stay raised until both the
// write and the reload have ended. The guard lives in the coroutine frame and lowers it on
// success, failure or exception.
QCoro::Task<Result<std::optional<LearningPlan>>> LearningPathService::enroll(qint64 planId, LearningPathPurpose purpose) {
    auto repository = repository_;
    isEnrolling = true;
    struct Done {
        QPointer<LearningPathService> s;
        ~Done() {
            if (s) s->isEnrolling = false;
        }
    } done{this};
    auto task = writeThenLoadPlans([repository, planId] { return repository->selectDefaultPlan(planId); }, purpose);
    Result<std::optional<LearningPlan>> result = co_await std::move(task);
    co_return result;
}

// No flag to keep up here, so the helper's task is handed straight to the caller. The write lambda
// owns its copy of the repository pointer.
QCoro::Task<Result<std::optional<LearningPlan>>> LearningPathService::removePlan(qint64 planId, LearningPathPurpose purpose) {
    auto repository = repository_;
    return writeThenLoadPlans([repository, planId] { return repository->deleteOrUnenroll(planId); }, purpose);
}

QCoro::Task<Result<std::optional<LearningPlan>>> LearningPathService::makePrimary(qint64 planId, LearningPathPurpose purpose) {
    auto repository = repository_;
    return writeThenLoadPlans([repository, planId] { return repository->updateEnrollment(planId); }, purpose);
}

QCoro::Task<Result<std::optional<LearningPlan>>> LearningPathService::createCustomPlan(QList<PlanBlockSelector> selectors,
                                                                                       bool includeRemaining, QString name,
                                                                                       LearningPathPurpose purpose) {
    auto repository = repository_;
    // The selectors and the name are captured by value, as the write may still need them after
    // this function has returned its task.
    return writeThenLoadPlans([repository, selectors, includeRemaining, name, purpose] {
        return repository->createCustomPlan(selectors, includeRemaining, name, purpose);
    }, purpose);
}

QCoro::Task<Result<PlanResolvedStructure>> LearningPathService::updatePlanBlocks(qint64 planId,
                                                                                 QList<PlanBlockSelector> selectors,
                                                                                 std::optional<bool> includeRemaining,
                                                                                 LearningPathPurpose purpose) {
    auto repository = repository_;
    // An unset includeRemaining is passed on unset, so the repository can tell it from an explicit
    // true or false.
    return writeThenLoadStructure([repository, planId, selectors, includeRemaining] {
        return repository->updateCustomPlanBlocks(planId, selectors, includeRemaining);
    }, planId, purpose);
}

QCoro::Task<Result<PlanResolvedStructure>> LearningPathService::setIncludeRemaining(qint64 planId, bool include,
                                                                                    LearningPathPurpose purpose) {
    auto repository = repository_;
    return writeThenLoadStructure([repository, planId, include] { return repository->updateIncludeRemaining(planId, include); },
                                  planId, purpose);
}

// Only the latest request fills the list, so an older answer that comes in late cannot replace a
// newer one. A failure leaves the list as it was.
QCoro::Task<Result<QList<TopicIndexModel>>> LearningPathService::loadBuilderIndexes() {
    QPointer<LearningPathService> self(this);
    auto repository = repository_;
    const quint64 request = ++builderIndexesRequest_;
    auto call = [repository] { return repository->fetchBuilderIndexes(); };
    auto task = safeCall(call);
    Result<QList<TopicIndexModel>> result = co_await std::move(task);
    if (result && self && request == self->builderIndexesRequest_) self->builderIndexes.assignAll(*result);
    co_return result;
}

// Topics are fetched once per index and then answered from the cache. Only successes are kept, so
// an index that failed is asked for again. The cache iterator is used up before the first wait,
// because an insert by another call in the meantime could invalidate it.
QCoro::Task<Result<RootTopicsByIndexModel>> LearningPathService::loadBuilderTopics(qint64 indexId) {
    auto cached = builderTopics.constFind(indexId);
    if (cached != builderTopics.cend()) co_return *cached;
    QPointer<LearningPathService> self(this);
    auto repository = repository_;
    auto call = [repository, indexId] { return repository->fetchBuilderIndexTopics(indexId); };
    auto task = safeCall(call);
    Result<RootTopicsByIndexModel> result = co_await std::move(task);
    if (result && self) self->builderTopics.insert(indexId, *result);
    co_return result;
}

// Resolves a plan that is still being put together, without changing the active structure or the
// plans. The one thing kept is the total of available roots, and only for learning, since the
// remembered total belongs to that purpose alone.
QCoro::Task<Result<PlanResolvedStructure>> LearningPathService::previewPlan(QList<PlanBlockSelector> selectors,
                                                                            bool includeRemaining,
                                                                            LearningPathPurpose purpose) {
    QPointer<LearningPathService> self(this);
    auto repository = repository_;
    auto call = [repository, selectors, includeRemaining, purpose] {
        return repository->previewPlan(selectors, includeRemaining, purpose);
    };
    auto task = safeCall(call);
    Result<PlanResolvedStructure> result = co_await std::move(task);
    if (result && self && purpose == LearningPathPurpose::learn) self->rememberTotal(*result);
    co_return result;
}

}  // namespace app
