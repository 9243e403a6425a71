#pragma once
// The route table entries of the settings, About, notes and notification preferences screens,
// each with the binding that makes its controller.

#include "platform/navigation/nav.h"

namespace app {

platform::Page settingsPage();
platform::Page aboutPage();
platform::Page notesPage();
platform::Page notificationPreferencesPage();

}  // namespace app
