/*
 * Creates the roots controller, starts and stops its background work, and leads back through
 * earlier views. captureView copies the observable state into a snapshot and
 * pushCurrentViewToHistory stacks it; goBackInRoots and returnToView take one off again and hand
 * it to applyView. The order of the writes in applyView matters, because screens follow these
 * values. onInit sets up a sign-in watcher and a timer, which onClose takes down.
 */
#include "app/presentation/roots/controllers/roots.controller.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/extract.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/presentation/shared/filters/filters.controller.h"
#include "app/presentation/shared/filters/filters_helper.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/time/clock.h"

namespace app {

namespace {

}  // namespace

RootsController::RootsController(std::shared_ptr<SearchService> search, std::shared_ptr<QuranService> quran,
                                 std::shared_ptr<ExtractService> extract, std::shared_ptr<LearningService> learning,
                                 std::shared_ptr<AuthService> auth)
    : search_(std::move(search)),
      quran_(std::move(quran)),
      extract_(std::move(extract)),
      learning_(std::move(learning)),
      auth_(std::move(auth)) {}

RootsController::~RootsController() = default;

void RootsController::registerIn(platform::Registry& registry) {
    registry.lazyPut<RootsController>(
        [] {
            auto& reg = platform::Registry::instance();
            auto made = std::make_shared<RootsController>(reg.findShared<SearchService>(), reg.findShared<QuranService>(),
                                                          platform::tryFindShared<ExtractService>(),
                                                          platform::tryFindShared<LearningService>(),
                                                          platform::tryFindShared<AuthService>());
            made->setFiltersSheetOpener(showFiltersSheet);
            return made;
        },
        {}, true);
    // The filters' conjugation button asks the roots controller of the moment.
    conjugationPicker() = [](std::optional<QStringList> initial) -> QCoro::Task<std::optional<QStringList>> {
        // The controller is looked up on each call instead of being captured, so the picker does
        // not hold on to one that has since been replaced. With none registered the answer is
        // nullopt.
        auto& reg = platform::Registry::instance();
        if (!reg.isRegistered<RootsController>()) co_return std::nullopt;
        // This local lives in the coroutine's frame and keeps the controller alive while the
        // selection is awaited.
        std::shared_ptr<RootsController> roots = reg.findShared<RootsController>();
        auto asking = roots->selectLemmas(std::move(initial));
        co_return co_await std::move(asking);
    };
}

void RootsController::onInit() {
    searchText = QString();
    if (auth_) {
        // Covers a user who is already signed in; the watcher below covers later sign-ins and does
        // nothing on a sign-out.
        if (auth_->isLoggedIn.peek()) loadMemberData();
        loginWorker_ = platform::ever(auth_->isLoggedIn, this, [this] {
            if (auth_->isLoggedIn.peek()) loadMemberData();
        });
    }
    homeReadyTimer_ = platform::Clock::current().singleShot(kHomeReadyFallbackMs, this, [this] {
        // The id is cleared once the timer has fired, so onClose cancels only a timer that is
        // still waiting.
        homeReadyTimer_.reset();
        homeReadyFallback = true;
    });
}

void RootsController::onClose() {
    // Without an auth service no watcher was made, hence the test before disconnecting.
    if (loginWorker_) QObject::disconnect(loginWorker_);
    if (guestFlushWorker_) QObject::disconnect(guestFlushWorker_);
    if (guestRetryWorker_) QObject::disconnect(guestRetryWorker_);
    if (homeReadyTimer_) platform::Clock::current().cancel(*homeReadyTimer_);
    homeReadyTimer_.reset();
    searchText = QString();
}

void RootsController::loadMemberData() {
    if (!learning_) return;
    // Started and left to run: the home board follows the learning service's own state.
    platform::detach([](std::shared_ptr<LearningService> learning) -> QCoro::Task<> {
        // The service comes in as a parameter because parameters are copied into the coroutine's
        // frame. A capture would be lost with the temporary lambda once the coroutine is
        // suspended.
        QCoro::Task<Result<QList<ProgressLevel>>> progress = learning->fetchProgress();
        co_await std::move(progress);
    }(learning_));
    // A task of its own, so the groups do not wait for the progress to arrive.
    platform::detach([](std::shared_ptr<LearningService> learning) -> QCoro::Task<> {
        QCoro::Task<> groups = learning->ensureDifferenceGroupsLoaded();
        co_await std::move(groups);
    }(learning_));
}

RootsViewSnapshotPtr RootsController::captureView() const {
    auto s = std::make_shared<RootsViewSnapshot>();
    s->indexOpen = isIndexOpen.peek();
    s->root = root.peek();
    s->query = searchText.peek();
    s->ayahsBySurah = ayahsBySurah.peek();
    s->ayahsError = ayahsError.peek();
    s->lemmas = lemmas.peek();
    s->suggestionPreviewRootId = suggestionPreviewRootId.peek();
    // Copied deeply so that later edits to the live filters do not reach into the history. If
    // there are none, a fresh set is stored, so a snapshot has filters to restore.
    s->filters = filters.peek() ? filters.peek()->deepCopy() : std::make_shared<FilterParams>();
    s->definitions = definitions.peek();
    s->definitionSources = definitionSources.peek();
    s->definitionNotice = definitionNotice.peek();
    s->isOfflineDefinitions = isOfflineDefinitions.peek();
    s->downloadedSourceIds = downloadedSourceIds.peek();
    s->unavailableSourceId = unavailableSourceId.peek();
    s->tafsirText = tafsirText.peek();
    s->selectedTafsir = selectedTafsir.peek();
    s->listContext = listContext.peek();
    return s;
}

void RootsController::pushCurrentViewToHistory() {
    // The newest view is at the end; once kMaxHistory is passed, the oldest are dropped from the
    // front.
    viewHistory_.append(captureView());
    while (viewHistory_.size() > kMaxHistory) viewHistory_.removeFirst();
}

void RootsController::applyView(const RootsViewSnapshot& s) {
    // First, so that every load still running for the left view drops its answer.
    beginView();
    searchText = s.query;
    root = s.root;
    ayahsBySurah = s.ayahsBySurah;
    ayahsError = s.ayahsError;
    lemmas = s.lemmas;
    suggestionPreviewRootId = s.suggestionPreviewRootId;
    filters = s.filters;
    definitions.assignAll(s.definitions);
    definitionSources.assignAll(s.definitionSources);
    definitionNotice = s.definitionNotice;
    isOfflineDefinitions = s.isOfflineDefinitions;
    // Snapshots do not record loading flags. This one and isSearching are reset by hand, or a
    // spinner of the view being left could stay on.
    isLoadingDefinitions = false;
    downloadedSourceIds = s.downloadedSourceIds;
    unavailableSourceId = s.unavailableSourceId;
    tafsirText = s.tafsirText;
    selectedTafsir = s.selectedTafsir;
    listContext = s.listContext;
    isSearching = false;
    // Last: the screen switches between index and entry on this one.
    isIndexOpen = s.indexOpen;
    // A view left while its verses were loading would wait for them for ever: load them again.
    if (s.root && !s.root->root.value_or(QString()).isEmpty() && !s.ayahsBySurah && s.ayahsError.isEmpty())
        refetchAyahsForCurrentRoot();  // left to run
}

bool RootsController::goBackInRoots() {
    // An open entry with its own back handler goes first, and calling the handler counts as a step
    // back whatever it does.
    if (!isIndexOpen.peek() && root.peek() && backHandler.peek()) {
        // Copied before the call, so the handler may replace or clear backHandler while it runs.
        const std::function<void()> handler = backHandler.peek();
        handler();
        return true;
    }
    if (isIndexOpen.peek() && indexBackStep.peek()) {
        const std::function<bool()> step = indexBackStep.peek();
        // A false answer means the index had nothing to undo, and the history gets its turn.
        if (step()) return true;
    }
    if (viewHistory_.isEmpty()) return false;
    const RootsViewSnapshotPtr last = viewHistory_.takeLast();
    applyView(*last);
    return true;
}

bool RootsController::returnToView(const RootsViewSnapshotPtr& snapshot) {
    // Compares pointers, not contents, so another snapshot with equal values does not match. An
    // unknown snapshot leaves history and view untouched.
    for (qsizetype i = viewHistory_.size() - 1; i >= 0; --i) {
        if (viewHistory_.at(i) != snapshot) continue;
        // Drops the snapshot and all newer ones: with A, B, C and D stored, returning to B leaves
        // only A.
        viewHistory_.resize(i);
        applyView(*snapshot);
        return true;
    }
    return false;
}

void RootsController::expandAllAyahsTiles() {
    allAyahsExpanded = true;
    // The counter goes up on each call, so a second expand can be noticed even though
    // allAyahsExpanded was already true, for instance after single tiles were closed by hand.
    ayahsExpandToken = ayahsExpandToken.peek() + 1;
}

void RootsController::collapseAllAyahsTiles() {
    allAyahsExpanded = false;
    ayahsExpandToken = ayahsExpandToken.peek() + 1;
}

}  // namespace app
