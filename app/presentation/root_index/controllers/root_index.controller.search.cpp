// The root index's one search box: a local filter of the current lens, and a search across every
// index of the catalogue and the user's groups that fills its results index by index.
#include "app/presentation/root_index/controllers/root_index.controller.h"

#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "platform/time/clock.h"

#include <algorithm>

namespace app {

namespace {

const QString kRootIndexSearchTag = QStringLiteral("RootIndexController");
const QString kUserGroupsName = QStringLiteral("مجموعات المستخدم");

// The best root per text and its places, in the order the texts were first met.
struct HitTable {
    QStringList order;
    QHash<QString, RootModel> best;
    QHash<QString, QList<GlobalHitLocation>> locations;
    QSet<QString> keys;

    // Roots with the same text become one hit that keeps the model with the highest count, the
    // first met on a tie. A place already recorded for the text is not added again, though its
    // root may still raise the count.
    void record(const RootModel& root, const GlobalHitLocation& location) {
        const QString text = root.root.value_or(QString());
        if (text.isEmpty()) return;
        auto it = best.find(text);
        if (it == best.end()) {
            order << text;
            best.insert(text, root);
        } else if (it->count < root.count) {
            *it = root;
        }
        const QString key = locationKey(text, location);
        if (keys.contains(key)) return;
        keys.insert(key);
        locations[text] << location;
    }

    // Sorts exact matches first, then by falling count, then by text. For the query "abc", a root
    // "abc" with count 5 comes before "abcd" with count 90. The last rule gives equal counts a
    // fixed order, so they do not swap places between two publishes.
    QList<GlobalRootHit> publish(const QString& query, SearchForms& forms) const {
        QList<GlobalRootHit> out;
        out.reserve(order.size());
        for (const QString& text : order) out << GlobalRootHit{best.value(text), locations.value(text)};
        std::stable_sort(out.begin(), out.end(), [&](const GlobalRootHit& a, const GlobalRootHit& b) {
            const QString ta = a.root.root.value_or(QString()), tb = b.root.root.value_or(QString());
            const bool ea = forms.of(ta) == query, eb = forms.of(tb) == query;
            if (ea != eb) return ea;
            if (a.root.count != b.root.count) return a.root.count > b.root.count;
            return ta < tb;
        });
        return out;
    }
};

}  // namespace

// Both sides are compared folded, and a part of the text is enough. The form counts only when the
// query is not limited to roots.
bool RootIndexController::matches(const RootModel& root, const ParsedIndexQuery& parsed) const {
    if (searchForms_.of(root.root.value_or(QString())).contains(parsed.query)) return true;
    if (parsed.rootsOnly) return false;
    return searchForms_.of(root.form.value_or(QString())).contains(parsed.query);
}

// Only stores the text; the filtering follows from the watcher on searchQuery, after the debounce.
void RootIndexController::setSearchQuery(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        clearSearch();
        return;
    }
    // Compared before searchQuery is overwritten. Text that differs only in outer spaces keeps the
    // pinned root and the local scope, while a real change returns to the global results.
    if (trimmed != searchQuery.peek()) {
        searchScope = SearchScope::global;
        pinnedRoot = std::nullopt;
        pendingDrillTopic_.reset();
    }
    searchQuery = trimmed;
}

// Each change cancels the waiting timer, so changes at 0, 100 and 250 ms lead to one rebuild at
// 550 ms.
void RootIndexController::onSearchChangedDebounced() {
    auto& clock = platform::Clock::current();
    if (debounceTimer_) clock.cancel(*debounceTimer_);
    debounceTimer_ = clock.singleShot(kSearchDebounceMs, this, [this] {
        debounceTimer_.reset();
        applySearchAndRebuild();
    });
}

// Besides emptying the results, this stops a running global search: raising globalGeneration_
// makes it leave at its next check, and dropping globalSearchKey_ lets the same query start
// afresh.
void RootIndexController::clearSearch() {
    if (debounceTimer_) platform::Clock::current().cancel(*debounceTimer_);
    debounceTimer_.reset();
    searchField = QString();
    searchQuery = QString();
    // The query's watcher started a debounce for the emptied text; nothing is left to rebuild.
    if (debounceTimer_) platform::Clock::current().cancel(*debounceTimer_);
    debounceTimer_.reset();
    filteredTopicSections.clear();
    filteredUserGroups.clear();
    matchKeys_.clear();
    searchScope = SearchScope::global;
    pinnedRoot = std::nullopt;
    pendingDrillTopic_.reset();
    globalHits.clear();
    globalSearching = false;
    globalSearchKey_.reset();
    ++globalGeneration_;
}

