#pragma once
// The one controller of the root index, shared by the roots tab and the standalone page: the
// catalogue of topic indexes, the open lens (a topic index or the user's own groups), the table's
// sort, the search (a local filter and a progressive search across every index), the drill view
// with its types and groups, the desk and compare reads and the lens summary.
//
// Loading and lenses live here and in root_index.controller.cpp, the search in .search.cpp, the
// drill view, desk and compare in .drill.cpp, opening by name in .open.cpp. Every overlapping
// load carries a number or checks its lens after each wait, so a late answer never replaces a
// newer one; every timer runs on the injectable platform clock.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/presentation/root_index/models/root_index_models.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Registry;
}  // namespace platform

namespace app {

class RootIndexService;
class QuranService;
class LearningService;
class GroupService;
class AuthService;

class RootIndexController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr qint64 kSearchDebounceMs = 300;
    static constexpr qint64 kDeskReadDelayMs = 150;
    static constexpr qint64 kCompareReadDelayMs = 150;
    static constexpr int kPeekCacheSize = 128;
    static constexpr int kMaxCompareRoots = 6;
    static constexpr qint64 kBuiltInAlphabetId = 0;

    // Any service but the root index service may be null where the app has not registered it.
    RootIndexController(std::shared_ptr<RootIndexService> index, std::shared_ptr<QuranService> quran,
                        std::shared_ptr<LearningService> learning, std::shared_ptr<GroupService> groups,
                        std::shared_ptr<AuthService> auth);
    ~RootIndexController() override;

    // The lazy, re-creatable entry over the registered services.
    static void registerIn(platform::Registry& registry);

    void onInit() override;
    void onClose() override;

    // The lens.
    platform::Rx<SortMode> sortMode{SortMode::topic};
    platform::Rx<IndexSelection> selection{IndexSelection::ofMode(SortMode::alphabetical)};
    platform::Rx<std::optional<IndexSortColumn>> sortColumn;
    platform::Rx<IndexSortDirection> sortDirection{IndexSortDirection::asc};
    platform::Rx<bool> sectionOrderReversed{false};
    QList<RootModel> allRoots;
    platform::RxList<TopicIndexModel> topicIndexes;
    platform::Rx<bool> topicIndexesLoaded{false};
    platform::Rx<bool> alphabetOnly{false};
    platform::Rx<std::optional<TopicIndexModel>> openTopicIndex;
    platform::Rx<std::optional<RootTopicsByIndexModel>> topicIndexData;
    platform::RxList<TopicSectionItem> topicSections;
    platform::RxList<TopicSectionItem> filteredTopicSections;
    platform::Rx<bool> topicIndexDataLoading{false};
    platform::Rx<bool> topicIndexDataFailed{false};
    platform::Rx<bool> topicIndexDataLoaded{false};
    platform::RxList<UserGroupIndex> userGroups;
    platform::RxList<UserGroupIndex> filteredUserGroups;
    platform::Rx<bool> userGroupsLoaded{false};

    // The search.
    platform::Rx<QString> searchQuery;
    // The search box's text; the box shows it and writes it back.
    platform::Rx<QString> searchField;
    platform::Rx<SearchScope> searchScope{SearchScope::global};
    platform::Rx<std::optional<QString>> pinnedRoot;
    platform::RxList<GlobalRootHit> globalHits;
    platform::Rx<bool> globalSearching{false};
    platform::Rx<int> globalScanned{0};
    platform::Rx<int> globalTotal{0};

    // The drill view, the deck, the desk and compare.
    platform::Rx<std::optional<QString>> openDrillGroupKey;
    platform::Rx<std::optional<qint64>> openDrillTypeId;
    platform::Rx<bool> deckOpen{false};
    platform::Rx<bool> deckCollapsed{false};
    bool backClosesDrillGroup = true;
    platform::Rx<std::optional<DeskRoot>> deskRoot;
    platform::Rx<std::optional<RootSearchResult>> deskEntry;
    platform::Rx<bool> deskLoading{false};
    platform::Rx<std::optional<QString>> deskError;
    platform::Rx<QMap<QString, RootSearchResult>> compareEntries;

    // Loading and lens selection.
    QCoro::Task<> loadTopicIndexes(bool force = false);
    QCoro::Task<> loadTopicIndexData(TopicIndexModel index);
    QCoro::Task<> retryTopicIndexData();
    static std::optional<SortMode> v2TopicIndexDisplayMode(const std::optional<TopicIndexModel>& index);
    QCoro::Task<> setIndexSelection(IndexSelection next);
    QCoro::Task<> setSortMode(SortMode mode);
    QCoro::Task<> loadRoots();
    QCoro::Task<> loadUserGroupsIndex(bool force = false);
    QCoro::Task<> refreshUserGroups();
    QCoro::Task<> refreshIndex();

    // Table and sections.
    void toggleSortColumn(IndexSortColumn column);
    QList<RootModel> sortedRoots(const QList<RootModel>& roots) const;
    void toggleSectionOrder();
    template <typename T>
    QList<T> applySectionOrder(QList<T> list) const {
        if (sectionOrderReversed.peek()) std::reverse(list.begin(), list.end());
        return list;
    }
    LearningLevel progressOf(const RootModel& root) const;
    LearningLevel progressLevelOf(const std::optional<QString>& root) const;

