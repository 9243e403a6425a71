/*
 * Loads the catalogue of topic indexes, opens one index or the signed-in user's groups, and turns
 * what was fetched into the sections and sorted rows of the root index. Watchers set up in onInit
 * rerun the search pass when the sort mode or selection changes, and drop the drill cache when a
 * list changes. A new selection runs through setIndexSelection to setSortMode or
 * loadTopicIndexData, which fills topicSections. Loads are coroutines that can finish late, so
 * those that write state after a wait first check that the controller is still open, and
 * loadTopicIndexData also checks that its index is still the open one.
 */
#include "app/presentation/root_index/controllers/root_index.controller.h"

#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/group.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/time/clock.h"

#include <algorithm>
#include <numeric>

namespace app {

namespace {

const QString kTag = QStringLiteral("RootIndexController");

// Only the name category has its roots filtered; the others keep them whole. The result can end up
// with no roots, and buildTopicIndexSections then drops the topic.
TopicIndexTopicSection topicSectionOf(const RootTopicItemModel& item) {
    TopicIndexTopicSection s;
    s.id = item.id;
    s.title = item.topic;
    s.category = wordCategoryForTopicMetadata(item.metadata);
    s.roots = s.category == WordCategory::name ? filterRootsForAsmaHorofTopicIndex(item.roots, s.category) : item.roots;
    return s;
}

}  // namespace

// index_ is dereferenced without a check, so it must not be null. The learning, groups and auth
// services may be null, and each use of them tests first.
RootIndexController::RootIndexController(std::shared_ptr<RootIndexService> index, std::shared_ptr<QuranService> quran,
                                         std::shared_ptr<LearningService> learning, std::shared_ptr<GroupService> groups,
                                         std::shared_ptr<AuthService> auth)
    : index_(std::move(index)),
      quran_(std::move(quran)),
      learning_(std::move(learning)),
      groups_(std::move(groups)),
      auth_(std::move(auth)) {}

RootIndexController::~RootIndexController() = default;

void RootIndexController::registerIn(platform::Registry& registry) {
    // The factory captures nothing and looks its services up when it runs, so they need not be
    // registered before this call.
    registry.lazyPut<RootIndexController>(
        [] {
            auto& reg = platform::Registry::instance();
            return std::make_shared<RootIndexController>(reg.findShared<RootIndexService>(), platform::tryFindShared<QuranService>(),
                                                         platform::tryFindShared<LearningService>(),
                                                         platform::tryFindShared<GroupService>(),
                                                         platform::tryFindShared<AuthService>());
        },
        {}, true);
}

bool RootIndexController::isSignedIn() const { return auth_ && auth_->isLoggedIn.peek(); }

// Keeps the connection in watchers_, so that onClose can cut every watcher made through here.
void RootIndexController::watch(const platform::RxBase& rx, std::function<void()> fn) {
    watchers_.push_back(platform::ever(rx, this, std::move(fn)));
}

void RootIndexController::onInit() {
    // Returning connectivity forces a reload, because a failed first fetch also sets
    // topicIndexesLoaded and an unforced call would return at once.
    restored_ = listenInternetRestored([this] { loadTopicIndexes(true); }, this);
    loadTopicIndexes();
    if (auth_) {
        // Groups belong to the user, so signing out empties them at once and signing in rebuilds
        // them. The catalogue is fetched again in both cases.
        watch(auth_->isLoggedIn, [this] {
            if (auth_->isLoggedIn.peek()) {
                loadUserGroupsIndex(true);
                loadTopicIndexes(true);
            } else {
                userGroups.clear();
                loadTopicIndexes(true);
            }
        });
    }
    watch(searchQuery, [this] { onSearchChangedDebounced(); });
    watch(sortMode, [this] { applySearchAndRebuild(); });
    watch(selection, [this] { applySearchAndRebuild(); });
    for (const platform::RxBase* lists :
         std::initializer_list<const platform::RxBase*>{&topicSections, &filteredTopicSections, &userGroups, &filteredUserGroups}) {
        // The key of drillCache_ holds only the sizes of these lists. A list replaced by another
        // of equal length would give the same key and bring back old groups, so each change drops
        // the cache.
        watch(*lists, [this] { drillCache_.reset(); });
    }
}

void RootIndexController::onClose() {
    for (QMetaObject::Connection& c : watchers_) {
        if (c) QObject::disconnect(c);
    }
    watchers_.clear();
    QObject::disconnect(restored_);
    searchField = QString();
    auto& clock = platform::Clock::current();
    // Pointers let one loop cancel and empty the three members themselves. An empty optional means
    // that no timer is pending.
    for (std::optional<quint64>* timer : {&debounceTimer_, &deskTimer_, &compareTimer_}) {
        if (*timer) clock.cancel(**timer);
        timer->reset();
    }
}

// ---------------------------------------------------------------------------------------------
// The catalogue and the open index

QCoro::Task<> RootIndexController::loadTopicIndexes(bool force) {
    auto alive = keepAlive();
    // After the first load, even one that fell back to the built-in index, only a forced call
    // fetches again.
    if (topicIndexesLoaded.peek() && !force) co_return;
    auto fetching = index_->fetchTopicIndexes();
    auto fetched = co_await std::move(fetching);
    if (isClosed()) co_return;
    QList<TopicIndexModel> list;
    if (fetched) list = *fetched;
    else AppLog::debug(kTag, QStringLiteral("loadTopicIndexes fetch: ") + fetched.error().toString());
    // A failed fetch and an empty catalogue end the same way: one built-in alphabet index is
    // offered, and alphabetOnly makes setIndexSelection and setSortMode refuse the rest. A later
    // load that brings a list lifts this.
    if (list.isEmpty()) {
        alphabetOnly = true;
        TopicIndexModel builtIn;
        builtIn.id = kBuiltInAlphabetId;
        builtIn.name = QStringLiteral("فهرس الأبجدي");
        topicIndexes.assignAll({builtIn});
        topicIndexesLoaded = true;
        auto selecting = selectAndLoadIndex(builtIn);
        co_await std::move(selecting);
        co_return;
    }
    alphabetOnly = false;
    topicIndexes.assignAll(list);
    topicIndexesLoaded = true;
    // The alphabet index is opened after a forced reload too. Without one in the list, the
    // selection stays as it was.
    if (const auto alphabet = RootIndexService::findAlphabetTopicIndex(list)) {
        auto selecting = selectAndLoadIndex(*alphabet);
        co_await std::move(selecting);
    }
}

// The mode is read from the index name, and the first match wins: a name with both the alphabet
// word and a parts word counts as alphabetical. No match means that the topics keep the order they
// were served in.
std::optional<SortMode> RootIndexController::v2TopicIndexDisplayMode(const std::optional<TopicIndexModel>& index) {
    if (!index || index->name.isEmpty()) return std::nullopt;
    if (containsAnyNormalized(index->name, {QStringLiteral("ابجدي")})) return SortMode::alphabetical;
    if (containsAnyNormalized(index->name, {QStringLiteral("اجزاء"), QStringLiteral("اجزا"), QStringLiteral("جزء")}))
        return SortMode::part;
    if (containsAnyNormalized(index->name, {QStringLiteral("سور"), QStringLiteral("سوره")})) return SortMode::surah;
    return std::nullopt;
}

// The index is taken by value, so the coroutine frame owns a copy. A reference could dangle once
// the coroutine is suspended.
QCoro::Task<> RootIndexController::selectAndLoadIndex(TopicIndexModel index) {
    auto alive = keepAlive();
    sortMode = SortMode::topic;
    selection = IndexSelection::ofIndex(index);
    pinnedRoot = std::nullopt;
    auto loading = loadTopicIndexData(index);
    co_await std::move(loading);
}

QCoro::Task<> RootIndexController::loadTopicIndexData(TopicIndexModel index) {
    auto alive = keepAlive();
    // An index that is already open with its data is not loaded twice. Callers that want a reload
    // must empty topicIndexData first, as refreshIndex does; a failed load leaves it empty, so a
    // retry gets through.
    if (openTopicIndex.peek() && openTopicIndex.peek()->id == index.id && topicIndexData.peek()) co_return;
    topicIndexDataLoading = true;
    topicIndexDataFailed = false;
    // Set before the first wait, because the check after the waits compares against it. The old
    // sections are cleared here as well, so that they never stand under the new index.
    openTopicIndex = index;
    topicIndexData = std::nullopt;
    topicSections.clear();
    filteredTopicSections.clear();
    topicIndexDataLoaded = false;
    const auto mode = v2TopicIndexDisplayMode(index);
    // Only a starting value; both branches below overwrite it.
    Result<RootTopicsByIndexModel> result = fail(UnknownFailure(QString()));
    if (mode == SortMode::alphabetical) {
        auto loading = index_->fetchAlphabetIndexData(index);
        result = co_await std::move(loading);
    } else {
        auto loading = index_->fetchRootTopicsByIndex(index.id);
        result = co_await std::move(loading);
    }
    if (isClosed()) co_return;
    // The surah numbers must be in place before buildTopicIndexSections runs, since its sorting
    // reads surahNumbers_. An empty map is ignored, so that numbers from an earlier load survive.
    if (result && mode == SortMode::surah) {
        auto names = index_->surahNumbersByFoldedName();
        QMap<QString, int> map = co_await std::move(names);
        if (isClosed()) co_return;
        if (!map.isEmpty()) surahNumbers_ = map;
    }
    // Another index may have been opened during the waits. If A answers while B is open, A's data
    // or error is dropped and the loading flag is left to B.
    const bool stillOpen = openTopicIndex.peek() && openTopicIndex.peek()->id == index.id;
    if (!result) {
        AppLog::debug(kTag, QStringLiteral("loadTopicIndexData error: ") + result.error().toString());
        if (stillOpen) topicIndexDataFailed = true;
    } else if (stillOpen) {
        topicIndexData = *result;
        topicSections.assignAll(buildTopicIndexSections(*result));
        topicIndexDataLoaded = true;
        // The watcher on topicSections only drops the drill cache, so the search pass has to be
        // started by hand.
        applySearchAndRebuild();
    }
    // A newer index still loading keeps the flag for itself.
    const bool otherLoading = openTopicIndex.peek() && !stillOpen;
    // When setSortMode has closed the index meanwhile, openTopicIndex is empty and no other load
    // owns the flag, so it is cleared here too.
    if (!otherLoading) topicIndexDataLoading = false;
}

QCoro::Task<> RootIndexController::retryTopicIndexData() {
    auto alive = keepAlive();
    if (!openTopicIndex.peek()) co_return;
    auto loading = loadTopicIndexData(*openTopicIndex.peek());
    co_await std::move(loading);
}

// Typed sections come first, then the topics that have no type. Topics without roots are left out,
// and so are types left without topics.
TopicSections RootIndexController::buildTopicIndexSections(const RootTopicsByIndexModel& data) const {
    TopicSections out;
    for (const RootTopicTypeModel& type : data.types) {
        if (type.topics.isEmpty()) continue;
        TopicIndexTypeSection section;
        section.typeId = type.typeId;
        section.name = type.typeName;
        for (const RootTopicItemModel& item : type.topics) {
            TopicIndexTopicSection t = topicSectionOf(item);
            if (!t.roots.isEmpty()) section.topics << std::move(t);
        }
        if (!section.topics.isEmpty()) out << section;
    }
    for (const RootTopicItemModel& item : data.topicItems) {
        TopicIndexTopicSection t = topicSectionOf(item);
        if (!t.roots.isEmpty()) out << t;
    }
    return inNaturalNumericOrder(std::move(out));
}

// The mode comes from openTopicIndex and not from the list, so the list must belong to the open
// index. Modes other than part and surah return it untouched.
TopicSections RootIndexController::inNaturalNumericOrder(TopicSections list) const {
    const auto mode = v2TopicIndexDisplayMode(openTopicIndex.peek());
    if (mode != SortMode::part && mode != SortMode::surah) return list;
    const auto ordered = [this](QList<TopicIndexTopicSection> topics) {
        QList<std::pair<std::optional<int>, int>> keys;
        for (int i = 0; i < topics.size(); ++i) keys << std::pair{RootIndexService::quranOrderOfTopic(topics[i].title, surahNumbers_), i};
        QList<int> order(topics.size());
        std::iota(order.begin(), order.end(), 0);
        // Positions are sorted, not topics. Numbered topics go first in rising order and the rest
        // follow in their old order: keys none, 10, 2 give positions 2, 1, 0.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto& ka = keys[a].first;
            const auto& kb = keys[b].first;
            if (ka && kb && *ka != *kb) return *ka < *kb;
            if (ka.has_value() != kb.has_value()) return ka.has_value();
            return a < b;
        });
        QList<TopicIndexTopicSection> out;
        for (int i : order) out << topics[i];
        return out;
    };
    // A list of bare topics is sorted as a whole. Once it holds a type section, sorting happens
    // inside each type only, and sections and bare topics keep their places.
    const bool allBare = std::all_of(list.begin(), list.end(),
                                     [](const TopicSectionItem& i) { return std::holds_alternative<TopicIndexTopicSection>(i); });
    if (allBare) {
        QList<TopicIndexTopicSection> topics;
        for (const TopicSectionItem& i : list) topics << std::get<TopicIndexTopicSection>(i);
        TopicSections out;
        for (TopicIndexTopicSection& t : ordered(topics)) out << std::move(t);
        return out;
    }
    for (TopicSectionItem& item : list) {
        if (auto* type = std::get_if<TopicIndexTypeSection>(&item)) type->topics = ordered(type->topics);
    }
    return list;
}

