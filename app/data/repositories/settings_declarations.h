#pragma once
// The stored settings, each declared once: its key, its type and its default. The repository
// reads and writes any of them through the codec of its type; the service loads and stores them
// by these declarations, so that a new setting is one line here and one observable there.

#include "app/data/models/launcher_icon_variant.model.h"
#include "app/data/models/widget_tint.model.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/theme/app_theme.h"

#include <QString>

#include <optional>

namespace app {

template <typename T>
struct Setting {
    const char* key;
    T fallback;
    QString storageKey() const { return QString::fromLatin1(key); }
};

namespace Settings {
inline const Setting<ThemeMode> themeMode{"theme_mode", ThemeMode::system};
inline const Setting<bool> removeTransparency{"remove_transparency", false};
inline const Setting<LauncherIconVariant> launcherIconVariant{"launcher_icon_variant", LauncherIconVariant::defaultIcon};
inline const Setting<WidgetTint> widgetTint{"widget_tint", WidgetTint::navy};
inline const Setting<double> readingFontSize{"reading_font_size", 18};
}  // namespace Settings

// How a value of each type is kept in the key-value container; read gives nullopt for a missing
// or unreadable entry.
template <typename T>
struct SettingCodec;

template <>
struct SettingCodec<bool> {
    static std::optional<bool> read(const StorageProvider& s, const QString& key) { return s.getBool(key); }
    static void write(StorageProvider& s, const QString& key, bool v) { s.setBool(key, v); }
};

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

// Decimal text ("18.0", "17.5").
template <>
struct SettingCodec<qint64> {
    static std::optional<qint64> read(const StorageProvider& s, const QString& key) { return s.getInt(key); }
    static void write(StorageProvider& s, const QString& key, qint64 v) { s.setInt(key, v); }
};

template <>
struct SettingCodec<QString> {
    static std::optional<QString> read(const StorageProvider& s, const QString& key) { return s.getString(key); }
    static void write(StorageProvider& s, const QString& key, const QString& v) { s.setString(key, v); }
};

template <>
struct SettingCodec<double> {
    static std::optional<double> read(const StorageProvider& s, const QString& key);
    static void write(StorageProvider& s, const QString& key, double v) { s.setString(key, decimalText(v)); }
    static QString decimalText(double value);
};

}  // namespace app
