#pragma once
// The families of difference groups and the reference by which the level of a group (a duo
// pair or a difference group) is saved.

#include "app/infrastructure/utils/ordered_json.h"

#include <QString>

#include <array>
#include <optional>

namespace app {

enum class DifferenceType { diff, takleb, fasel, tanawuFa, tanawuAin };
inline constexpr std::array<DifferenceType, 5> kDifferenceTypes{DifferenceType::diff, DifferenceType::takleb,
                                                                DifferenceType::fasel, DifferenceType::tanawuFa,
                                                                DifferenceType::tanawuAin};
// "DIFF", "TAKLEB", "FASEL", "TANAWU_FA", "TANAWU_AIN"
QString wireType(DifferenceType type);
// "meanings", "anagrams", "swaps"
QString badgeId(DifferenceType type);
// The value's own name: "diff", "takleb", "fasel", "tanawuFa", "tanawuAin".
QString differenceTypeName(DifferenceType type);
// The value whose own name equals the text exactly ("Takleb" is not "takleb"), or none; screen
// arguments read a missing one as diff.
std::optional<DifferenceType> differenceTypeFromName(const QString& name);

enum class LearningGroupType { duo, difference };
QString wireType(LearningGroupType type);

struct LearningGroupRef {
    LearningGroupType groupType = LearningGroupType::duo;
    std::optional<qint64> duoId;
    std::optional<QString> semanticDomain;
    std::optional<DifferenceType> differenceType;

    static LearningGroupRef duo(qint64 id) { return {LearningGroupType::duo, id, std::nullopt, std::nullopt}; }
    static LearningGroupRef difference(QString domain, DifferenceType type) {
        return {LearningGroupType::difference, std::nullopt, std::move(domain), type};
    }

    // "group_type", then "duo_id", "Common_semantic_domain", "difference_type" when set.
    OrderedJsonMembers toJson() const;
    // toJson with "level" (a real) last.
    OrderedJsonMembers toBody(double level) const;
    QString toString() const;
    bool operator==(const LearningGroupRef&) const = default;
};

}  // namespace app