QCoro::Task<> RootIndexController::setIndexSelection(IndexSelection next) {
    auto alive = keepAlive();
    // Without a catalogue only an alphabetical topic index can be selected. isTopicIndex() is
    // tested first, so index() is not asked of a sort mode.
    if (alphabetOnly.peek()) {
        if (!next.isTopicIndex() || v2TopicIndexDisplayMode(next.index()) != SortMode::alphabetical) co_return;
    }
    if (next == selection.peek()) co_return;
    selection = next;
    pinnedRoot = std::nullopt;
    // The desk, compare and drill state belongs to the index being left. comparedKey_ goes
    // together with compareEntries, otherwise loadCompareEntries would take an equal key as
    // already served and leave the stack empty.
    clearDeskRoot();
    compareEntries = QMap<QString, RootSearchResult>();
    comparedKey_.reset();
    sectionOrderReversed = false;
    deckCollapsed = false;
    openDrillGroupKey = std::nullopt;
    openDrillTypeId = std::nullopt;
    if (next.isSortMode()) {
        auto setting = setSortMode(next.mode());
        co_await std::move(setting);
    } else {
        sortMode = SortMode::topic;
        auto loading = loadTopicIndexData(next.index());
        co_await std::move(loading);
    }
}

QCoro::Task<> RootIndexController::setSortMode(SortMode mode) {
    auto alive = keepAlive();
    if (alphabetOnly.peek() && mode != SortMode::topic) co_return;
    if (mode == sortMode.peek()) co_return;
    sortMode = mode;
    selection = IndexSelection::ofMode(mode);
    // Leaving topic mode closes the index. A load still under way then finds that its index is not
    // open and drops its result, and opening the same index later fetches it again.
    if (mode != SortMode::topic) {
        openTopicIndex = std::nullopt;
        topicIndexData = std::nullopt;
        topicSections.clear();
        filteredTopicSections.clear();
        topicIndexDataLoaded = false;
    }
    if (mode == SortMode::userGroup) {
        auto loading = loadUserGroupsIndex();
        co_await std::move(loading);
    }
}

