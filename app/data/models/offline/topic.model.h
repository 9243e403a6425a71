#pragma once
// The light root and topic-index records that the offline readers return.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace app {

struct RootModel {
    std::optional<QString> root;
    std::optional<QString> form;
    qint64 count = 0;
    static RootModel fromJson(const QJsonValue& json);
    bool operator==(const RootModel&) const = default;
};

struct TopicIndexModel {
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    bool operator==(const TopicIndexModel&) const = default;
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

struct RootTopicGroup {
    qint64 id = 0;
    QString name;
    qint64 typeId = 0;
    QString typeName;
    qint64 indexId = 0;
    QStringList roots;
    bool operator==(const RootTopicGroup&) const = default;
};

}  // namespace app
