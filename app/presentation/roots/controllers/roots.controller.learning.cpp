// The shown root's learning level: reading it, saving it (a guest's choices are kept and saved
// in bulk after a sign-in through the guest sheet), the "opened" level and the next-step
// suggestions that come with a level.
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/shared/guest_sign_in.sheet.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/async/detach.h"

#include <cmath>

namespace app {

namespace {

// Looks the root up by its text in the levels the learning service holds; the first match wins.
// None also covers a missing service, an entry without text and a list that isn't there, so
// callers needn't tell these apart.
std::optional<ProgressLevel> listedProgress(const LearningService* learning, const std::optional<QString>& rootText) {
    if (!learning || !rootText || !learning->progress.peek()) return std::nullopt;
    for (const ProgressLevel& p : *learning->progress.peek())
        if (p.root == rootText) return p;
    return std::nullopt;
}

// Callers rely on this check before they dereference the id: past it, the entry exists, has an id
// and is of the root category.
bool takesPart(const std::optional<RootSearchResult>& r) { return r && r->id && r->category == WordCategory::root; }

}  // namespace

// Three answers, not two: connected, not connected, or unknown. A caller comparing with true
// treats unknown like offline.
QCoro::Task<std::optional<bool>> RootsController::connectionState() {
    auto* connectivity = platform::tryFind<ConnectivityService>();
    if (!connectivity) co_return std::nullopt;
    try {
        QCoro::Task<bool> asked = connectivity->hasInternetConnection();
        const bool online = co_await std::move(asked);
        co_return online;
    } catch (...) {
        co_return std::nullopt;
    }
}

// The level on the shown record comes first; the service's list is asked only when the record has
// no progress, or has progress without a level.
std::optional<double> RootsController::currentProgressLevel() const {
    const std::optional<RootSearchResult>& shown = root.peek();
    if (!shown) return std::nullopt;
    if (shown->progress && shown->progress->level) return shown->progress->level;
    const std::optional<ProgressLevel> listed = listedProgress(learning_.get(), shown->root);
    return listed ? listed->level : std::nullopt;
}

std::optional<int> RootsController::normalizedProgressLevel() const {
    const std::optional<double> level = currentProgressLevel();
    if (!level) return std::nullopt;
    const int rounded = int(std::round(*level));  // halves away from zero
    // With the rounding above, 0.5 gives 1 and 2.5 gives 3, while 0.4 gives 0 and 3.5 gives 4,
    // which both end as none.
    if (rounded < 1 || rounded > 3) return std::nullopt;
    return rounded;
}

// Asks whether a progress entry exists, not whether it has a level: this can be true while
// currentProgressLevel gives none.
bool RootsController::hasLearningProgress() const {
    const std::optional<RootSearchResult>& shown = root.peek();
    if (!shown) return false;
    return shown->progress || listedProgress(learning_.get(), shown->root);
}

QCoro::Task<bool> RootsController::saveLearningProgress(double level, bool silent) {
    auto alive = keepAlive();
    const std::optional<RootSearchResult> saving = root.peek();
    if (!saving || !saving->id || !learning_) {
        if (!silent) GetSnackbars::shortSnackbar(QStringLiteral("حدث خطأ أثناء حفظ التقدم"));
        co_return false;
    }
    // Checked after the id, so a guest is asked to sign in only for an entry whose level could be
    // saved. A silent save by a guest ends here without a prompt and without a pending choice.
    if (!auth_ || !auth_->isLoggedIn.peek()) {
        if (!silent) promptGuestProgressSignIn(level);
        co_return false;
    }
    std::shared_ptr<LearningService> learning = learning_;
    // A copy, since root may change while the save runs; its id later tells whether the answer
    // still belongs to the entry on screen.
    const RootSearchResult record = *saving;
    std::function<QCoro::Task<Result<ProgressLevel>>()> save = [learning, record, level] {
        return learning->saveLearningLevel(record, level);
    };
    // Silent saves (the "opened" level) run without the blocking overlay.
    QCoro::Task<Result<ProgressLevel>> running =
        silent ? save() : GetSnackbars::loading<Result<ProgressLevel>>(std::move(save));
    const Result<ProgressLevel> saved = co_await std::move(running);
    if (isClosed()) co_return false;
    if (!saved) {
        GetSnackbars::shortSnackbar(Message::fromFailure(saved.error()).toString());
        co_return false;
    }
    if (!silent) GetSnackbars::shortSnackbar(QStringLiteral("تم حفظ التقدم"));
    const ProgressLevel p = *saved;
    if (!p.id || !p.level) co_return false;
    // The user moved on: the save counts, the new root's record stays as it is.
    if (!root.peek() || root.peek()->id != record.id) co_return true;
    root = root.peek()->copyWithProgress(p.id, p.level, p.progressNextRoots, p.progressNextGroups);
    // The suggestions that came with the save are this root's preview.
    suggestionPreviewRootId = root.peek()->id;
    co_return true;
}

QCoro::Task<> RootsController::recordRootOpened() {
    auto alive = keepAlive();
    const std::optional<RootSearchResult> opened = root.peek();
    if (!takesPart(opened)) co_return;
    // View number and root id together: a second call for id 7 in view 4 stops below, but the same
    // root opened again as view 5 is recorded again.
    const std::pair<int, qint64> pair{viewSerial_, *opened->id};
    if (lastOpenedRecord_ == pair) co_return;
    // Set before the first wait, so a call arriving during the connection check is already turned
    // away. It stays set when the check finds no connection, so this view does not try again.
    lastOpenedRecord_ = pair;
    QCoro::Task<std::optional<bool>> asked = connectionState();
    const std::optional<bool> online = co_await std::move(asked);
    if (isClosed() || online != true || viewSerial_ != pair.first) co_return;
    // Must be read before the save: a successful save writes progress into the shown record, and
    // the answer would then be true.
    const bool hadNone = !hasLearningProgress();
    // Never lower a level: a familiar root (0.5) keeps its level.
    const double level = openedRootProgressLevel(currentProgressLevel());
    QCoro::Task<bool> saving = saveLearningProgress(level, true);
    const bool saved = co_await std::move(saving);
    if (!saved || !hadNone || isClosed() || viewSerial_ != pair.first) co_return;
    // The save has just marked this root's preview as loaded, which would make the load below
    // return at once; clearing the mark lets it ask the service.
    suggestionPreviewRootId = std::nullopt;
    QCoro::Task<> preview = loadSuggestionPreviewForCurrentRoot();
    co_await std::move(preview);
}

QCoro::Task<> RootsController::loadSuggestionPreviewForCurrentRoot() {
    auto alive = keepAlive();
    const std::optional<RootSearchResult> shown = root.peek();
    if (!takesPart(shown) || !learning_) co_return;
    const std::optional<ProgressLevel> own = shown->progress;
    const std::optional<ProgressLevel> listed = listedProgress(learning_.get(), shown->root);
    if (!own && !listed) co_return;
    if (suggestionPreviewRootId.peek() == shown->id) co_return;
    // Marked before the request, so overlapping calls for one root ask only once. A failed or
    // empty answer leaves the mark in place.
    suggestionPreviewRootId = shown->id;
    QCoro::Task<Result<LearningSuggestions>> asked = learning_->fetchSuggestionPreview(*shown->id);
    const Result<LearningSuggestions> suggestions = co_await std::move(asked);
    if (isClosed() || !root.peek() || root.peek()->root != shown->root) co_return;
    if (!suggestions || suggestions->isEmpty()) co_return;
    // Id and level fall back separately: a record with an id but no level keeps its id and takes
    // the listed level.
    const std::optional<qint64> id = own && own->id ? own->id : (listed ? listed->id : std::nullopt);
    const LearningLevel level = own && own->level ? own->level : (listed ? listed->level : std::nullopt);
    if (!id || !level) co_return;
    // Read again after the wait, because a save may have updated the record meanwhile. If it has
    // progress by now, only its suggestions are replaced.
    const RootSearchResult current = *root.peek();
    if (!current.progress)
        root = current.copyWithProgress(id, level, suggestions->nextRoots, suggestions->nextGroups);
    else
        root = current.copyWithProgressSuggestions(*suggestions);
}

void RootsController::promptGuestProgressSignIn(double level) {
    const QString text = root.peek() ? root.peek()->root.value_or(QString()).trimmed() : QString();
    if (!text.isEmpty()) {
        // A root chosen again moves to the end with its new level: (A, 1), (B, 2), then A at 3
        // gives (B, 2), (A, 3).
        pendingGuestProgress_.removeIf([&text](const GuestLevel& g) { return g.first == text; });
        pendingGuestProgress_.append({text, level});
    }
    // Comes after the choice is stored, so the level is kept even when no prompt is shown.
    if (isAppSheetOpen()) return;
    // Left to run: the sheet's own buttons decide what follows.
    showGuestProgressSignInSheet(goToSignInAndFlushGuestProgress(), QStringLiteral("سجّل الدخول لحفظ مستواك"),
                                 QStringLiteral("لحفظ مستوى تعلّمك لهذا الجذر ومتابعة تقدمك وإحصائياتك، يلزم تسجيل "
                                                "الدخول. سيتم حفظ اختيارك تلقائياً بعد تسجيل الدخول."));
}

std::function<void()> RootsController::goToSignInAndFlushGuestProgress() {
    // The sheet may hold this callback longer than the controller lives; the pointer turns null
    // then and the callback does nothing.
    QPointer<RootsController> self(this);
    return [self] {
        if (!self) return;
        // Armed before the sign-in page opens, so that the change to signed in finds its listener.
        self->armGuestFlush();
        if (auto* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/auth")));
    };
}

void RootsController::armGuestFlush() {
    if (!auth_) return;
    // Choosing sign-in twice must leave one listener, or a single sign-in would start two flushes.
    if (guestFlushWorker_) QObject::disconnect(guestFlushWorker_);
    guestFlushWorker_ = platform::ever(auth_->isLoggedIn, this, [this] {
        // A change to signed out leaves the listener waiting.
        if (!auth_->isLoggedIn.peek()) return;
        QObject::disconnect(guestFlushWorker_);
        guestFlushWorker_ = {};
        flushGuestProgress();
    });
}

QCoro::Task<> RootsController::flushGuestProgress() {
    auto alive = keepAlive();
    if (pendingGuestProgress_.isEmpty() || !learning_) co_return;
    // One bulk save per level, levels in order of first appearance.
    QList<std::pair<double, QStringList>> byLevel;
    // For example (A, 1), (B, 2), (C, 1) becomes level 1 with A and C, then level 2 with B: two
    // requests instead of three.
    for (const GuestLevel& g : pendingGuestProgress_) {
        auto it = std::find_if(byLevel.begin(), byLevel.end(), [&g](const auto& e) { return e.first == g.second; });
        if (it == byLevel.end()) byLevel.append({g.second, QStringList{g.first}});
        else it->second.append(g.first);
    }
    // Emptied before the first wait, so choices made while the saves run collect in a fresh list
    // and are not wiped afterwards.
    pendingGuestProgress_.clear();
    QList<GuestLevel> failed;
    for (const auto& [level, roots] : byLevel) {
        QCoro::Task<Result<void>> bulk = learning_->saveLearningLevelsBulk(roots, level);
        const Result<void> saved = co_await std::move(bulk);
        if (isClosed()) co_return;
        // Levels succeed or fail one by one; a failed one is set aside with its roots and the loop
        // goes on.
        if (saved) continue;
        GetSnackbars::shortSnackbar(Message::fromFailure(saved.error()).toString());
        for (const QString& r : roots) failed.append({r, level});
    }
    if (failed.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("تم حفظ تقدمك بنجاح"));
        co_return;
    }
    // Kept for the next connection; a level chosen meanwhile for the same root wins.
    for (const GuestLevel& g : failed)
        if (std::none_of(pendingGuestProgress_.begin(), pendingGuestProgress_.end(),
                         [&g](const GuestLevel& p) { return p.first == g.first; }))
            pendingGuestProgress_.append(g);
    // Replaces the listener of an earlier failed flush, so one restored connection starts one
    // retry.
    if (guestRetryWorker_) QObject::disconnect(guestRetryWorker_);
    guestRetryWorker_ = listenInternetRestored(
        [this] {
            QObject::disconnect(guestRetryWorker_);
            // Dropped before the retry, which registers a new listener if saves fail again. When
            // the user is signed out by then, the levels simply stay pending.
            guestRetryWorker_ = {};
            if (auth_ && auth_->isLoggedIn.peek()) flushGuestProgress();
        },
        this);
}

}  // namespace app