// Looks in the keys gathered by the last applySearchAndRebuild, so during the debounce the answer
// still belongs to the previous filter.
bool RootIndexController::isSearchMatch(const RootModel& root) const {
    if (searchQuery.peek().trimmed().isEmpty()) return false;
    return matchKeys_.contains(rootMatchKey(root));
}

// A pinned root replaces the query altogether and must equal the root's text exactly, without
// folding.
bool RootIndexController::passes(const RootModel& root, const ParsedIndexQuery& parsed) const {
    if (const auto& pinned = pinnedRoot.peek()) return root.root.value_or(QString()) == *pinned;
    return matches(root, parsed);
}

// Starts the global search and filters the open lens. Lenses other than an open topic index or the
// user's groups get no filtered list here, and their matchKeys_ stay empty.
void RootIndexController::applySearchAndRebuild() {
    const QString q = searchQuery.peek().trimmed();
    if (q.isEmpty()) {
        clearSearch();
        return;
    }
    // Not awaited: the local filter below is built without waiting for the indexes to be fetched.
    runGlobalSearch(q);
    const ParsedIndexQuery parsed = parseRootIndexQuery(q);
    const bool nameSearch = !pinnedRoot.peek() && !parsed.rootsOnly;
    matchKeys_.clear();
    if (sortMode.peek() == SortMode::topic && openTopicIndex.peek()) {
        TopicSections out;
        // Visits all roots instead of stopping at the first match, because each match must reach
        // matchKeys_. A topic that is kept keeps all its roots, and isSearchMatch tells the
        // matching ones apart.
        const auto filterTopic = [&](const TopicIndexTopicSection& t) {
            bool any = false;
            for (const RootModel& r : t.roots) {
                if (passes(r, parsed)) {
                    any = true;
                    matchKeys_.insert(rootMatchKey(r));
                }
            }
            return any;
        };
        for (const TopicSectionItem& item : topicSections.peek()) {
            if (const auto* type = std::get_if<TopicIndexTypeSection>(&item)) {
                TopicIndexTypeSection copy{type->typeId, type->name, {}};
                for (const TopicIndexTopicSection& t : type->topics) {
                    if (filterTopic(t)) copy.topics << t;
                }
                if (!copy.topics.isEmpty()) out << copy;
            } else {
                const auto& t = std::get<TopicIndexTopicSection>(item);
                if (filterTopic(t)) out << t;
            }
        }
        filteredTopicSections.assignAll(out);
    } else if (sortMode.peek() == SortMode::userGroup) {
        QList<UserGroupIndex> out;
        for (const UserGroupIndex& g : userGroups.peek()) {
            const bool nameMatches = nameSearch && normalizeArabicForSearch(g.name).contains(parsed.query);
            QList<RootModel> passing;
            for (const RootModel& r : g.roots) {
                if (passes(r, parsed)) passing << r;
            }
            if (!nameMatches && passing.isEmpty()) continue;
            for (const RootModel& r : passing) matchKeys_.insert(rootMatchKey(r));
            // A group of 10 roots with 2 matches shows all 10 when its name matches and only the 2
            // otherwise. In both cases only the 2 are in matchKeys_.
            out << (nameMatches ? g : g.withRoots(passing));
        }
        filteredUserGroups.assignAll(out);
    }
}

