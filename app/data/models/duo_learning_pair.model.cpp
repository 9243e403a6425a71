/*
 * Reads a pair of roots and gives a learned copy of it. The pair's id and both root objects are
 * required, and each root object needs a numeric id too, so a bad root stops the whole pair from
 * being read.
 */
#include "app/data/models/duo_learning_pair.model.h"

#include "app/infrastructure/helpers/json_values.h"

namespace app {

namespace {

QString duoLearningPairTrimmedText(const QJsonObject& json, const QString& key) {
    return json::optionalString(json, key).value_or(QString()).trimmed();
}

}  // namespace

DuoRootRef DuoRootRef::fromJson(const QJsonObject& json) {
    (void)json::requireDouble(json, QStringLiteral("id"));
    // Unlike the id, the root's text may be absent, which gives an empty root.
    return {duoLearningPairTrimmedText(json, QStringLiteral("root"))};
}

DuoLearningPair DuoLearningPair::fromJson(const QJsonObject& json) {
    DuoLearningPair p;
    p.id = json::boundedInt(json::requireDouble(json, QStringLiteral("id")), QStringLiteral("id"));
    p.firstRoot = DuoRootRef::fromJson(json::requireObject(json, QStringLiteral("first_root")));
    p.secondRoot = DuoRootRef::fromJson(json::requireObject(json, QStringLiteral("second_root")));
    // An absent flag counts as not learned.
    p.learned = json::optionalBool(json, QStringLiteral("learned")).value_or(false);
    return p;
}

// Returns a changed copy, so a holder of the old pair does not see the change.
DuoLearningPair DuoLearningPair::withLearned() const {
    DuoLearningPair p = *this;
    p.learned = true;
    return p;
}

}  // namespace app
