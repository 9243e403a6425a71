#pragma once
// Opening the membership from elsewhere: its screen as a plain page, and a badge's medal over the
// app (the roots home).

#include "app/data/models/achievements.model.h"

#include <QRect>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

// Pushes the membership screen as a plain page.
void openMembershipScreen();

// Opens the screen over the app. From the roots home (fromHome) it opens in 480 ms and has the
// all-badges chip; from a membership tile in 650 ms without it. heroFrom: the opener's medal in
// window coordinates.
QCoro::Task<> openBadgeMedalScreen(BadgeState badge, bool fromHome, std::optional<QRect> heroFrom = std::nullopt);

}  // namespace app
