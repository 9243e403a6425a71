#pragma once
// The records of the relation maps as the service answers them: a root that shares verses with
// the asked one, a root close in meaning, the lexical relations of one meaning, and one level of
// the taxonomy of meanings. Each fromJson is strict: a missing required key or a value of the
// wrong type throws TypeError, so that one bad element fails the whole answer.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

struct CooccurrenceRoot {
    QString root;
    std::optional<qint64> coAyahs;   // verses in which both roots occur
    std::optional<double> jaccard;   // of the two roots' verse sets, 0 to 1

    // "root_ayahs" and "neighbor_ayahs" are checked (integer, null or absent) and not kept.
    static CooccurrenceRoot fromJson(const QJsonObject& json);
    bool operator==(const CooccurrenceRoot&) const = default;
};

struct SimilarRoot {
    QString root;
    double score = 0;

    static SimilarRoot fromJson(const QJsonObject& json);
    bool operator==(const SimilarRoot&) const = default;
};

struct WordnetRelation {
    QString relationType;
    QStringList relatedWords;

    static WordnetRelation fromJson(const QJsonObject& json);
    bool operator==(const WordnetRelation&) const = default;
};

struct WordnetRelations {
    QString meaning;
    QList<WordnetRelation> relations;

    // "word" must be a text; it is not kept.
    static WordnetRelations fromJson(const QJsonObject& json);
    bool operator==(const WordnetRelations&) const = default;
};

struct TaxonomyResponse {
    QString level;  // "category", "subcategory" or "roots"; "root" for a graph's own first node
    QStringList items;

    static TaxonomyResponse fromJson(const QJsonObject& json);
    bool operator==(const TaxonomyResponse&) const = default;
};

namespace map_json {
// The strict readers shared by the records above (TypeError naming the key).
QString requireText(const QJsonObject& o, const QString& key);
QStringList requireTexts(const QJsonObject& o, const QString& key);
QJsonArray requireList(const QJsonObject& o, const QString& key);
QJsonObject objectAt(const QJsonArray& list, qsizetype i, const QString& what);
}  // namespace map_json

}  // namespace app
