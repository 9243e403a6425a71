/*
 * Serves one learning purpose with its plans: loads them, works out progress through the stages,
 * opens study sessions, and joins, switches or removes plans. Plan state sits in
 * LearningPathService, one state per purpose, and the learned levels in LearningService; the
 * getters derive their figures from those two on each call, keeping only the learned set between
 * calls. load() fills that state, first from onInit() and again when the login state changes. The
 * operations are coroutines that hold the controller with keepAlive() before they wait, and most
 * copy the service and purpose so that later steps stay on the same state.
 */
#include "app/presentation/learning_path/controllers/learning_path.controller.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/revision/revision.open.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/async/detach.h"

#include <algorithm>

namespace app {

// learning and auth may be null: progress then reads as empty and the user as a guest. service is
// used without a null test, so it has to be there.
LearningPathController::LearningPathController(std::shared_ptr<LearningPathService> service,
                                               std::shared_ptr<LearningService> learning, std::shared_ptr<AuthService> auth,
                                               LearningPathPurpose p)
    : purpose(p), service_(std::move(service)), learning_(std::move(learning)), auth_(std::move(auth)) {}

LearningPathController::~LearningPathController() = default;

// The task from load() is not awaited. QCoro starts a task at once, and load() holds the
// controller itself while it waits.
void LearningPathController::onInit() {
    load();
    // A guest sent to sign in by the join button comes back to their own plans; one who signs out
    // sees the platform's again.
    if (auth_) platform::ever(auth_->isLoggedIn, this, [this] { load(); });
}

// --- Values --------------------------------------------------------------------------------

bool LearningPathController::isLoggedIn() const { return auth_ && auth_->isLoggedIn.get(); }
// The flag belongs to the service and not to a purpose, so controllers that share the service see
// each other's loading.
bool LearningPathController::isLoading() const { return service_->isLoading.get(); }
bool LearningPathController::isEnrolling() const { return service_->isEnrolling.get(); }
// get() is the tracked read, so a view that asks here is told of a change; peek(), used in many
// operations, reads without tracking.
std::optional<LearningPlan> LearningPathController::plan() const { return service_->state(purpose).activePlan.get(); }

std::optional<PlanResolvedStructure> LearningPathController::structure() const {
    return service_->state(purpose).activeStructure.get();
}

// A list not yet loaded comes back as an empty one, so this cannot tell "no plans" from "not known
// yet".
QList<LearningPlan> LearningPathController::myPlans() const {
    return service_->state(purpose).myPlans.get().value_or(QList<LearningPlan>());
}

const platform::RxList<LearningPlan>& LearningPathController::defaultPlans() const {
    return service_->state(purpose).defaultPlans;
}

// The platform's plans minus the user's own, matched by id and in the platform's order. With own
// plans 3 and 7 and defaults 1, 3, 5 the result is 1, 5.
QList<LearningPlan> LearningPathController::joinableDefaults() const {
    QSet<qint64> mine;
    for (const LearningPlan& p : myPlans()) mine.insert(p.id);
    QList<LearningPlan> out;
    for (const LearningPlan& p : defaultPlans().get())
        if (!mine.contains(p.id)) out.append(p);
    return out;
}

// Roots whose level counts as learned. Without a learning service, or before progress is fetched,
// the set is empty and the kept one is left as it was.
QSet<QString> LearningPathController::learnedSet() const {
    QSet<QString> learned;
    if (!learning_) return learned;
    const std::optional<QList<ProgressLevel>>& progress = learning_->progress.get();
    if (!progress) return learned;
    // Asked for every stage, and again for each row of a rail: made anew only for another list.
    // The list kept shares the one read, so a change to that one detaches it and is seen.
    if (learnedFrom_ && learnedFrom_->constData() == progress->constData() && learnedFrom_->size() == progress->size())
        return learned_;
    // Entries without a root are skipped, and the set folds repeated roots, so a root with two
    // learned entries counts once.
    for (const ProgressLevel& p : *progress)
        if (p.root && !p.root->isEmpty() && isLearnedProgressLevel(p.level)) learned.insert(*p.root);
    // Keeping the list, not just its address, holds its buffer in memory, so the pointer test
    // above cannot match a different list placed at the same address. learnedFrom_ and learned_
    // must change together.
    learnedFrom_ = *progress;
    learned_ = learned;
    return learned;
}

namespace {

// Counts entries of the list, so a root listed twice counts twice. Roots that are not known give
// 0.
int learnedIn(const std::optional<QStringList>& roots, const QSet<QString>& learned) {
    if (!roots) return 0;
    int n = 0;
    for (const QString& r : *roots)
        if (learned.contains(r)) ++n;
    return n;
}

}  // namespace

// Roots are looked up by block id, so a block without one reports 0 whatever has been learned.
int LearningPathController::learnedInBlock(const PlanBlock& block) const {
    if (!block.id) return 0;
    const int n = learnedIn(service_->rootsOfBlock(*block.id, purpose), learnedSet());
    // Capped at the block's own count, so a stage never shows more than full: 12 learned roots
    // against a count of 10 give 10. The comparison is made in 64 bits before narrowing.
    return int(std::min<qint64>(n, block.effectiveRootsCount));
}

// With a count of 10, 10 learned is done and 9 is not. The first test keeps a block with no roots
// from passing as done through 0 >= 0.
bool LearningPathController::isBlockDone(const PlanBlock& block) const {
    return block.effectiveRootsCount >= 1 && learnedInBlock(block) >= block.effectiveRootsCount;
}

// The first unfinished stage in plan order, so finishing a later one early does not move the
// current stage. Null means either that no structure is loaded or that the stages are all done;
// isPlanComplete() tells the two apart.
std::optional<PlanBlock> LearningPathController::currentBlock() const {
    const std::optional<PlanResolvedStructure> s = structure();
    if (!s) return std::nullopt;
    for (const PlanBlock& b : s->blocks)
        if (!isBlockDone(b)) return b;
    return std::nullopt;
}

int LearningPathController::learnedInRemaining() const {
    return learnedIn(service_->state(purpose).remainingRoots.get(), learnedSet());
}

// The remaining roots come after the stages, so they are current only once no stage is. A plan
// without them has a count of 0, and since the learned number cannot be below 0 the answer is
// false.
bool LearningPathController::isRemainingCurrent() const {
    if (currentBlock()) return false;
    const std::optional<PlanResolvedStructure> s = structure();
    const qint64 remaining = (s && s->remaining) ? s->remaining->effectiveRootsCount : 0;
    return learnedInRemaining() < remaining;
}

// The structure is tested first because the other two also find nothing current while no plan is
// loaded, which would otherwise read as complete.
bool LearningPathController::isPlanComplete() const {
    return structure().has_value() && !currentBlock() && !isRemainingCurrent();
}

// Roots in the stages plus the remaining ones where the plan has them: 40 covered and 15 remaining
// give 55.
int LearningPathController::planRootsTotal() const {
    const std::optional<PlanResolvedStructure> s = structure();
    if (!s) return 0;
    return int(s->coveredRootsCount + (s->remaining ? s->remaining->effectiveRootsCount : 0));
}

// Adds the capped count of each stage to the learned remaining roots. Stages are counted
// separately, so a root listed in two of them adds to both.
int LearningPathController::planLearnedCount() const {
    const std::optional<PlanResolvedStructure> s = structure();
    if (!s) return 0;
    int n = learnedInRemaining();
    for (const PlanBlock& b : s->blocks)
        if (b.id) n += learnedInBlock(b);
    return n;
}

// Zero total returns early to avoid dividing by it. 30 learned of 40 gives 0.75, and the clamp
// holds a sum above the total at 1.0.
double LearningPathController::coverageFraction() const {
    const int total = planRootsTotal();
    if (total == 0) return 0;
    return std::clamp(double(planLearnedCount()) / total, 0.0, 1.0);
}

// Measured against the structure's totalAvailableRoots and not against the plan, so learned roots
// outside the plan count too. The floor stops a learned set larger than the total from giving a
// negative number; without a structure the result is 0.
int LearningPathController::quranRemainingCount() const {
    const std::optional<PlanResolvedStructure> s = structure();
    const qint64 total = s ? s->totalAvailableRoots : 0;
    return int(std::max<qint64>(0, total - learnedSet().size()));
}

// For review plans saveBlocks() settles the remaining roots from the number of stages, so they are
// not switched on by hand; setIncludeRemaining() refuses it as well.
bool LearningPathController::canIncludeRemaining() const { return purpose != LearningPathPurpose::review; }

// A review plan may drop the remaining roots only while it has a stage, or nothing would be left
// in it. A learn plan may drop them even before its structure is loaded.
bool LearningPathController::canExcludeRemaining() const {
    if (purpose == LearningPathPurpose::learn) return true;
    const std::optional<PlanResolvedStructure> s = structure();
    return s && !s->blocks.isEmpty();
}

// Takes up to kJourneyBatch roots not yet learned, in the order given, so the next call moves on
// as roots are learned.
QStringList LearningPathController::journeyBatch(const QStringList& roots) const {
    const QSet<QString> learned = learnedSet();
    QStringList open;
    for (const QString& r : roots)
        if (!learned.contains(r)) open.append(r);
    // When the whole list is learned the batch starts over from the first roots, so a finished
    // stage still opens with something in it.
    if (open.isEmpty()) open = roots;
    return open.mid(0, kJourneyBatch);
}

// --- Operations ----------------------------------------------------------------------------

QCoro::Task<> LearningPathController::load() {
    auto alive = keepAlive();
    // Later calls take higher numbers, and after each wait a call compares its own with the
    // newest. If request 1 is still waiting when a login starts request 2, request 1 finds 1 != 2
    // and leaves without touching the errors.
    const quint64 request = ++loadRequest_;
    auto service = service_;
    auto learning = learning_;
    const LearningPathPurpose p = purpose;
    // Clears the last failure before anything is fetched, so a retry does not run under the old
    // message.
    failLoad(std::nullopt);
    service->isLoading = true;
    // Off again when the newest load ends, however it ends.
    struct Done {
        // A plain pointer is enough: done is declared after alive, so it is destroyed first, while
        // the controller is still held.
        LearningPathController* self;
        std::shared_ptr<LearningPathService> service;
        quint64 request;
        ~Done() {
            // An overtaken call leaves the flag on, because the newer call is still loading and
            // will switch it off itself.
            if (request == self->loadRequest_) service->isLoading = false;
        }
    } done{this, service, request};

    // Fetched before the plans so that the stage counts have their learned roots when the
    // structure arrives. The result is not checked: a failure here leaves progress empty and does
    // not hold up the plans.
    if (learning && !learning->progress.peek()) {
        QCoro::Task<Result<QList<ProgressLevel>>> fetching = learning->fetchProgress();
        co_await std::move(fetching);
        if (isClosed() || request != loadRequest_) co_return;
    }
    if (isLoggedIn()) {
        QCoro::Task<Result<std::optional<LearningPlan>>> mine = service->loadMyPlans(p);
        const Result<std::optional<LearningPlan>> active = co_await std::move(mine);
        if (isClosed() || request != loadRequest_) co_return;
        // The outer result says whether the request succeeded, the inner optional whether the user
        // has an active plan. Having none is not an error and leads to the platform's plans.
        if (!active) {
            failLoad(active.error());
            co_return;
        }
        if (!*active) {
            QCoro::Task<Result<QList<LearningPlan>>> defaults = service->loadDefaultPlans(p);
            const Result<QList<LearningPlan>> platformPlans = co_await std::move(defaults);
            if (isClosed() || request != loadRequest_) co_return;
            // A list loaded earlier is still usable, so a failed refresh is reported only when
            // there is nothing to show.
            if (!platformPlans && service->state(p).defaultPlans.peek().isEmpty()) failLoad(platformPlans.error());
            co_return;
        }
        QCoro::Task<Result<PlanResolvedStructure>> loading = service->loadPlanStructure((*active)->id, p);
        const Result<PlanResolvedStructure> loaded = co_await std::move(loading);
        if (isClosed() || request != loadRequest_) co_return;
        if (!loaded) failLoad(loaded.error());
        co_return;
    }
    QCoro::Task<Result<QList<LearningPlan>>> defaults = service->loadDefaultPlans(p);
    const Result<QList<LearningPlan>> platformPlans = co_await std::move(defaults);
    if (isClosed() || request != loadRequest_) co_return;
    // A failed list is not an empty one: the picker would say no plan was ever published.
    if (!platformPlans && service->state(p).defaultPlans.peek().isEmpty()) failLoad(platformPlans.error());
}

// Sets the message and the failure together so they cannot disagree; nullopt clears both. The
// message is read before failure is moved from.
void LearningPathController::failLoad(std::optional<Failure> failure) {
    errorMessage = failure ? std::optional<QString>(failure->userMessage()) : std::nullopt;
    loadFailure = std::move(failure);
}

QCoro::Task<> LearningPathController::openJourney(QString title, QStringList roots) {
    auto alive = keepAlive();
    auto learning = learning_;
    // Progress is fetched again on return so that the stage counts take in what was learned. The
    // lambda captures the service and not the controller, so it does not depend on the screen
    // still being there.
    std::function<QCoro::Task<>()> onReturn = [learning]() -> QCoro::Task<> {
        if (!learning) co_return;
        QCoro::Task<Result<QList<ProgressLevel>>> refresh = learning->fetchProgress();
        co_await std::move(refresh);
    };
    QCoro::Task<> journey = openLearningJourneyWithRootsAsync(title, journeyBatch(roots), onReturn);
    co_await std::move(journey);
}

QCoro::Task<> LearningPathController::startBlock(PlanBlock block) {
    auto alive = keepAlive();
    // Review has no journey per stage: whichever block was chosen, the same revision session
    // starts.
    if (purpose == LearningPathPurpose::review) {
        QCoro::Task<> revision = startRevisionSession();
        co_await std::move(revision);
        co_return;
    }
    if (!block.id) co_return;
    const std::optional<QStringList> roots = service_->rootsOfBlock(*block.id, purpose);
    // Roots that were not found and a stage with no roots end the same way, with a message in
    // place of an empty journey.
    if (!roots || roots->isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد جذور في هذه المرحلة"));
        co_return;
    }
    QCoro::Task<> journey = openJourney(block.title, *roots);
    co_await std::move(journey);
}

// Same course as startBlock(), with the roots taken from the plan's remaining list instead of from
// a block.
QCoro::Task<> LearningPathController::startRemaining() {
    auto alive = keepAlive();
    if (purpose == LearningPathPurpose::review) {
        QCoro::Task<> revision = startRevisionSession();
        co_await std::move(revision);
        co_return;
    }
    const std::optional<QStringList> roots = service_->state(purpose).remainingRoots.peek();
    if (!roots || roots->isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد جذور متبقية"));
        co_return;
    }
    QCoro::Task<> journey = openJourney(QStringLiteral("الجذور المتبقية"), *roots);
    co_await std::move(journey);
}

// Fetches the platform's plans only when the state has none. A failure goes to plansSheetFailure,
// apart from loadFailure, so the sheet can show it without putting the page behind it into an
// error.
QCoro::Task<> LearningPathController::preparePlansSheet() {
    auto alive = keepAlive();
    if (!service_->state(purpose).defaultPlans.peek().isEmpty()) co_return;
    QCoro::Task<Result<QList<LearningPlan>>> defaults = service_->loadDefaultPlans(purpose);
    const Result<QList<LearningPlan>> loaded = co_await std::move(defaults);
    if (isClosed()) co_return;
    // Not fetched is not "the platform has no plans": the sheet says so with a retry.
    if (loaded) plansSheetFailure = std::nullopt;
    else plansSheetFailure = loaded.error();
}

// True means the user now has an active plan. A guest is sent to sign in and gets false; the
// joining is not resumed afterwards, though the login listener from onInit() reloads the plans.
QCoro::Task<bool> LearningPathController::enroll(LearningPlan chosen) {
    auto alive = keepAlive();
    if (!isLoggedIn()) {
        GetSnackbars::shortSnackbar(QStringLiteral("سجّل الدخول أولاً لتنضمّ إلى رحلة"));
        if (auto* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/auth")));
        co_return false;
    }
    auto service = service_;
    const LearningPathPurpose p = purpose;
    QCoro::Task<Result<std::optional<LearningPlan>>> enrolling = service->enroll(chosen.id, p);
    const Result<std::optional<LearningPlan>> active = co_await std::move(enrolling);
    if (!active) {
        GetSnackbars::shortSnackbar(active.error().userMessage());
        co_return false;
    }
    if (!*active) co_return false;
    // Not awaited, so the caller learns of the enrolment without waiting for the stages.
    service->loadPlanStructure((*active)->id, p);
    co_return true;
}

QCoro::Task<> LearningPathController::switchToPlan(LearningPlan chosen) {
    auto alive = keepAlive();
    const std::optional<LearningPlan> current = service_->state(purpose).activePlan.peek();
    // Choosing the plan that is already active makes no request.
    if (current && current->id == chosen.id) co_return;
    auto service = service_;
    const LearningPathPurpose p = purpose;
    service->isLoading = true;
    // Clears the flag on each way out of the coroutine, the early returns included.
    struct Done {
        std::shared_ptr<LearningPathService> service;
        ~Done() { service->isLoading = false; }
    } done{service};
    QCoro::Task<Result<std::optional<LearningPlan>>> switching = service->makePrimary(chosen.id, p);
    const Result<std::optional<LearningPlan>> active = co_await std::move(switching);
    if (!active) {
        GetSnackbars::shortSnackbar(active.error().userMessage());
        co_return;
    }
    if (!*active) co_return;
    // makePrimary() returns only the plan, so its stages are loaded in a second step.
    QCoro::Task<Result<PlanResolvedStructure>> loading = service->loadPlanStructure((*active)->id, p);
    const Result<PlanResolvedStructure> loaded = co_await std::move(loading);
    if (!loaded) GetSnackbars::shortSnackbar(loaded.error().userMessage());
}

QCoro::Task<> LearningPathController::removePlan(LearningPlan removed) {
    auto alive = keepAlive();
    auto service = service_;
    const LearningPathPurpose p = purpose;
    const std::optional<LearningPlan> before = service->state(p).activePlan.peek();
    // Read before the request, since the removal can change which plan is active.
    const bool wasActive = before && before->id == removed.id;
    QCoro::Task<Result<std::optional<LearningPlan>>> removing = service->removePlan(removed.id, p);
    const Result<std::optional<LearningPlan>> active = co_await std::move(removing);
    if (!active) {
        GetSnackbars::shortSnackbar(active.error().userMessage());
        co_return;
    }
    // With no plan left the old stages are cleared, otherwise they would stay on show without a
    // plan behind them.
    if (!*active) {
        // Back to the plan picker.
        service->setActiveStructure(std::nullopt, p);
        QCoro::Task<Result<QList<LearningPlan>>> defaults = service->loadDefaultPlans(p);
        co_await std::move(defaults);
        co_return;
    }
    // Removing plan 9 while plan 4 is active keeps the loaded stages of 4. Removing 4 itself loads
    // those of the plan that took its place.
    if (wasActive || !service->state(p).activeStructure.peek()) {
        QCoro::Task<Result<PlanResolvedStructure>> loading = service->loadPlanStructure((*active)->id, p);
        co_await std::move(loading);
    }
}

// --- Binding -------------------------------------------------------------------------------

LearningPathPurpose learningPathPurposeOf(const QVariant& argument) {
    // An argument that is not a QVariantMap, or a map without the key, means learn. When the key
    // is present fromApi() decides.
    if (argument.typeId() != QMetaType::QVariantMap) return LearningPathPurpose::learn;
    const QVariantMap map = argument.toMap();
    if (!map.contains(QStringLiteral("purpose"))) return LearningPathPurpose::learn;
    return LearningPathPurposes::fromApi(map.value(QStringLiteral("purpose")).toString());
}

std::shared_ptr<platform::Binding> learningPathControllerBinding() {
    return platform::makeBinding([] {
        auto* nav = platform::Nav::tryInstance();
        // Read when the route opens, not when the controller is first asked for.
        const LearningPathPurpose purpose = learningPathPurposeOf(nav ? nav->current().argument : QVariant());
        // The factory runs at the first lookup, which may come after another route has opened, so
        // purpose is captured by value. The three services are looked up in the registry at that
        // same moment.
        platform::Registry::instance().lazyPut<LearningPathController>([purpose] {
            auto& r = platform::Registry::instance();
            return std::make_shared<LearningPathController>(r.findShared<LearningPathService>(), r.findShared<LearningService>(),
                                                            r.findShared<AuthService>(), purpose);
        });
    });
}

}  // namespace app