QCoro::Task<> RootIndexController::loadRoots() {
    auto alive = keepAlive();
    auto fetching = index_->fetchRoots();
    auto roots = co_await std::move(fetching);
    if (isClosed()) co_return;
    // A failure keeps the earlier allRoots. If that is empty, fetchAndBuildUserGroups tries again
    // on its next run.
    if (!roots) {
        AppLog::debug(kTag, QStringLiteral("loadRoots error: ") + roots.error().toString());
        co_return;
    }
    allRoots = *roots;
}

// ---------------------------------------------------------------------------------------------
// The user's groups

QCoro::Task<> RootIndexController::loadUserGroupsIndex(bool force) {
    auto alive = keepAlive();
    if (userGroupsLoaded.peek() && !force) co_return;
    auto building = fetchAndBuildUserGroups();
    co_await std::move(building);
    if (isClosed()) co_return;
    userGroupsLoaded = true;
}

QCoro::Task<> RootIndexController::refreshUserGroups() {
    auto alive = keepAlive();
    auto building = fetchAndBuildUserGroups();
    co_await std::move(building);
}

QCoro::Task<> RootIndexController::fetchAndBuildUserGroups() {
    auto alive = keepAlive();
    // Groups carry their roots as plain text, so the full root list is needed to turn them into
    // models.
    if (allRoots.isEmpty()) {
        auto loading = loadRoots();
        co_await std::move(loading);
        if (isClosed()) co_return;
    }
    if (!groups_) co_return;
    auto fetching = groups_->fetchGroups();
    auto fetched = co_await std::move(fetching);
    if (isClosed()) co_return;
    // The groups already shown stay in place when the fetch fails.
    if (!fetched) {
        AppLog::debug(kTag, QStringLiteral("loadUserGroupsIndex error: ") + fetched.error().toString());
        co_return;
    }
    const std::optional<qint64> me = auth_ && auth_->user.peek() ? auth_->user.peek()->id : std::nullopt;
    QHash<QString, RootModel> byText;
    for (const RootModel& r : allRoots) {
        // When a text occurs twice in allRoots, the first model wins.
        if (r.root && !byText.contains(*r.root)) byText.insert(*r.root, r);
    }
    QList<UserGroupIndex> built;
    for (const GroupModel& g : *fetched) {
        if (g.isSystem.value_or(false)) continue;
        // Only the user's own groups pass. With nobody signed in, me is empty and the built list
        // is empty too.
        if (!me || g.userId != me) continue;
        UserGroupIndex u;
        u.id = g.id.value_or(0);
        u.name = g.name.value_or(QString());
        u.icon = g.icon;
        u.color = g.color;
        for (const QString& text : g.rootsOrEmpty()) {
            // Texts that allRoots does not know are dropped, so a group can end up shorter than it
            // was saved, or empty.
            auto it = byText.constFind(text);
            if (it != byText.cend()) u.roots << *it;
        }
        std::stable_sort(u.roots.begin(), u.roots.end(), [](const RootModel& a, const RootModel& b) {
            return a.root.value_or(QString()) < b.root.value_or(QString());
        });
        built << u;
    }
    userGroups.assignAll(built);
    applySearchAndRebuild();
}

