// What a tap on a launcher card opens, after which checks, with which journey arguments.

#include "app/data/services/learning.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/tools/screens/learning.screen.h"
#include "app/presentation/word_image/word_image.open.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/async/detach.h"

#include <algorithm>

namespace app {

namespace {

const QString kJourneyRoute = QStringLiteral("/learning-journey");
const QString kGroupsPending = QStringLiteral("مجموعات التعلّم لم تُضَف إلى التطبيق بعد.");

// Null when no LearningService is registered, so the callers test it first. The tasks below keep
// the shared pointer across their waits, which keeps the service alive even if the screen goes.
std::shared_ptr<LearningService> learningRoutingLearningService() {
    return platform::tryFindShared<LearningService>();
}

// Wraps each chunk as a single element, so the nesting survives: {{a, b}, {c}} becomes a list of
// two entries, not three strings.
QVariantList chunksValue(const QList<QStringList>& chunks) {
    QVariantList out;
    for (const QStringList& c : chunks) out << QVariant(c);
    return out;
}

// Adds the arguments that both journey kinds share. The rootsStatusFilters key is left out
// altogether, not sent empty, when the selection has no custom statuses.
void appendScope(JourneyArguments& args, bool reviewMode, const LearningJourneyScopeSelection& selection) {
    args.append({QStringLiteral("reviewMode"), reviewMode});
    args.append({QStringLiteral("rootsScope"), learningJourneyScopeName(selection.scope())});
    if (selection.hasCustomStatuses()) args.append({QStringLiteral("rootsStatusFilters"), selection.statusNames()});
}

// Pushes a named route and waits for it to close; a screen gone meanwhile is fine.
QCoro::Task<> pushAndWait(QString route, QVariant argument) {
    auto* nav = platform::Nav::tryInstance();
    // With no navigator the task ends at once, and the caller goes on as if the screen had been
    // opened and closed.
    if (!nav) co_return;
    auto pushing = nav->push(std::move(route), std::move(argument));
    co_await std::move(pushing);
}

// Opens the groups page on these entries and waits for it to close; false when the app has no
// groups page yet, which the user is told.
QCoro::Task<bool> browseInGroups(QString title, QList<RootGroupBrowseEntry> entries, QColor accent,
                                 std::optional<DifferenceType> type) {
    if (!rootGroupsPages().browse) {
        GetSnackbars::shortSnackbar(kGroupsPending);
        co_return false;
    }
    platform::Page page;
    page.name = QStringLiteral("/root-groups-browse");
    // The builder captures copies, so it does not depend on this coroutine's parameters still
    // existing when it runs.
    page.screen = [title, entries, accent, type] { return rootGroupsPages().browse(title, entries, accent, type); };
    auto* nav = platform::Nav::tryInstance();
    // A missing navigator still counts as true. False is kept for the missing groups page, the one
    // case where callers skip their refetch.
    if (!nav) co_return true;
    auto pushing = nav->pushPage(std::move(page));
    co_await std::move(pushing);
    co_return true;
}

}  // namespace

// The map sorts by key, so the order of the arguments is lost, and a repeated key keeps the value
// that came last.
QVariantMap toVariantMap(const JourneyArguments& arguments) {
    QVariantMap out;
    for (const auto& [key, value] : arguments) out.insert(key, value);
    return out;
}

// Drops a pair only when both of its roots are blank. A pair with one root stays, so a later chunk
// may hold an empty string.
QList<DuoLearningPair> LearningScreen::duosWithRoots(const QList<DuoLearningPair>& pairs) {
    QList<DuoLearningPair> out;
    for (const DuoLearningPair& p : pairs)
        if (!p.firstRoot.root.trimmed().isEmpty() || !p.secondRoot.root.trimmed().isEmpty()) out << p;
    return out;
}

// Gives exactly one chunk of two strings per pair, in the same order, with a blank root kept as an
// empty string. openPairs relies on this to match the chunk at index i with the id at index i.
QList<QStringList> LearningScreen::chunksFromDuos(const QList<DuoLearningPair>& pairs) {
    QList<QStringList> out;
    for (const DuoLearningPair& p : pairs) out << QStringList{p.firstRoot.root.trimmed(), p.secondRoot.root.trimmed()};
    return out;
}

// Unlike chunksFromDuos, this leaves blank roots out of the entry. openPairs passes its pairs
// unfiltered, so a pair with two blank roots still yields an entry, with no roots but with its id
// in groupRef.
QList<RootGroupBrowseEntry> LearningScreen::browseEntriesFromDuos(const QList<DuoLearningPair>& pairs) {
    QList<RootGroupBrowseEntry> out;
    for (const DuoLearningPair& p : pairs) {
        RootGroupBrowseEntry e;
        for (const QString& r : {p.firstRoot.root.trimmed(), p.secondRoot.root.trimmed()})
            if (!r.isEmpty()) e.roots << r;
        e.groupRef = LearningGroupRef::duo(p.id);
        out << e;
    }
    return out;
}

// One matching root is enough to take the whole group, and an empty status set takes nothing. It
// reads the progress the service holds at that moment, so the progress should be fetched
// beforehand; resolveBinaryOrDifferenceScope asks for it.
bool LearningScreen::matchesSelectedStatuses(const QStringList& roots, const QSet<LearningJourneyRootStatus>& statuses,
                                             const LearningService& service) {
    if (statuses.isEmpty()) return false;
    const ProgressList& progress = service.progress.peek();
    return std::any_of(roots.begin(), roots.end(),
                       [&](const QString& r) { return statuses.contains(rootStatusForLearningJourney(r, progress)); });
}

// The chunks and duoIds travel as parallel lists: the id at index i belongs to the chunk at index
// i. Build both from the same filtered list, or the ids will name the wrong pairs.
JourneyArguments LearningScreen::pairJourneyArguments(const QString& title, const QList<QStringList>& chunks, const QList<qint64>& duoIds,
                                                      bool reviewMode, const LearningJourneyScopeSelection& selection) {
    QVariantList ids;
    for (qint64 id : duoIds) ids << QVariant(id);
    JourneyArguments args{
        {QStringLiteral("title"), title},
        {QStringLiteral("chunks"), chunksValue(chunks)},
        {QStringLiteral("duoIds"), ids},
        {QStringLiteral("type"), QStringLiteral("binary")},
    };
    appendScope(args, reviewMode, selection);
    return args;
}

// The groups go along in full as maps, parallel to the chunks. Their roots are as the service
// holds them, while the chunks from openDifference are trimmed and have no blanks, so the two can
// differ in length within a group.
JourneyArguments LearningScreen::differenceJourneyArguments(const QString& title, const QList<QStringList>& chunks, DifferenceType type,
                                                            const QList<DifferenceLearningGroup>& groups, bool reviewMode,
                                                            const LearningJourneyScopeSelection& selection) {
    QVariantList groupMaps;
    for (const DifferenceLearningGroup& g : groups) groupMaps << g.toJson().toVariantMap();
    JourneyArguments args{
        {QStringLiteral("title"), title},
        {QStringLiteral("chunks"), chunksValue(chunks)},
        {QStringLiteral("type"), QStringLiteral("difference")},
        {QStringLiteral("differenceType"), differenceTypeName(type)},
        {QStringLiteral("differenceGroups"), groupMaps},
    };
    appendScope(args, reviewMode, selection);
    return args;
}

// Hands back what the pushed page returned, or an invalid QVariant when there is no navigator.
QCoro::Task<QVariant> LearningScreen::openPracticeHub() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return QVariant();
    auto pushing = nav->push(QStringLiteral("/practice-hub"));
    QVariant result = co_await std::move(pushing);
    co_return result;
}

