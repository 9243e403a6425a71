/*
 * Reads and writes difference groups as a tree: a group holds root entries, and an entry holds
 * items, each level handing its list to the level below in both directions. Reading is forgiving
 * about ids, where 0 stands for one that is missing or unreadable. Texts are trimmed on reading,
 * so writing a group back can differ from what came in.
 */
#include "app/data/models/difference_learning_group.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>

#include <cmath>

namespace app {

namespace {

// An integer as it is, a real truncated, anything else through its text; 0 when that fails.
qint64 lenientId(const QJsonValue& v) {
    // The bound is tested before the cast, since casting a double beyond the range of qint64 is
    // undefined. 7.9 gives 7 and -7.9 gives -7.
    if (v.isDouble()) return json::withinIntegerBound(v.toDouble()) ? qint64(std::trunc(v.toDouble())) : 0;
    if (v.isUndefined() || v.isNull()) return 0;
    bool ok = false;
    // " 12 " gives 12, but "12.5" gives 0: text must be a whole number, as it is not truncated.
    const qint64 n = (v.isString() ? v.toString() : v.toVariant().toString()).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

QString trimmedText(const QJsonObject& json, const QString& key) {
    return json::optionalString(json, key).value_or(QString()).trimmed();
}

}  // namespace

DifferenceItem DifferenceItem::fromJson(const QJsonObject& json) {
    // Filled by position; word and difference are both texts, so swapping them would go unnoticed.
    return {lenientId(json.value(QStringLiteral("ayah"))), trimmedText(json, QStringLiteral("word")),
            trimmedText(json, QStringLiteral("difference"))};
}

QJsonObject DifferenceItem::toJson() const {
    return {{"word", word}, {"difference", difference}, {"ayah", double(ayah)}};
}

DifferenceRootEntry DifferenceRootEntry::fromJson(const QJsonObject& json) {
    return {lenientId(json.value(QStringLiteral("root_id"))), trimmedText(json, QStringLiteral("root")),
            objectsOf<DifferenceItem>(json.value(QStringLiteral("items")), &DifferenceItem::fromJson)};
}

QJsonObject DifferenceRootEntry::toJson() const {
    QJsonArray list;
    for (const DifferenceItem& i : items) list.append(i.toJson());
    return {{"root_id", double(rootId)}, {"root", root}, {"items", list}};
}

DifferenceLearningGroup DifferenceLearningGroup::fromJson(const QJsonObject& json) {
    DifferenceLearningGroup g;
    const QString upper = QStringLiteral("Common_semantic_domain");
    // Presence decides, not content: an empty "Common_semantic_domain" still wins over a filled
    // lower-case key. toJson writes the capitalised key alone.
    g.semanticDomain = json.contains(upper) ? trimmedText(json, upper) : trimmedText(json, QStringLiteral("common_semantic_domain"));
    g.learned = json::optionalBool(json, QStringLiteral("learned")).value_or(false);
    g.roots = objectsOf<DifferenceRootEntry>(json.value(QStringLiteral("roots")), &DifferenceRootEntry::fromJson);
    return g;
}

QJsonObject DifferenceLearningGroup::toJson() const {
    QJsonArray list;
    for (const DifferenceRootEntry& r : roots) list.append(r.toJson());
    return {{"Common_semantic_domain", semanticDomain}, {"learned", learned}, {"roots", list}};
}

// Changes a copy; the group it is called on keeps its state.
DifferenceLearningGroup DifferenceLearningGroup::withLearned() const {
    DifferenceLearningGroup g = *this;
    g.learned = true;
    return g;
}

}  // namespace app
