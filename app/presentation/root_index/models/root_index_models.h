#pragma once
// The small values the root index controller produces and its panels read: the chosen lens, the
// groups of a lens, the drill view's types and groups, the global search hits, the lens cards,
// and the keys built from them. Nothing here is stored on disk or sent to the service.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/offline/topic.model.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace app {

// Reads a stored category back by its exact value name; anything else is not a category.
std::optional<WordCategory> parseWordCategory(const QString& name);
// "WordCategory." and the value name.
QString printedWordCategory(WordCategory category);

// The kind of the current lens (topic or userGroup), and the display mode of a topic index.
enum class SortMode { alphabetical, part, surah, topic, userGroup };
QString sortModeName(SortMode mode);
QString sortModeTitle(SortMode mode);

enum class IndexSortColumn { name, frequency };
enum class IndexSortDirection { asc, desc };
enum class SearchScope { local, global };
enum class IndexArrangement { single, split, desk };
enum class IndexCursorColumn { start, middle, end };
QString indexArrangementName(IndexArrangement arrangement);

// The lens the user chose: a sort mode (in practice the user's groups) or a topic index of the
// catalogue. Two topic-index selections are the same lens when their ids agree.
class IndexSelection {
public:
    static IndexSelection ofMode(SortMode mode);
    static IndexSelection ofIndex(TopicIndexModel index);

    bool isSortMode() const { return !index_.has_value(); }
    bool isTopicIndex() const { return index_.has_value(); }
    SortMode mode() const { return mode_; }
    // Valid only for a topic-index selection.
    const TopicIndexModel& index() const { return *index_; }
    bool isUserGroups() const { return isSortMode() && mode_ == SortMode::userGroup; }

    // "mode_<name>" or "index_<id>": part of the keys of in-memory scroll positions.
    QString storageId() const;
    QString displayTitle() const;

    bool operator==(const IndexSelection& other) const;

private:
    SortMode mode_ = SortMode::alphabetical;
    std::optional<TopicIndexModel> index_;
};
size_t qHash(const IndexSelection& selection, size_t seed = 0) noexcept;

// One of the user's own root groups as a group of the user-groups lens.
struct UserGroupIndex {
    qint64 id = 0;
    QString name;
    std::optional<QString> icon;
    QColor color;
    QList<RootModel> roots;
    UserGroupIndex withRoots(QList<RootModel> rows) const;
    bool operator==(const UserGroupIndex&) const = default;
};

// One group (topic) of the open topic index.
struct TopicIndexTopicSection {
    qint64 id = 0;
    QString title;
    QList<RootModel> roots;
    WordCategory category = WordCategory::root;
    bool operator==(const TopicIndexTopicSection&) const = default;
};

// One type of groups of the open topic index; never empty.
struct TopicIndexTypeSection {
    qint64 typeId = 0;
    QString name;
    QList<TopicIndexTopicSection> topics;
    bool operator==(const TopicIndexTypeSection&) const = default;
};

// The open index as one ordered list: types, and topics outside any type where they stand.
using TopicSectionItem = std::variant<TopicIndexTypeSection, TopicIndexTopicSection>;
using TopicSections = QList<TopicSectionItem>;
// Every topic of the list in order: those inside each type, then the bare ones where they stand.
QList<const TopicIndexTopicSection*> allTopicsOf(const TopicSections& sections);

// One group the drill view can open.
struct DrillGroup {
    QString key;
    QString title;
    QList<RootModel> roots;
    WordCategory category = WordCategory::root;
    bool learnable = true;
    int matchCount = 0;
    std::optional<qint64> linkTypeId;  // a type-link group stands for this type
    int memberCount = 0;
    bool isTypeLink() const { return linkTypeId.has_value(); }
    bool operator==(const DrillGroup&) const = default;
};

// One row of type chips of the drill view; id -1 for the overview and the user groups' one type.
struct DrillType {
    qint64 id = -1;
    QString title;
    QList<DrillGroup> groups;
    bool operator==(const DrillType&) const = default;
};

// Keys of drill groups.
QString topicInTypeKey(qint64 typeId, qint64 topicId);
QString bareTopicKey(qint64 topicId);
QString typeLinkKey(qint64 typeId);
QString userGroupKey(qint64 groupId);

// One place where a root was found by the search across all lenses.
struct GlobalHitLocation {
    std::optional<TopicIndexModel> index;  // none for the user's groups
    int position = 0;                      // catalogue position; the catalogue size for user groups
    QString indexName;
    QString groupTitle;
    std::optional<qint64> userGroupId;
    WordCategory category = WordCategory::root;
    bool operator==(const GlobalHitLocation&) const = default;
};

struct GlobalRootHit {
    RootModel root;
    QList<GlobalHitLocation> locations;
    bool operator==(const GlobalRootHit&) const = default;
};

// One card of the lens deck.
struct IndexLens {
    QString name;
    std::optional<QString> description;
    QColor color;
    bool needsSignIn = false;
    bool available = true;
    bool selected = false;
    std::function<void()> onSelect;
};

// The root read into the desk pane.
struct DeskRoot {
    WordCategory category = WordCategory::root;
    QString root;  // trimmed
    bool operator==(const DeskRoot&) const = default;
};

struct ParsedIndexQuery {
    QString query;
    bool rootsOnly = false;
    bool operator==(const ParsedIndexQuery&) const = default;
};

struct DrillResolution {
    std::optional<DrillGroup> openGroup;
    bool searching = false;
    QList<DrillGroup> siblings;
    std::optional<DrillType> type;
    QList<DrillType> types;
};

struct IndexSummary {
    int rootCount = 0;
    int groupCount = 0;
    double progress = 0;
    bool rootsOnly = true;
};

// Letters typed apart ("ك ت ب") become the root they spell and search root texts only; anything
// else is the folded text with its spaces.
ParsedIndexQuery parseRootIndexQuery(const QString& text);

// Root text + "#" + form text: which roots match the local search.
QString rootMatchKey(const RootModel& root);
// Category name + "|" + root text: the cache of entries read for the desk and compare.
QString peekKey(WordCategory category, const QString& root);
// "roots:" or "all:" + query.
QString globalSearchKey(const ParsedIndexQuery& parsed);
// One location per place and root.
QString locationKey(const QString& root, const GlobalHitLocation& location);

}  // namespace app
