#pragma once
// The app-wide stored settings, each declared once: its key, its type and its default. The
// repository reads and writes any of them through the codec of its type; the service loads and
// stores them by these declarations, so that a new setting is one line here and one observable
// there.

#include "app/data/models/launcher_icon_variant.model.h"
#include "app/data/models/widget_tint.model.h"
#include "app/infrastructure/helpers/setting.h"
#include "app/infrastructure/theme/app_theme.h"

#include <QString>

#include <optional>

namespace app {

namespace Settings {
inline const Setting<ThemeMode> themeMode{"theme_mode", ThemeMode::system};
inline const Setting<bool> removeTransparency{"remove_transparency", false};
inline const Setting<LauncherIconVariant> launcherIconVariant{"launcher_icon_variant", LauncherIconVariant::defaultIcon};
inline const Setting<WidgetTint> widgetTint{"widget_tint", WidgetTint::navy};
inline const Setting<double> readingFontSize{"reading_font_size", 18};
}  // namespace Settings

// The mode's index (0 system, 1 light, 2 dark); any other number reads as system.
template <>
struct SettingCodec<ThemeMode> {
    static std::optional<ThemeMode> read(const StorageProvider& s, const QString& key);
    static void write(StorageProvider& s, const QString& key, ThemeMode v) { s.setInt(key, int(v)); }
};

template <>
struct SettingCodec<LauncherIconVariant> {
    static std::optional<LauncherIconVariant> read(const StorageProvider& s, const QString& key);
    static void write(StorageProvider& s, const QString& key, const LauncherIconVariant& v) {
        s.setString(key, v.storageId());
    }
};

template <>
struct SettingCodec<WidgetTint> {
    static std::optional<WidgetTint> read(const StorageProvider& s, const QString& key);
    static void write(StorageProvider& s, const QString& key, const WidgetTint& v) { s.setString(key, v.id()); }
};

}  // namespace app