QCoro::Task<> RootIndexController::refreshIndex() {
    auto alive = keepAlive();
    // Must come before loadRoots, which would otherwise be free to answer from the service's
    // cache.
    index_->clearRootsCache();
    auto roots = loadRoots();
    co_await std::move(roots);
    if (isClosed()) co_return;
    // With only the built-in index, a refresh tries the whole catalogue again rather than the one
    // index.
    if (alphabetOnly.peek()) {
        auto reloading = loadTopicIndexes(true);
        co_await std::move(reloading);
        co_return;
    }
    if (sortMode.peek() == SortMode::userGroup) {
        userGroupsLoaded = false;
        auto loading = loadUserGroupsIndex(true);
        co_await std::move(loading);
    } else if (sortMode.peek() == SortMode::topic && openTopicIndex.peek()) {
        const TopicIndexModel open = *openTopicIndex.peek();
        index_->clearRootTopicsByIndexCache(open.id);
        // Without emptying this, loadTopicIndexData would see the same id with data present and
        // return at once.
        topicIndexData = std::nullopt;
        topicSections.clear();
        filteredTopicSections.clear();
        topicIndexDataLoaded = false;
        auto loading = loadTopicIndexData(open);
        co_await std::move(loading);
    }
    if (isClosed()) co_return;
    applySearchAndRebuild();
}

