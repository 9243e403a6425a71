#pragma once
// The colour of the team whose turn it is, process-wide: team rounds publish it as the turn
// passes and game pages tint their backdrop with it; none outside a team round.

#include "platform/registry/rx.h"

#include <QColor>

#include <optional>

namespace app {

platform::Rx<std::optional<QColor>>& gameTurnTint();

}  // namespace app
