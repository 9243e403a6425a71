/*
 * Maps a membership level to its Arabic texts and star threshold, and a total of stars back to a
 * level. The star thresholds stand both in minStars and in forStars, so the two must be changed
 * together.
 */
#include "app/data/models/membership_level.model.h"

namespace app {

QString MembershipLevels::title(MembershipLevel level) {
    switch (level) {
        case MembershipLevel::member: return QStringLiteral("العضو");
        case MembershipLevel::silver: return QStringLiteral("الطالب");
        case MembershipLevel::gold: return QStringLiteral("المستكشف");
        case MembershipLevel::diamond: return QStringLiteral("الباحث");
        case MembershipLevel::ambassador: return QStringLiteral("السفير");
    }
    return {};
}

QString MembershipLevels::label(MembershipLevel level) {
    switch (level) {
        case MembershipLevel::member: return {};
        case MembershipLevel::silver: return QStringLiteral("الفضي");
        case MembershipLevel::gold: return QStringLiteral("الذهبي");
        case MembershipLevel::diamond: return QStringLiteral("الماسي");
        case MembershipLevel::ambassador: return QStringLiteral("المميز");
    }
    return {};
}

int MembershipLevels::minStars(MembershipLevel level) {
    switch (level) {
        case MembershipLevel::member: return 0;
        case MembershipLevel::silver: return 5;
        case MembershipLevel::gold: return 20;
        case MembershipLevel::diamond: return 40;
        // A marker, not a threshold: a plain comparison of stars against it would hold even for 0
        // stars.
        case MembershipLevel::ambassador: return -1;
    }
    return 0;
}

QString MembershipLevels::towardLabel(MembershipLevel level) {
    const QString l = label(level);
    // Leaves the member level, whose label is empty, without a text instead of a bare prefix.
    if (l.size() < 2) return {};
    // Drops the two letters of the article, so "الفضي" becomes "فضي" and then "للفضي". Every
    // non-empty label must therefore begin with "ال".
    return QStringLiteral("لل") + l.mid(2);
}

// The ambassador is not offered after diamond, as stars do not lead there.
std::optional<MembershipLevel> MembershipLevels::next(MembershipLevel level) {
    switch (level) {
        case MembershipLevel::member: return MembershipLevel::silver;
        case MembershipLevel::silver: return MembershipLevel::gold;
        case MembershipLevel::gold: return MembershipLevel::diamond;
        default: return std::nullopt;
    }
}

// Spelled out rather than built from label, because the ambassador's word here differs from its
// label.
QString MembershipLevels::word(MembershipLevel level) {
    switch (level) {
        case MembershipLevel::silver: return QStringLiteral("العضوية الفضية");
        case MembershipLevel::gold: return QStringLiteral("العضوية الذهبية");
        case MembershipLevel::diamond: return QStringLiteral("العضوية الماسية");
        case MembershipLevel::ambassador: return QStringLiteral("العضوية الملكية");
        case MembershipLevel::member: break;
    }
    return {};
}

// Tests run from the highest threshold down, so the first match is the highest level reached: 45
// gives diamond, 20 gold, 4 member. The ambassador is never returned, whatever the total.
MembershipLevel MembershipLevels::forStars(std::optional<int> stars) {
    if (!stars) return MembershipLevel::member;
    if (*stars >= 40) return MembershipLevel::diamond;
    if (*stars >= 20) return MembershipLevel::gold;
    if (*stars >= 5) return MembershipLevel::silver;
    return MembershipLevel::member;
}

}  // namespace app
