#pragma once
// What other features use of the About screen: inviting a friend to the app (the membership's
// badge share does it too).

#include <QString>

namespace app {

// Hands the app's invitation text and the maker's site to the share service.
void shareTavrelApp();
// The invitation text that shareTavrelApp hands on.
QString tavrelShareText();

}  // namespace app
