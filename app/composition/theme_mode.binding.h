#pragma once
// The theme mode has one owner, the settings service's stored setting: the app's theme follows
// it, and the theme-mode control writes through the service.

namespace app {

class SettingsService;

void bindThemeMode(SettingsService& settings);

}  // namespace app
