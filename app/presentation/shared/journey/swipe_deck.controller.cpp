/*
 * Gives each deck move its fixed text name.
 */
#include "app/presentation/shared/journey/swipe_deck.controller.h"

namespace app {

QString swipeDeckActionName(SwipeDeckAction action) {
    switch (action) {
    case SwipeDeckAction::next: return QStringLiteral("next");
    case SwipeDeckAction::revision: return QStringLiteral("revision");
    case SwipeDeckAction::skip: return QStringLiteral("skip");
    case SwipeDeckAction::back: return QStringLiteral("back");
    }
    // Reached only by a value outside the enum; the switch has no default.
    return QStringLiteral("next");
}

}  // namespace app