// Fetches the indexes one after another and publishes the hits after each. Only the run holding
// the current globalGeneration_ may write results.
QCoro::Task<> RootIndexController::runGlobalSearch(QString q) {
    auto alive = keepAlive();
    const ParsedIndexQuery parsed = parseRootIndexQuery(q);
    if (parsed.query.isEmpty()) co_return;
    const QString key = globalSearchKey(parsed);
    // The same query is not restarted while it runs or once it has hits, so opening a hit and
    // coming back keeps the list. A finished search without hits does run again.
    if (globalSearchKey_ == key && (!globalHits.peek().isEmpty() || globalSearching.peek())) co_return;
    const quint64 g = ++globalGeneration_;
    globalSearchKey_ = key;
    globalHits.clear();
    if (alphabetOnly.peek()) co_return;

    // A local copy, so the index reference held in the loop stays valid across the waits even if
    // the catalogue is reloaded.
    const QList<TopicIndexModel> indexes = topicIndexes.peek();
    const bool signedIn = isSignedIn();
    // The user's groups count as one more step: 8 indexes give a total of 9 when signed in and 8
    // otherwise.
    globalTotal = int(indexes.size()) + (signedIn ? 1 : 0);
    globalScanned = 0;
    globalSearching = true;
    HitTable table;
    for (int i = 0; i < indexes.size(); ++i) {
        if (isClosed() || globalGeneration_ != g) co_return;
        const TopicIndexModel& index = indexes[i];
        Result<RootTopicsByIndexModel> data = fail(UnknownFailure(QString()));
        if (containsAnyNormalized(index.name, {QStringLiteral("ابجدي")})) {
            auto loading = index_->fetchAlphabetIndexData(index);
            data = co_await std::move(loading);
        } else {
            auto loading = index_->fetchRootTopicsByIndex(index.id);
            data = co_await std::move(loading);
        }
        // A newer search or clearSearch took over during the wait. The shared state now belongs to
        // it, so this run leaves without touching globalSearching.
        if (isClosed() || globalGeneration_ != g) co_return;
        // A failed index is logged and skipped but still counted as scanned, so the progress
        // reaches the total.
        if (!data) {
            AppLog::debug(kRootIndexSearchTag, QStringLiteral("global search: index ") + index.name + QStringLiteral(" failed: ") +
                                    data.error().toString());
        } else {
            const auto walk = [&](const RootTopicItemModel& topic) {
                const WordCategory category = wordCategoryForTopicMetadata(topic.metadata);
                const QList<RootModel> roots =
                    category == WordCategory::name ? filterRootsForAsmaHorofTopicIndex(topic.roots, category) : topic.roots;
                for (const RootModel& r : roots) {
                    if (!matches(r, parsed)) continue;
                    table.record(r, GlobalHitLocation{index, i, index.name, topic.topic, std::nullopt, category});
                }
            };
            for (const RootTopicTypeModel& type : data->types) {
                for (const RootTopicItemModel& topic : type.topics) walk(topic);
            }
            for (const RootTopicItemModel& topic : data->topicItems) walk(topic);
        }
        globalScanned = i + 1;
        // The whole table is sorted and published again, so hits already shown can move as later
        // indexes raise counts or add roots.
        globalHits.assignAll(table.publish(parsed.query, searchForms_));
    }
    if (signedIn) {
        auto loading = loadUserGroupsIndex();
        co_await std::move(loading);
        if (isClosed() || globalGeneration_ != g) co_return;
        for (const UserGroupIndex& group : userGroups.peek()) {
            for (const RootModel& r : group.roots) {
                if (!matches(r, parsed)) continue;
                // Without an index, selectHitIndex opens the user groups lens for this hit. The
                // position indexes.size() is one past the last catalogue index.
                table.record(r, GlobalHitLocation{std::nullopt, int(indexes.size()), kUserGroupsName, group.name, group.id,
                                                  WordCategory::root});
            }
        }
        globalScanned = globalTotal.peek();
        globalHits.assignAll(table.publish(parsed.query, searchForms_));
    }
    globalSearching = false;
}

QCoro::Task<> RootIndexController::selectHitIndex(const GlobalHitLocation& location) {
    auto alive = keepAlive();
    IndexSelection next =
        location.index ? IndexSelection::ofIndex(*location.index) : IndexSelection::ofMode(SortMode::userGroup);
    auto selecting = setIndexSelection(next);
    co_await std::move(selecting);
}

// Opens a hit at its group: the title is noted as the pending topic, and the root is pinned once
// the lens has been selected, so the filter runs on the new lens.
QCoro::Task<> RootIndexController::openHitLocation(GlobalHitLocation location, QString root) {
    auto alive = keepAlive();
    searchScope = SearchScope::local;
    pendingDrillTopic_ = location.groupTitle;
    auto selecting = selectHitIndex(location);
    co_await std::move(selecting);
    if (isClosed()) co_return;
    pinnedRoot = root;
    openDrillGroupKey = std::nullopt;
    applySearchAndRebuild();
}

// Unlike openHitLocation, this notes no pending topic and also clears the open type, so the index
// opens filtered to the root without aiming at one group.
QCoro::Task<> RootIndexController::openHitIndexFiltered(GlobalHitLocation location, QString root) {
    auto alive = keepAlive();
    searchScope = SearchScope::local;
    pendingDrillTopic_.reset();
    auto selecting = selectHitIndex(location);
    co_await std::move(selecting);
    if (isClosed()) co_return;
    pinnedRoot = root;
    openDrillGroupKey = std::nullopt;
    openDrillTypeId = std::nullopt;
    applySearchAndRebuild();
}

// The lens stays as it is. Without the pin, the local filter follows the query again.
void RootIndexController::backToGlobalResults() {
    searchScope = SearchScope::global;
    pinnedRoot = std::nullopt;
    applySearchAndRebuild();
}

QString RootIndexController::noSearchResultsMessage() const {
    const QString what = pinnedRoot.peek() ? *pinnedRoot.peek() : searchQuery.peek().trimmed();
    return QStringLiteral("لا توجد نتائج عن: ") + what + QStringLiteral(" في ") + selection.peek().displayTitle();
}

}  // namespace app
