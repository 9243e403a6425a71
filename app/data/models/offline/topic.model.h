#pragma once
// The light records through which roots are listed and grouped: a root entry, the catalogue
// entry of a topic index, a whole index with its groups, the flat topic list and the games'
// groups. The offline readers and the topic repository both read them.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/infrastructure/utils/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

struct RootModel {
    std::optional<QString> root;
    std::optional<QString> form;
    qint64 count = 0;
    // {"root", "form", "count"}: root and form text or absent; count an integer, else parsed
    // from its text, else 0.
    static RootModel fromJson(const QJsonObject& json);
    // The positional form of a topic group, [root, form, count]; none for an entry that is
    // skipped (not a list, an empty list, a null root).
    static std::optional<RootModel> fromPositional(const QJsonValue& json);
    bool operator==(const RootModel&) const = default;
};

struct TopicIndexModel {
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    static TopicIndexModel fromJson(const QJsonObject& json);
    // "id", "name", "description", in this order (the cached catalogue's form).
    OrderedJsonMembers toJson() const;
    bool operator==(const TopicIndexModel&) const = default;
};

// One topic of the flat topic list.
struct TopicModel {
    qint64 id = 0;
    QString topic;
    QStringList roots;
    static TopicModel fromJson(const QJsonObject& json);
    bool operator==(const TopicModel&) const = default;
};

struct RootTopicItemModel {
    qint64 id = 0;
    QString topic;
    QList<RootModel> roots;
    qint64 rootsCount = 0;
    std::optional<QString> description;
    qint64 typeId = 0;
    std::optional<QJsonObject> metadata;
    static RootTopicItemModel fromJson(const QJsonObject& json);
};

struct RootTopicTypeModel {
    qint64 typeId = 0;
    QString typeName;
    qint64 count = 0;
    QList<RootTopicItemModel> topics;
    static RootTopicTypeModel fromJson(const QJsonObject& json);
};

struct RootTopicsByIndexModel {
    qint64 id = 0;
    QString name;
    QList<RootTopicTypeModel> types;
    QList<RootTopicItemModel> topicItems;  // the flat "topics.items"
    // Throws OfflineTypeError on a value of the wrong type.
    static RootTopicsByIndexModel fromJson(const QJsonObject& json);
    int topicCount() const;
};

// One group of related roots for the word games.
struct RootTopicGroup {
    qint64 id = 0;
    QString name;
    qint64 typeId = 0;
    QString typeName;
    qint64 indexId = 0;
    QStringList roots;
    // Numbers truncated (absent 0), texts or null, only the text elements of "roots".
    static RootTopicGroup fromJson(const QJsonObject& json);
    // "id", "name", "typeId", "typeName", "indexId", "roots", in this order.
    OrderedJsonMembers toJson() const;
    bool operator==(const RootTopicGroup&) const = default;
};

// The kind of words a group lists, from its metadata: a group of the names-and-letters source
// lists letters ("HARF") or names; any other group lists roots.
WordCategory wordCategoryForTopicMetadata(const std::optional<QJsonObject>& metadata);
// The names' groups never list the one hidden name; other lists come back unchanged.
QList<RootModel> filterRootsForAsmaHorofTopicIndex(const QList<RootModel>& roots, WordCategory category);

}  // namespace app