    // Search.
    void setSearchQuery(const QString& text);
    void clearSearch();
    bool isSearchMatch(const RootModel& root) const;
    void backToGlobalResults();
    // How many texts of roots and forms the searches have folded, each once.
    int foldedTexts() const { return searchForms_.size(); }
    QCoro::Task<> openHitLocation(GlobalHitLocation location, QString root);
    QCoro::Task<> openHitIndexFiltered(GlobalHitLocation location, QString root);
    QString noSearchResultsMessage() const;

    // Drill, desk and compare.
    QList<DrillType> drillTypes();
    DrillResolution resolveDrill();
    bool stepDrillGroup(int delta);
    void consumePendingDrill(const QList<DrillType>& types);
    static QString drillGroupLabel(const QString& title);
    void selectDeskRoot(const QString& root, WordCategory category);
    void clearDeskRoot();
    void retryDeskRoot();
    QList<RootModel> deskCompareRoots(const DrillGroup& group) const;
    void loadCompareEntries(const std::optional<DrillGroup>& group);
    std::optional<IndexSummary> currentIndexSummary() const;

    // Opening by name.
    QCoro::Task<bool> openIndexByName(QString name, std::optional<QString> topic = std::nullopt,
                                      std::optional<QString> type = std::nullopt);
    QCoro::Task<std::optional<DrillGroup>> learnableGroupForIndex(QString name, std::optional<QString> topic = std::nullopt,
                                                                  std::optional<QString> type = std::nullopt);

    // For the panels and tests.
    const std::optional<QString>& pendingDrillTopic() const { return pendingDrillTopic_; }
    bool isSignedIn() const;
    int peekCacheSize() const { return int(peekCache_.size()); }
    RootIndexService* indexService() const { return index_.get(); }

private:
    // Loading (root_index.controller.cpp).
    QCoro::Task<> selectAndLoadIndex(TopicIndexModel index);
    TopicSections buildTopicIndexSections(const RootTopicsByIndexModel& data) const;
    TopicSections inNaturalNumericOrder(TopicSections list) const;
    QCoro::Task<> fetchAndBuildUserGroups();
    void watch(const platform::RxBase& rx, std::function<void()> fn);

    // Search (root_index.controller.search.cpp).
    void onSearchChangedDebounced();
    void applySearchAndRebuild();
    QCoro::Task<> runGlobalSearch(QString q);
    QCoro::Task<> selectHitIndex(const GlobalHitLocation& location);
    bool passes(const RootModel& root, const ParsedIndexQuery& parsed) const;

    // Drill and desk (root_index.controller.drill.cpp).
    QList<DrillType> buildDrillTypes() const;
    DrillResolution resolveWithout(const QList<DrillType>& types) const;
    void syncDeskToOpenGroup(const std::optional<DrillGroup>& openGroup);
    QCoro::Task<> readDeskEntry(DeskRoot record, quint64 generation);
    QCoro::Task<> readCompareEntries(QStringList roots, WordCategory category, quint64 generation);
    std::optional<RootSearchResult> peekCached(const QString& key);
    void rememberPeek(const QString& key, RootSearchResult entry);
    int matchCountOf(const QList<RootModel>& roots) const;

    // Opening by name (root_index.controller.open.cpp).
    void landInside(const std::optional<QString>& topic, const std::optional<QString>& type);

    std::shared_ptr<RootIndexService> index_;
    std::shared_ptr<QuranService> quran_;
    std::shared_ptr<LearningService> learning_;
    std::shared_ptr<GroupService> groups_;
    std::shared_ptr<AuthService> auth_;

    std::vector<QMetaObject::Connection> watchers_;
    QMetaObject::Connection restored_;
    std::optional<quint64> debounceTimer_;
    std::optional<quint64> deskTimer_;
    std::optional<quint64> compareTimer_;
    QMap<QString, int> surahNumbers_;

    // Search.
    bool matches(const RootModel& root, const ParsedIndexQuery& parsed) const;
    // The folded roots and forms of the indexes, kept from one keystroke to the next.
    mutable SearchForms searchForms_;
    QSet<QString> matchKeys_;
    std::optional<QString> globalSearchKey_;
    quint64 globalGeneration_ = 0;
    std::optional<QString> pendingDrillTopic_;

    // Drill, desk and compare.
    struct DrillCacheKey {
        int groups = 0;
        int filtered = 0;
        SortMode mode = SortMode::topic;
        QString query;
        bool operator==(const DrillCacheKey&) const = default;
    };
    std::optional<std::pair<DrillCacheKey, QList<DrillType>>> drillCache_;
    std::optional<std::optional<QString>> deskSyncedKey_;
    quint64 deskGeneration_ = 0;
    quint64 compareGeneration_ = 0;
    std::optional<QString> comparedKey_;
    // Least recently used first.
    std::list<std::pair<QString, RootSearchResult>> peekCache_;
};

}  // namespace app
