#pragma once
// The five membership levels, reached by the total of stars (at most 56); the ambassador level
// is by invitation only. Cards and screens use the level's index in this order.

#include <QString>

#include <optional>

namespace app {

enum class MembershipLevel { member, silver, gold, diamond, ambassador };

inline constexpr int kTotalStars = 56;

struct MembershipLevels {
    // "العضو", "الطالب", "المستكشف", "الباحث", "السفير"
    static QString title(MembershipLevel level);
    // "", "الفضي", "الذهبي", "الماسي", "المميز"
    static QString label(MembershipLevel level);
    // The stars at which the level opens; -1 for the ambassador (no star threshold).
    static int minStars(MembershipLevel level);
    // "لل" + the label without its article: للفضي, للذهبي, للماسي, للمميز (empty for member).
    static QString towardLabel(MembershipLevel level);
    // member → silver → gold → diamond; none after diamond and for the ambassador.
    static std::optional<MembershipLevel> next(MembershipLevel level);
    // "العضوية " + الفضية, الذهبية, الماسية, الملكية; empty for member.
    static QString word(MembershipLevel level);
    // 40 or more diamond, 20 gold, 5 silver, else member; member when unknown.
    static MembershipLevel forStars(std::optional<int> stars);
};

}  // namespace app
