#pragma once
// A difference group: roots of one semantic domain that differ in a way the user is to learn,
// with the words and verses that show the difference.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace app {

struct DifferenceItem {
    qint64 ayah = 0;
    QString word;
    QString difference;
    static DifferenceItem fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const DifferenceItem&) const = default;
};

struct DifferenceRootEntry {
    qint64 rootId = 0;
    QString root;
    QList<DifferenceItem> items;
    static DifferenceRootEntry fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const DifferenceRootEntry&) const = default;
};

struct DifferenceLearningGroup {
    QString semanticDomain;
    bool learned = false;
    QList<DifferenceRootEntry> roots;
    // "Common_semantic_domain", and "common_semantic_domain" only when that one is absent.
    static DifferenceLearningGroup fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    DifferenceLearningGroup withLearned() const;
    bool operator==(const DifferenceLearningGroup&) const = default;
};

}  // namespace app
