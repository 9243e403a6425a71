/*
 * Keeps one user's learning data in observable fields and refreshes it through the repository,
 * each call wrapped so that it ends in a Result. Answers can arrive late or out of order, so
 * progress and history carry issue numbers, while suggestions and photos compare a user generation
 * taken at the start. A successful save refetches progress and brings the history up to date.
 * Signing out empties the fields and moves the counters on, so that answers still on their way are
 * not stored. Every coroutine holds the repository itself and watches the service through a
 * QPointer, as the service may be destroyed during a wait.
 */
#include "app/data/services/learning.service.h"

#include "app/data/models/learning_days.model.h"
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/auth.service.h"
#include "app/infrastructure/utils/safe_call.h"
#include "app/infrastructure/utils/single_flight.h"
#include "platform/async/bounded.h"
#include "platform/registry/registry.h"

#include <QPointer>

#include <stdexcept>

namespace app {

// Held by shared_ptr so that a running sweep keeps its flight alive even when the service is
// destroyed first.
struct LearningService::Sweep {
    SingleFlight<Result<QList<ProgressHistoryItem>>> flight;
};

// The accessors dereference these pointers unchecked, so every slot has to be filled here, before
// anything can read a group.
LearningService::LearningService(std::shared_ptr<LearningRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), sweep_(std::make_shared<Sweep>()) {
    for (size_t i = 0; i < differenceGroups_.size(); ++i) {
        differenceGroups_[i] = std::make_unique<platform::RxList<DifferenceLearningGroup>>();
        differenceLoading_[i] = std::make_unique<platform::Rx<bool>>(false);
        differenceFailure_[i] = std::make_unique<platform::Rx<std::optional<Failure>>>();
    }
}

LearningService::~LearningService() = default;

// Without a registered auth service nothing is watched, and user state then goes only when
// clearUserState is called directly. The QPointer covers an auth service that is destroyed before
// this one.
void LearningService::onInit() {
    auto* auth = platform::tryFind<AuthService>();
    if (!auth) return;
    QPointer<AuthService> watched(auth);
    signInWatcher_ = platform::ever(auth->isLoggedIn, this, [this, watched] {
        if (watched && !watched->isLoggedIn.peek()) clearUserState();
    });
}

void LearningService::onClose() { QObject::disconnect(signInWatcher_); }

// Moves the generation on before emptying anything, so a suggestion, photo, duo or group answer
// that lands later finds a different number and is dropped. The loading flags are left alone,
// because each running fetch lowers its own when it ends.
void LearningService::clearUserState() {
    ++userGeneration_;
    clearDifferenceGroups();
    abandonHistorySweep();
    history = std::nullopt;
    // Answers still on their way belong to the user who left.
    progressApplied_ = ++progressIssued_;
    progress = std::nullopt;
    progressFailure = std::nullopt;
    suggestions.clear();
    rootPhotos.clear();
    rootPhotosFailure = std::nullopt;
    duos.clear();
    duosMeta = std::nullopt;
    duosFailure = std::nullopt;
}

// Numbers each request and stores a success only if no later one has been stored. With requests 1
// and 2 out and 2 answering first, the applied number becomes 2 and answer 1 is ignored, be it a
// success or a failure. A failure keeps the progress already held and does not raise the applied
// number, so an earlier request may still deliver. The caller gets its own result in each case.
QCoro::Task<Result<QList<ProgressLevel>>> LearningService::fetchProgress() {
    QPointer<LearningService> self(this);
    auto repository = repository_;
    const quint64 number = ++progressIssued_;
    auto call = [repository] { return repository->fetchProgress(); };
    auto task = safeCall(call);
    Result<QList<ProgressLevel>> result = co_await std::move(task);
    if (self && number > self->progressApplied_) {
        if (result) {
            self->progressApplied_ = number;
            self->progress = *result;  // before the failure goes, so that no one sees an empty list
            self->progressFailure = std::nullopt;
        } else {
            self->progressFailure = result.error();
        }
    }
    co_return result;
}

// Neither task is awaited: QCoro tasks start running when called, so both refreshes go on in the
// background and the save returns without waiting for them.
void LearningService::refreshAfterSave() {
    fetchProgress();
    refreshHistoryAfterLearn();
}

QCoro::Task<Result<ProgressLevel>> LearningService::saveLearningLevel(RootSearchResult root, double level) {
    QPointer<LearningService> self(this);
    auto repository = repository_;
    const std::optional<qint64> id = root.id;
    // The missing id is thrown inside the call rather than before it, so that it comes back as a
    // failed Result like a repository error. The lambda is itself a coroutine that reads its
    // captures, so it stays in a named local that lives across the await.
    auto call = [repository, id, level]() -> QCoro::Task<ProgressLevel> {
        if (!id) throw std::invalid_argument("Root ID is required to save a learning level");
        auto create = repository->createLearningLevel(*id, level);
        ProgressLevel saved = co_await std::move(create);
        co_return saved;
    };
    auto task = safeCall(call);
    Result<ProgressLevel> result = co_await std::move(task);
    if (self && result) self->refreshAfterSave();
    co_return result;
}

// Blank entries are dropped and the rest trimmed; if nothing remains, the result is a success
// without a request or a refresh.
QCoro::Task<Result<void>> LearningService::saveLearningLevelsBulk(QStringList roots, double level) {
    QStringList kept;
    for (const QString& r : roots)
        if (!r.trimmed().isEmpty()) kept.append(r.trimmed());
    if (kept.isEmpty()) co_return Result<void>();
    QPointer<LearningService> self(this);
    auto repository = repository_;
    auto call = [repository, kept, level] { return repository->bulkSaveLearningLevel(kept, level); };
    auto task = safeCall(call);
    Result<void> result = co_await std::move(task);
    if (self && result) self->refreshAfterSave();
    co_return result;
}

QCoro::Task<Result<void>> LearningService::undoLearningLevel(qint64 rootId) {
    QPointer<LearningService> self(this);
    auto repository = repository_;
    auto call = [repository, rootId] { return repository->undoLearningLevel(rootId); };
    auto task = safeCall(call);
    Result<void> result = co_await std::move(task);
    if (self && result) {
        // An undo reloads the whole history instead of merging the newest page as a save does, and
        // only if a history is already held.
        self->fetchProgress();
        if (self->history.peek()) self->fetchProgressHistory();
    }
    co_return result;
}

// Runs one full history fetch under a time limit and stores it if no later-numbered answer has
// been stored. The limit yields an empty optional, which is thrown so that safeCall turns it into
// a failure; the history held before then stays.
QCoro::Task<Result<QList<ProgressHistoryItem>>> LearningService::runSweep(std::shared_ptr<Sweep> sweep, quint64 number) {
    QPointer<LearningService> self(this);
    auto repository = repository_;
    auto bounded = [repository]() -> QCoro::Task<QList<ProgressHistoryItem>> {
        auto whole = repository->fetchProgressHistory();
        auto limited = platform::boundedValue(std::move(whole), kHistorySweepTimeoutMs);
        std::optional<QList<ProgressHistoryItem>> items = co_await std::move(limited);
        if (!items) throw std::runtime_error("the history sweep timed out");
        co_return std::move(*items);
    };
    auto task = safeCall(bounded);
    Result<QList<ProgressHistoryItem>> result = co_await std::move(task);
    if (self && result && number > self->historyApplied_) {
        self->historyApplied_ = number;
        self->history = *result;
    }
    co_return result;
}

// Callers go through the shared flight, and the issue number is taken inside the start function,
// so it is the sweep that gets a number and not each caller. The local copy of the shared pointer
// keeps the flight valid until the await ends.
QCoro::Task<Result<QList<ProgressHistoryItem>>> LearningService::fetchProgressHistory() {
    std::shared_ptr<Sweep> sweep = sweep_;
    QPointer<LearningService> self(this);
    auto start = [self, sweep]() -> QCoro::Task<Result<QList<ProgressHistoryItem>>> {
        if (!self) co_return fail(UnknownFailure(QStringLiteral("the learning service is gone")));
        const quint64 number = ++self->historyIssued_;
        auto run = self->runSweep(sweep, number);
        Result<QList<ProgressHistoryItem>> result = co_await std::move(run);
        co_return result;
    };
    auto task = sweep->flight.run(start);
    Result<QList<ProgressHistoryItem>> result = co_await std::move(task);
    co_return result;
}

QCoro::Task<> LearningService::ensureHistoryLoaded() {
    if (history.peek()) co_return;
    auto task = fetchProgressHistory();
    co_await std::move(task);
}

// With no history held there is nothing to merge into, so the full sweep runs instead. Otherwise
// only the recent entries are fetched and merged into the list as it stands after the wait.
QCoro::Task<> LearningService::refreshHistoryAfterLearn() {
    if (!history.peek()) {
        auto load = ensureHistoryLoaded();
        co_await std::move(load);
        co_return;
    }
    QPointer<LearningService> self(this);
    auto repository = repository_;
    const quint64 number = ++historyIssued_;
    auto call = [repository] { return repository->fetchRecentProgressHistory(); };
    auto task = safeCall(call);
    Result<QList<ProgressHistoryItem>> recent = co_await std::move(task);
    // The history is checked again because a sign-out during the wait may have emptied it, and the
    // merge below dereferences it.
    if (!self || !recent || number <= self->historyApplied_ || !self->history.peek()) co_return;
    self->historyApplied_ = number;
    self->history = mergeRecentHistory(*self->history.peek(), *recent);
}

// Makes the flight let go of the running sweep and raises both numbers past it. If sweep 3 is
// running, issued and applied both become 4, so its answer fails the test 3 > 4 and is not stored.
void LearningService::abandonHistorySweep() {
    sweep_->flight.forget();
    historyApplied_ = ++historyIssued_;
}

QCoro::Task<Result<QList<ProgressSuggestedGroup>>> LearningService::fetchSuggestions() {
    QPointer<LearningService> self(this);
    auto repository = repository_;
    const quint64 generation = userGeneration_;
    isLoadingSuggestions = true;
    auto call = [repository] { return repository->fetchSuggestions(); };
    auto task = safeCall(call);
    Result<QList<ProgressSuggestedGroup>> result = co_await std::move(task);
    if (!self) co_return result;
    // Lowered before the generation is compared, since the flag has to fall even when the answer
    // belongs to a user who has left. A failed fetch leaves the earlier suggestions in place.
    self->isLoadingSuggestions = false;
    if (result && generation == self->userGeneration_) self->suggestions.assignAll(*result);
    co_return result;
}

QCoro::Task<Result<LearningSuggestions>> LearningService::fetchSuggestionPreview(qint64 rootId) {
    auto repository = repository_;
    auto call = [repository, rootId] { return repository->fetchSuggestionPreview(rootId); };
    auto task = safeCall(call);
    Result<LearningSuggestions> result = co_await std::move(task);
    co_return result;
}

QCoro::Task<Result<QStringList>> LearningService::fetchTopicGroupSuggestion(QStringList tokens) {
    auto repository = repository_;
    auto call = [repository, tokens] { return repository->fetchTopicGroupSuggestion(tokens); };
    auto task = safeCall(call);
    Result<QStringList> result = co_await std::move(task);
    co_return result;
}

QCoro::Task<Result<QList<RootPhoto>>> LearningService::fetchRootPhotos() {
    QPointer<LearningService> self(this);
    auto repository = repository_;
    const quint64 generation = userGeneration_;
    isLoadingRootPhotos = true;
    auto call = [repository] { return repository->fetchRootPhotos(); };
    auto task = safeCall(call);
    Result<QList<RootPhoto>> result = co_await std::move(task);
    if (!self) co_return result;
    self->isLoadingRootPhotos = false;
    // An answer for an earlier user changes neither the photos nor their failure. For the current
    // user a failure empties the list and records why, unlike suggestions, which survive one.
    if (generation != self->userGeneration_) co_return result;
    if (result) self->rootPhotos.assignAll(*result);
    else self->rootPhotos.clear();
    self->rootPhotosFailure = result ? std::nullopt : std::optional<Failure>(result.error());
    co_return result;
}

// Reads with get() rather than peek(), so an observer that calls this is run again when progress
// changes.
int LearningService::todayLearnedRootsCount() const { return countProgressLearnedToday(progress.get()); }

}  // namespace app