// Starts the fetch behind the card again without waiting for it. Single and familiar cards have
// nothing to fetch here, and a difference card without a type falls back to diff, as it does in
// openDifference.
void LearningScreen::retryCard(const RootCardData& card) {
    auto service = learningRoutingLearningService();
    if (!service) return;
    switch (card.category) {
    case RootCategory::binary: service->fetchDuos(); return;
    case RootCategory::wordImage: service->fetchRootPhotos(); return;
    case RootCategory::difference: service->fetchDifference(card.differenceType.value_or(DifferenceType::diff)); return;
    case RootCategory::single:
    case RootCategory::familiar: return;
    }
}

// The card is taken by value because the task can outlive the caller's copy. For binary and
// difference cards it ends only after the whole flow, closing refetch included; the other cards
// are done as soon as their page is pushed.
QCoro::Task<> LearningScreen::onCardTap(RootCardData card) {
    switch (card.category) {
    case RootCategory::single: {
        if (!rootGroupsPages().learningHub) {
            GetSnackbars::shortSnackbar(kGroupsPending);
            co_return;
        }
        platform::Page page;
        page.name = QStringLiteral("/groups-learning-hub");
        page.screen = rootGroupsPages().learningHub;
        if (auto* nav = platform::Nav::tryInstance()) nav->pushPage(page);
        co_return;
    }
    case RootCategory::wordImage:
        if (auto* nav = platform::Nav::tryInstance()) nav->pushPage(wordImageListPage());
        co_return;
    case RootCategory::familiar:
        if (auto* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/quick-learning")));
        co_return;
    case RootCategory::binary: {
        auto opening = openPairs(std::move(card));
        co_await std::move(opening);
        co_return;
    }
    case RootCategory::difference: {
        auto opening = openDifference(std::move(card));
        co_await std::move(opening);
        co_return;
    }
    }
}

// The progress is fetched before the sheet opens because a custom choice is later matched against
// it. The outcome of that fetch is not looked at, so the sheet opens even after a failure. An
// empty result means no scope was chosen, and both callers stop there.
QCoro::Task<std::optional<LearningJourneyScopeSelection>> LearningScreen::resolveBinaryOrDifferenceScope() {
    auto service = learningRoutingLearningService();
    if (service && !service->progress.peek()) {
        auto fetching = service->fetchProgress();
        co_await std::move(fetching);
    }
    auto asking = showLearningJourneyScopeSheet(std::nullopt, {}, true, std::nullopt);
    std::optional<LearningJourneyScopeSelection> selection = co_await std::move(asking);
    co_return selection;
}

QCoro::Task<> LearningScreen::openPairs(RootCardData card) {
    // Expires once the screen's alive_ is gone. It is tested after the first fetch and again
    // before the closing refetch, since the screen can be destroyed during either wait.
    std::weak_ptr<bool> alive = alive_;
    auto service = learningRoutingLearningService();
    if (!service) co_return;
    if (service->duos.peek().isEmpty()) {
        // Nothing held: perhaps the first fetch failed. Ask again, and say which it was.
        auto fetching = service->fetchDuos();
        const Result<QList<DuoLearningPair>> fetched = co_await std::move(fetching);
        if (alive.expired()) co_return;
        // Looks at the held list again and not at the fetch result, so pairs that are there by now
        // are used even if this fetch failed.
        if (service->duos.peek().isEmpty()) {
            GetSnackbars::shortSnackbar(fetched ? QStringLiteral("لا توجد ثنائيات للتعلم") : fetched.error().userMessage());
            co_return;
        }
    }
    auto resolving = resolveBinaryOrDifferenceScope();
    const std::optional<LearningJourneyScopeSelection> selection = co_await std::move(resolving);
    if (!selection) co_return;
    // Read only after the sheet has closed, and copied, so the filtering and the review flag below
    // work on one unchanging list.
    const QList<DuoLearningPair> pairs = service->duos.peek();
    if (selection->scope() == LearningJourneyScope::groupsOnly) {
        auto browsing = browseInGroups(card.title, browseEntriesFromDuos(pairs), card.accent, std::nullopt);
        if (!co_await std::move(browsing)) co_return;
    } else {
        QList<DuoLearningPair> candidates;
        for (const DuoLearningPair& p : pairs) {
            switch (selection->scope()) {
            case LearningJourneyScope::all: candidates << p; break;
            case LearningJourneyScope::custom:
                if (matchesSelectedStatuses({p.firstRoot.root, p.secondRoot.root}, selection->statuses(), *service)) candidates << p;
                break;
            case LearningJourneyScope::newOnly:
                if (!p.learned) candidates << p;
                break;
            // Handled by the branch above; listed here so the switch names this scope too.
            case LearningJourneyScope::groupsOnly: break;
            }
        }
        // Filter first, then derive: chunks and ids both come from kept, which keeps their indexes
        // in step.
        const QList<DuoLearningPair> kept = duosWithRoots(candidates);
        const QList<QStringList> chunks = chunksFromDuos(kept);
        if (chunks.isEmpty()) {
            GetSnackbars::shortSnackbar(selection->scope() == LearningJourneyScope::newOnly ? QStringLiteral("لقد أنجزت جميع الثنائيات")
                                                                                           : QStringLiteral("لا توجد ثنائيات متاحة حالياً"));
            co_return;
        }
        QList<qint64> ids;
        for (const DuoLearningPair& p : kept) ids << p.id;
        // Judged over all held pairs, not just the kept ones. Review needs scope all and every
        // pair learned: three learned out of three gives true, two out of three gives false, and
        // newOnly or custom gives false whatever the flags.
        const bool anyUnlearned = std::any_of(pairs.begin(), pairs.end(), [](const DuoLearningPair& p) { return !p.learned; });
        const bool anyLearned = std::any_of(pairs.begin(), pairs.end(), [](const DuoLearningPair& p) { return p.learned; });
        const bool review = selection->scope() == LearningJourneyScope::all && !anyUnlearned && anyLearned;
        auto journey = pushAndWait(kJourneyRoute, toVariantMap(pairJourneyArguments(card.title, chunks, ids, review, *selection)));
        co_await std::move(journey);
    }
    // The refetch picks up learned flags that may have changed while the journey or the groups
    // page was open. It is skipped when the screen has gone.
    if (alive.expired()) co_return;
    auto refetch = service->fetchDuos();
    co_await std::move(refetch);
}

// Follows the same path as openPairs, but the service holds a separate list for each difference
// type, so the type is settled once at the top and used for the check, both fetches and the
// journey.
QCoro::Task<> LearningScreen::openDifference(RootCardData card) {
    std::weak_ptr<bool> alive = alive_;
    auto service = learningRoutingLearningService();
    if (!service) co_return;
    const DifferenceType type = card.differenceType.value_or(DifferenceType::diff);
    if (service->differenceGroupsOf(type).peek().isEmpty()) {
        // Nothing held: perhaps the first fetch failed. Ask again, and say which it was.
        auto fetching = service->fetchDifference(type);
        const Result<QList<DifferenceLearningGroup>> fetched = co_await std::move(fetching);
        if (alive.expired()) co_return;
        if (service->differenceGroupsOf(type).peek().isEmpty()) {
            GetSnackbars::shortSnackbar(fetched ? QStringLiteral("لا توجد مجموعات دلالية للتعلم") : fetched.error().userMessage());
            co_return;
        }
    }
    auto resolving = resolveBinaryOrDifferenceScope();
    const std::optional<LearningJourneyScopeSelection> selection = co_await std::move(resolving);
    if (!selection) co_return;
    const QList<DifferenceLearningGroup> groups = service->differenceGroupsOf(type).peek();
    if (selection->scope() == LearningJourneyScope::groupsOnly) {
        auto browsing = browseInGroups(card.title, browseEntriesFromDifferenceGroups(groups, type), card.accent, type);
        if (!co_await std::move(browsing)) co_return;
    } else {
        QList<QStringList> chunks;
        QList<DifferenceLearningGroup> selected;
        for (const DifferenceLearningGroup& g : groups) {
            // The roots as stored, used for the status match; the trimmed copies that form the
            // chunk are made further down, only for groups that are taken.
            QStringList raw;
            for (const DifferenceRootEntry& r : g.roots) raw << r.root;
            bool take = false;
            switch (selection->scope()) {
            case LearningJourneyScope::all: take = true; break;
            case LearningJourneyScope::custom: take = matchesSelectedStatuses(raw, selection->statuses(), *service); break;
            case LearningJourneyScope::newOnly: take = !g.learned; break;
            case LearningJourneyScope::groupsOnly: break;
            }
            if (!take) continue;
            QStringList roots;
            for (const QString& r : raw)
                if (!r.trimmed().isEmpty()) roots << r.trimmed();
            // A group left with no roots is dropped before either append, so chunks and selected
            // grow together and stay parallel. Blank roots vanish here: {" ", "a "} becomes the
            // chunk {"a"}, where a pair would keep an empty slot.
            if (roots.isEmpty()) continue;
            chunks << roots;
            selected << g;
        }
        if (chunks.isEmpty()) {
            GetSnackbars::shortSnackbar(selection->scope() == LearningJourneyScope::newOnly
                                            ? QStringLiteral("لقد أنجزت جميع مجموعات التباين الدلالي")
                                            : QStringLiteral("لا توجد مجموعات دلالية متاحة حالياً"));
            co_return;
        }
        // all_of is true for an empty list, but this point is reached only with at least one
        // chunk, so there is at least one group. Like the pairs, it looks at all held groups, not
        // just the selected ones.
        const bool review = selection->scope() == LearningJourneyScope::all &&
                            std::all_of(groups.begin(), groups.end(), [](const DifferenceLearningGroup& g) { return g.learned; });
        auto journey =
            pushAndWait(kJourneyRoute, toVariantMap(differenceJourneyArguments(card.title, chunks, type, selected, review, *selection)));
        co_await std::move(journey);
    }
    if (alive.expired()) co_return;
    auto refetch = service->fetchDifference(type);
    co_await std::move(refetch);
}

}  // namespace app
