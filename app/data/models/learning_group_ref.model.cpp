/*
 * Turns difference types and group references into the texts and ordered members the service
 * takes. One table holds the three texts of each difference type, and both directions of the name
 * lookup read it. toBody() and toString() build on toJson(), so a member added there shows up in
 * both.
 */
#include "app/data/models/learning_group_ref.model.h"

namespace app {

namespace {

struct TypeRow {
    DifferenceType type;
    const char* name;
    const char* wire;
    const char* badge;
};
// The row order must follow the enumeration, because rowOf() indexes by the enumerator's value; a
// type inserted in only one of the two would shift the texts of those after it.
constexpr TypeRow kTypes[] = {{DifferenceType::diff, "diff", "DIFF", "meanings"},
                              {DifferenceType::takleb, "takleb", "TAKLEB", "anagrams"},
                              {DifferenceType::fasel, "fasel", "FASEL", "swaps"},
                              {DifferenceType::tanawuFa, "tanawuFa", "TANAWU_FA", "swaps"},
                              {DifferenceType::tanawuAin, "tanawuAin", "TANAWU_AIN", "swaps"}};

const TypeRow& rowOf(DifferenceType type) { return kTypes[int(type)]; }

}  // namespace

QString wireType(DifferenceType type) { return QString::fromLatin1(rowOf(type).wire); }
QString badgeId(DifferenceType type) { return QString::fromLatin1(rowOf(type).badge); }

QString differenceTypeName(DifferenceType type) { return QString::fromLatin1(rowOf(type).name); }

std::optional<DifferenceType> differenceTypeFromName(const QString& name) {
    for (const TypeRow& row : kTypes)
        if (name == QLatin1String(row.name)) return row.type;
    return std::nullopt;
}

QString wireType(LearningGroupType type) {
    return type == LearningGroupType::duo ? QStringLiteral("DUO") : QStringLiteral("DIFFERENCE");
}

OrderedJsonMembers LearningGroupRef::toJson() const {
    OrderedJsonMembers m{{QStringLiteral("group_type"), wireType(groupType)}};
    // Members without a value are left out rather than sent as null. The id goes out as a JSON
    // real, which is exact for whole numbers up to 2^53.
    if (duoId) m.append({QStringLiteral("duo_id"), double(*duoId)});
    if (semanticDomain) m.append({QStringLiteral("Common_semantic_domain"), *semanticDomain});
    if (differenceType) m.append({QStringLiteral("difference_type"), wireType(*differenceType)});
    return m;
}

OrderedJsonMembers LearningGroupRef::toBody(double level) const {
    OrderedJsonMembers m = toJson();
    m.append({QStringLiteral("level"), level});
    return m;
}

QString LearningGroupRef::toString() const { return QStringLiteral("LearningGroupRef") + writeOrderedJsonObject(toJson()); }

}  // namespace app
