/*
 * Opens a learning journey over a list of roots and gives other flows a weak handle on a running
 * one. Most openings first settle the scope: progress is fetched if absent, the scope sheet
 * appears when some root is already learned, and a choice that matches nothing stops the flow. The
 * scope keys are then merged into one argument map, which reaches the navigator as a push, a
 * replace, or a pop followed by a delayed push. The navigator, the learning service and the
 * controller are looked up when needed, and the code allows for each being absent.
 */
#include "app/presentation/learning_journey/learning_journey.open.h"

#include "app/data/services/learning.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_journey/widgets/learning_journey_scope.sheet.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/async/detach.h"

#include <QPointer>
#include <QVariantList>

namespace app {

namespace {

constexpr qint64 kReplaceOverlayMs = 500;
const QString kComposedTitle = QStringLiteral("تكوين مجموعة");

QString route() { return QString::fromLatin1(kLearningJourneyRoute); }

// The inner list is wrapped in a QVariant so that it is appended as one element; streaming a bare
// list would append its items and flatten the result. Roots a and b become [[a], [b]].
QVariantList oneChunkPerRoot(const QStringList& roots) {
    QVariantList chunks;
    for (const QString& r : roots) chunks << QVariant(QVariantList{r});
    return chunks;
}

// The scope keys of the map, or none when the journey is not to open.
QCoro::Task<std::optional<QVariantMap>> resolveScopeArgs(QStringList roots, QString title) {
    ProgressList progress;
    if (auto* learning = platform::tryFind<LearningService>()) {
        // The fetch result itself is not used: progress is read again from the service afterwards.
        // If it is still absent, no root counts as learned, so the sheet is skipped and the scope
        // stays at new only.
        if (!learning->progress.peek()) {
            QCoro::Task<Result<QList<ProgressLevel>>> fetch = learning->fetchProgress();
            co_await std::move(fetch);
        }
        progress = learning->progress.peek();
    }
    LearningJourneyScopeSelection selection = LearningJourneyScopeSelection::newOnly();
    if (groupHasLearnedRoots(roots, progress)) {
        QCoro::Task<std::optional<LearningJourneyScopeSelection>> sheet =
            showLearningJourneyScopeSheet(progress, roots, false, title);
        const std::optional<LearningJourneyScopeSelection> chosen = co_await std::move(sheet);
        // Dismissing the sheet cancels the opening, which callers see as an empty optional.
        if (!chosen) co_return std::nullopt;
        selection = *chosen;
    }
    // The filtered list serves only as a check that something would remain. The journey still
    // receives all the roots as chunks, together with the scope keys returned below.
    if (rootsForLearningJourneySelection(roots, progress, selection).isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد جذور مطابقة لهذا الاختيار"));
        co_return std::nullopt;
    }
    QVariantMap scope{{QStringLiteral("rootsScope"), learningJourneyScopeName(selection.scope())}};
    if (selection.hasCustomStatuses()) scope.insert(QStringLiteral("rootsStatusFilters"), selection.statusNames());
    std::optional<QVariantMap> out = scope;
    co_return out;
}

// The extra keys go in last, so one that repeats title, chunks or type replaces the value set
// here.
QVariantMap singleJourneyMap(const QString& title, const QStringList& roots, const QVariantMap& extra) {
    QVariantMap m{{QStringLiteral("title"), title},
                  {QStringLiteral("chunks"), oneChunkPerRoot(roots)},
                  {QStringLiteral("type"), QStringLiteral("single")}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
    return m;
}

// Closes the journey that asked, shows the overlay for a moment, then opens the new journey on
// top (a second "/learning-journey" on the stack is allowed).
QCoro::Task<> replaceAfterPause(QVariantMap arguments) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    // The pop comes before the overlay and the pause, so the old journey leaves the stack before
    // the new one is pushed.
    nav->pop();
    QPointer<QWidget> overlay = GetSnackbars::showLoadingOverlay();
    QCoro::Task<> pause = platform::Clock::current().delay(kReplaceOverlayMs);
    co_await std::move(pause);
    // The overlay may have been destroyed during the pause; the QPointer is then null and the
    // delete does nothing.
    delete overlay.data();
    // The navigator is looked up again because it may have gone while this coroutine was
    // suspended.
    if (auto* still = platform::Nav::tryInstance()) still->push(route(), arguments);
}

}  // namespace

QStringList rootsForLearningJourneySelection(const QStringList& roots, const ProgressList& progress,
                                             const LearningJourneyScopeSelection& selection) {
    switch (selection.scope()) {
    case LearningJourneyScope::all:
    case LearningJourneyScope::groupsOnly: return roots;
    case LearningJourneyScope::newOnly: return filterRootsNewOnly(roots, progress);
    case LearningJourneyScope::custom: return filterRootsByStatuses(roots, progress, selection.statuses());
    }
    return roots;
}

bool learningJourneyAvailable() {
    auto* nav = platform::Nav::tryInstance();
    return nav && nav->hasRoute(route());
}

QStringList rootNamesFromModels(const QList<RootModel>& models) {
    QStringList out;
    for (const RootModel& m : models) {
        const QString text = m.root.value_or(QString()).trimmed();
        if (!text.isEmpty()) out << text;
    }
    return out;
}

QCoro::Task<> openLearningJourneyWithRootsAsync(QString title, QStringList roots, std::function<QCoro::Task<>()> onReturn,
                                                bool replaceRoute) {
    if (roots.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد جذور للتعلم"));
        co_return;
    }
    QCoro::Task<std::optional<QVariantMap>> resolving = resolveScopeArgs(roots, title);
    const std::optional<QVariantMap> scope = co_await std::move(resolving);
    // Looked up only after the scope is settled, since the sheet can keep the coroutine suspended
    // for as long as the learner takes to answer.
    auto* nav = platform::Nav::tryInstance();
    if (!scope || !nav) co_return;
    const QVariantMap arguments = singleJourneyMap(title, roots, *scope);
    QCoro::Task<QVariant> opened = replaceRoute ? nav->replace(route(), arguments) : nav->push(route(), arguments);
    if (!onReturn) co_return;  // the route stays open; its task is dropped unawaited
    // This completes when the opened route is left, so the callback runs after the journey and not
    // beside it.
    co_await std::move(opened);
    QCoro::Task<> after = onReturn();
    co_await std::move(after);
}

QCoro::Task<> openLearningJourneyWithRootModelsAsync(QString title, QList<RootModel> models) {
    const QStringList roots = rootNamesFromModels(models);
    QCoro::Task<> open = openLearningJourneyWithRootsAsync(title, roots);
    co_await std::move(open);
}

namespace {

// The scope of a composed group's journey, carrying how it was composed; none without roots
// (said in a snackbar) or when it cannot be resolved.
QCoro::Task<std::optional<QVariantMap>> composedTopicGroupScope(QStringList roots, TopicGroupComposeOptions options) {
    if (roots.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد جذور للتعلم"));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QVariantMap>> resolving = resolveScopeArgs(roots, kComposedTitle);
    std::optional<QVariantMap> scope = co_await std::move(resolving);
    // The options travel as a plain map beside the scope keys, and only when a scope was settled.
    if (scope) scope->insert(QStringLiteral("topicGroupCompose"), options.toJson().toVariantMap());
    co_return scope;
}

}  // namespace

QCoro::Task<> openLearningJourneyForComposedTopicGroup(QStringList roots, TopicGroupComposeOptions options) {
    QCoro::Task<std::optional<QVariantMap>> resolving = composedTopicGroupScope(roots, options);
    const std::optional<QVariantMap> scope = co_await std::move(resolving);
    auto* nav = platform::Nav::tryInstance();
    if (!scope || !nav) co_return;
    // Detached, so this coroutine finishes once the journey is pushed instead of waiting for the
    // learner to leave it.
    platform::detach(nav->push(route(), singleJourneyMap(kComposedTitle, roots, *scope)));
}

QCoro::Task<> replaceLearningJourneyForComposedTopicGroup(QStringList roots, TopicGroupComposeOptions options) {
    QCoro::Task<std::optional<QVariantMap>> resolving = composedTopicGroupScope(roots, options);
    const std::optional<QVariantMap> scope = co_await std::move(resolving);
    // The scope is settled before anything closes, so dismissing the sheet leaves the asking
    // journey in place.
    if (!scope) co_return;
    QCoro::Task<> replacing = replaceAfterPause(singleJourneyMap(kComposedTitle, roots, *scope));
    co_await std::move(replacing);
}

QCoro::Task<> replaceLearningJourneyForSuggestion(ProgressSuggestedGroup group) {
    const QStringList roots = group.unlearnedRoots;
    // No scope is asked for here: the roots are the group's unlearned ones, and the map carries no
    // scope key.
    QCoro::Task<> replacing = replaceAfterPause(singleJourneyMap(group.name, roots, {}));
    co_await std::move(replacing);
}

JourneyHandle JourneyHandle::made() {
    JourneyHandle handle;
    auto& registry = platform::Registry::instance();
    // Tests for an existing controller first, because findShared would make one that is only
    // registered.
    if (!registry.isMade<LearningJourneyController>()) return handle;
    handle.journey_ = registry.findShared<LearningJourneyController>();
    handle.set_ = true;
    return handle;
}

JourneyHandle JourneyHandle::registered() {
    JourneyHandle handle;
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<LearningJourneyController>()) return handle;
    handle.journey_ = registry.findShared<LearningJourneyController>();
    handle.set_ = true;
    return handle;
}

// A handle that was never set also reads as gone; isSet tells the two cases apart. The queries
// below answer false or 0 when the controller has gone.
bool JourneyHandle::isGone() const {
    const std::shared_ptr<LearningJourneyController> journey = journey_.lock();
    return !journey || journey->isClosed();
}

bool JourneyHandle::isPlanSession() const {
    const std::shared_ptr<LearningJourneyController> journey = journey_.lock();
    return journey && journey->planSession.peek();
}

bool JourneyHandle::isEnded() const {
    const std::shared_ptr<LearningJourneyController> journey = journey_.lock();
    return journey && journey->isEnded.peek();
}

int JourneyHandle::loadedChunkCount() const {
    const std::shared_ptr<LearningJourneyController> journey = journey_.lock();
    return journey ? int(journey->loadedChunks.peek().size()) : 0;
}

QCoro::Task<> JourneyHandle::restartWithChunks(QList<QStringList> chunks) const {
    // The local shared pointer keeps the controller alive until the awaited restart has finished.
    const std::shared_ptr<LearningJourneyController> journey = journey_.lock();
    if (!journey) co_return;
    QCoro::Task<> restart = journey->restartWithChunks(std::move(chunks));
    co_await std::move(restart);
}

// Returns a reference to one function-local slot, so assigning through it changes what later
// callers see. Test it before calling: invoking an empty std::function throws
// std::bad_function_call.
std::function<QCoro::Task<>()>& nextPlanSessionRound() {
    static std::function<QCoro::Task<>()> next;
    return next;
}

void dropJourneyOffItsRoute() {
    auto& registry = platform::Registry::instance();
    auto* nav = platform::Nav::tryInstance();
    // Without a navigator the top route is unknown, so the controller stays registered.
    if (nav && registry.isRegistered<LearningJourneyController>() && nav->currentPage().name != QLatin1String(kLearningJourneyRoute))
        registry.remove<LearningJourneyController>({}, true);
}

}  // namespace app
