#pragma once
// Opening the membership from elsewhere: its screen as a plain page, and a badge's medal over the
// app (the roots home); and the membership card the roots home shows on its board.

#include "app/data/models/achievements.model.h"
#include "app/data/models/membership_level.model.h"

#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace app {

// Pushes the membership screen as a plain page.
void openMembershipScreen();

// Opens the screen over the app. From the roots home (fromHome) it opens in 480 ms and has the
// all-badges chip; from a membership tile in 650 ms without it. heroFrom: the opener's medal in
// window coordinates.
QCoro::Task<> openBadgeMedalScreen(BadgeState badge, bool fromHome, std::optional<QRect> heroFrom = std::nullopt);

// A badge's accent, the main colour of its look; and the medal of a badge state drawn once into a
// pixmap `side` wide, grey while the badge has no value (the roots home's nearest-star line).
QColor badgeAccentColor(const QString& badgeId);
QPixmap badgeStateMedal(const BadgeState& badge, double side, qreal dpr);

// The shadows a host paints under a membership card (it leaves this room around the card).
inline constexpr double kMembershipCardShadowRoom = 24;

// The roots home's card at a level for the learner's stars (none while unknown) and name, in a box
// with those margins that paints its shadows; a tap opens the membership screen. With fadeInMs
// the card fades in over that time, unless motion is reduced.
QWidget* makeHomeMembershipCard(MembershipLevel level, std::optional<int> stars, std::optional<QString> name, std::optional<qint64> fadeInMs,
                                QMargins margins);

}  // namespace app
