/*
 * Hands out the profile pane as a plain QWidget pointer.
 */
#include "app/presentation/profile/profile.open.h"

#include "app/presentation/profile/profile.screen.h"

namespace app {

QWidget* makeProfilePane(QWidget* parent) { return new ProfilePane(parent); }

}  // namespace app
