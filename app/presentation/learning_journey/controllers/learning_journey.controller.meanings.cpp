// The meaning shown on each card: one definitions fetch per root for the session, a pick that
// wins over a fetch still running, the fallbacks when nothing is found, and the source labels.
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"

#include "app/data/services/roots_online.service.h"
#include "app/data/services/definition_sources_catalog.service.h"
#include "app/data/services/source_favorites.service.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"

#include <exception>

namespace app {

namespace {

// Finds the meaning text for each card's root and remembers where it came from. Cards ask through
// ensureComprehensiveMeaning, which starts at most one fetch per root at a time; the fetch ends
// either in meaningsByRoot or in missingMeanings, and the getters derive text, label, pending
// state and failure from those. A pick by the user writes to the same maps. Changing the default
// source empties them and raises the generation, so late answers are discarded.
const QString kDefaultSourceName = QStringLiteral("المعنى الجامع للجذر");

// Both reads and writes use this trimmed form as the key; an untrimmed key would miss the cached
// entry.
QString rootKey(const RootSearchResult& record) { return record.root.value_or(QString()).trimmed(); }

bool notBlank(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

}  // namespace

std::optional<QString> LearningJourneyController::defaultSourceSlug() const {
    return SourceFavoritesService::app().getDefault();
}

void LearningJourneyController::ensureComprehensiveMeaning(const RootSearchResult& record) {
    const QString root = rootKey(record);
    if (!root.isEmpty() && !meaningsByRoot.peek().contains(root)) fetchMeaning(root);
}

void LearningJourneyController::fetchMeaning(const QString& root) {
    // The set is marked before the fetch starts, so several cards or rebuilds asking for one root
    // share a single request.
    if (requestedMeanings.contains(root)) return;
    requestedMeanings.insert(root);
    runMeaningFetch(root, meaningGeneration_);
}

// The root is taken by value because it is used after the waits, when the string behind
// fetchMeaning's reference may be gone.
QCoro::Task<> LearningJourneyController::runMeaningFetch(QString root, quint64 generation) {
    auto alive = keepAlive();
    // After the build that asked for it.
    QCoro::Task<> turn = platform::yieldTurn();
    co_await std::move(turn);
    if (isClosed()) co_return;
    const RootsOnlineService roots = RootsOnlineService::app();
    QList<RootDefinitionModel> definitions;
    // A service that is not open counts as failed but leaves no Failure, so the root is marked
    // missing without a reason to show.
    bool failed = !roots.isOpen();
    std::optional<Failure> failure;
    if (roots.isOpen()) {
        auto call = [roots, root] { return roots.definitions(root); };
        QCoro::Task<Result<QList<RootDefinitionModel>>> fetch = safeCall(call);
        Result<QList<RootDefinitionModel>> fetched = co_await std::move(fetch);
        if (fetched) definitions = *fetched;
        else {
            failed = true;
            failure = fetched.error();
        }
    }
    if (isClosed() || generation != meaningGeneration_) co_return;
    if (failed) {
        // Forgetting the request is what lets fetchMeaning ask again. The failure is stored before
        // missingMeanings changes, because meaningFailures is a plain hash and readers look into
        // it when the set announces the root.
        requestedMeanings.remove(root);
        if (failure) meaningFailures.insert(root, failure);
        missingMeanings.update([&](QSet<QString>& s) { s.insert(root); });
        co_return;
    }
    meaningFailures.remove(root);
    if (meaningsByRoot.peek().contains(root)) co_return;  // a pick came first
    const std::optional<RootDefinitionModel> chosen = preferredRootDefinition(definitions, defaultSourceSlug());
    const QString text = chosen ? chosen->def.trimmed() : QString();
    if (chosen && !text.isEmpty()) {
        // Slug and name go in before the text, so whoever reacts to the new meaning already finds
        // its source. The text is stored as received; trimming only decides whether it is blank.
        meaningSourceSlugs.insert(root, chosen->source.slug);
        meaningSourceNames.insert(root, chosen->source.name.trimmed());
        meaningsByRoot.insert(root, chosen->def);
    } else {
        missingMeanings.update([&](QSet<QString>& s) { s.insert(root); });
    }
}

// Falls back from the fetched or picked meaning to the record's lisan, then its spotlight, then a
// fixed sentence, so a card has text even while a fetch runs.
QString LearningJourneyController::meaningTextFor(const RootSearchResult& record) const {
    const QString root = rootKey(record);
    const auto& meanings = meaningsByRoot.get();
    if (auto it = meanings.constFind(root); it != meanings.cend()) return *it;
    if (notBlank(record.lisan)) return *record.lisan;
    if (notBlank(record.spotlight)) return *record.spotlight;
    return QStringLiteral("لا يوجد معنى جامع متاح لهذا الجذر حالياً.");
}

std::optional<Failure> LearningJourneyController::meaningFailureFor(const RootSearchResult& record) const {
    const QString root = rootKey(record);
    // Must test the same sources as meaningTextFor. If a fallback were added there and not here, a
    // card with text to show would still report a failure.
    if (meaningsByRoot.get().contains(root) || notBlank(record.lisan) || notBlank(record.spotlight)) return std::nullopt;
    if (!missingMeanings.get().contains(root)) return std::nullopt;
    return meaningFailures.value(root);
}

void LearningJourneyController::retryMeaning(const RootSearchResult& record) {
    const QString root = rootKey(record);
    // Only a root with a recorded failure is retried; one whose fetch succeeded without finding a
    // meaning is left as it is.
    if (root.isEmpty() || !meaningFailures.contains(root)) return;
    meaningFailures.remove(root);
    // Asked before the cards hear of it, so that they show it pending.
    fetchMeaning(root);
    missingMeanings.update([&](QSet<QString>& s) { s.remove(root); });
}

bool LearningJourneyController::isMeaningPendingFor(const RootSearchResult& record) const {
    const QString root = rootKey(record);
    if (root.isEmpty()) return false;
    // requestedMeanings is a plain set and announces nothing, so a card learns that the wait is
    // over from the two observables read before it.
    return !meaningsByRoot.get().contains(root) && !missingMeanings.get().contains(root) && requestedMeanings.contains(root);
}

QString LearningJourneyController::meaningSourceLabelFor(const RootSearchResult& record) const {
    const QString name = meaningSourceNames.get().value(rootKey(record));
    return name.isEmpty() ? defaultMeaningSourceName() : name;
}

// Looks the default slug up in the catalog's last known list. No default, no catalog, an unknown
// slug or a blank name all give the built-in name.
QString LearningJourneyController::defaultMeaningSourceName() const {
    const std::optional<QString> slug = defaultSourceSlug();
    auto* catalog = platform::tryFind<DefinitionSourcesCatalogService>();
    if (!slug || !catalog) return kDefaultSourceName;
    for (const DefinitionSourceLite& s : catalog->lastKnown())
        if (s.slug == *slug) {
            const QString name = s.name.trimmed();
            return name.isEmpty() ? kDefaultSourceName : name;
        }
    return kDefaultSourceName;
}

std::optional<QString> LearningJourneyController::meaningSlugFor(const RootSearchResult& record) const {
    auto it = meaningSourceSlugs.constFind(rootKey(record));
    if (it == meaningSourceSlugs.cend()) return std::nullopt;
    return *it;
}

QCoro::Task<Result<QList<RootDefinitionModel>>> LearningJourneyController::definitionsForPicker(RootSearchResult record) {
    auto alive = keepAlive();
    const QString root = rootKey(record);
    const RootsOnlineService roots = RootsOnlineService::app();
    // A blank root or a closed service gives an empty list, not a failure, so the picker has no
    // error to explain.
    if (root.isEmpty() || !roots.isOpen()) co_return QList<RootDefinitionModel>{};
    // A failed fetch is handed on: the picker says why instead of "no references".
    auto call = [roots, root] { return roots.definitions(root); };
    QCoro::Task<Result<QList<RootDefinitionModel>>> fetch = safeCall(call);
    co_return co_await std::move(fetch);
}

// Replaces whatever is cached for the root, and a fetch still running then finds the entry and
// leaves it. Marking the root as requested also includes it in the next change of default. A
// definition with blank text is ignored.
void LearningJourneyController::applyMeaningSelection(const RootSearchResult& record, const RootDefinitionModel& definition) {
    const QString root = rootKey(record);
    const QString text = definition.def;
    if (root.isEmpty() || text.trimmed().isEmpty()) return;
    meaningSourceSlugs.insert(root, definition.source.slug);
    meaningSourceNames.insert(root, definition.source.name.trimmed());
    meaningsByRoot.insert(root, text);
    requestedMeanings.insert(root);
}

void LearningJourneyController::refreshMeaningsForDefaultChange() {
    // Copied before the clearing, since fetchMeaning fills the set again and would return early
    // for roots still in it. User picks are dropped along with fetched meanings, and roots whose
    // last fetch failed are not in the set, so they are not asked for here.
    const QSet<QString> roots = requestedMeanings;
    // Fetches still running belong to the old default: their answers are dropped.
    ++meaningGeneration_;
    meaningsByRoot.clear();
    meaningSourceNames.clear();
    meaningSourceSlugs.clear();
    requestedMeanings.clear();
    meaningFailures.clear();
    missingMeanings = QSet<QString>{};
    for (const QString& root : roots) fetchMeaning(root);
}

}  // namespace app