// ---------------------------------------------------------------------------------------------
// The table

void RootIndexController::toggleSortColumn(IndexSortColumn column) {
    // One column cycles through three states: ascending, descending, then no sorting. Another
    // column starts at ascending.
    if (sortColumn.peek() == column) {
        if (sortDirection.peek() == IndexSortDirection::asc) {
            sortDirection = IndexSortDirection::desc;
        } else {
            sortColumn = std::nullopt;
            sortDirection = IndexSortDirection::asc;
        }
        return;
    }
    sortColumn = column;
    sortDirection = IndexSortDirection::asc;
}

QList<RootModel> RootIndexController::sortedRoots(const QList<RootModel>& roots) const {
    const auto column = sortColumn.peek();
    if (!column) return roots;
    const int sign = sortDirection.peek() == IndexSortDirection::asc ? 1 : -1;
    // Each root's text is folded once here and not at every comparison; the second value leads
    // back to the root.
    QList<std::pair<QString, int>> keys;  // folded text, original position
    keys.reserve(roots.size());
    for (int i = 0; i < roots.size(); ++i) keys << std::pair{normalizeArabicForSearch(roots[i].root.value_or(QString())), i};
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        int c = 0;
        if (*column == IndexSortColumn::name) {
            c = a.first.compare(b.first);
        } else {
            const qint64 ca = roots[a.second].count, cb = roots[b.second].count;
            c = ca < cb ? -1 : (ca > cb ? 1 : 0);
        }
        c *= sign;
        // Ties are broken after the sign was applied, so they run in ascending text order in both
        // directions. Counts 5, 9, 5 sorted descending give 9, then the two 5s by text.
        if (c == 0) c = a.first.compare(b.first);
        return c < 0;
    });
    QList<RootModel> out;
    out.reserve(roots.size());
    for (const auto& k : keys) out << roots[k.second];
    return out;
}

void RootIndexController::toggleSectionOrder() { sectionOrderReversed = !sectionOrderReversed.peek(); }

LearningLevel RootIndexController::progressLevelOf(const std::optional<QString>& root) const {
    // An empty result covers several cases: no root, no learning service, progress not loaded, or
    // no entry for this exact text.
    if (!root || !learning_) return std::nullopt;
    const auto& list = learning_->progress.peek();
    if (!list) return std::nullopt;
    for (const ProgressLevel& p : *list) {
        if (p.root == *root) return p.level;
    }
    return std::nullopt;
}

LearningLevel RootIndexController::progressOf(const RootModel& root) const { return progressLevelOf(root.root); }

}  // namespace app
