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

// A setting kept under a key made of a fixed prefix and an id (a user, a step, a game).
template <typename T>
struct KeyedSetting {
    const char* prefix;
    T fallback;
    QString storageKey(const QString& id) const { return QString::fromLatin1(prefix) + id; }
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

// Reads and writes declared settings in one key-value container; without a container every
// read gives the fallback and every write is dropped.
class SettingStore {
public:
    explicit SettingStore(StorageProvider* storage = nullptr) : storage_(storage) {}
    bool isOpen() const { return storage_ != nullptr; }

    template <typename T>
    std::optional<T> stored(const Setting<T>& setting) const {
        return storage_ ? SettingCodec<T>::read(*storage_, setting.storageKey()) : std::nullopt;
    }
    template <typename T>
    T get(const Setting<T>& setting) const { return stored(setting).value_or(setting.fallback); }
    template <typename T>
    void set(const Setting<T>& setting, const T& value) {
        if (storage_) SettingCodec<T>::write(*storage_, setting.storageKey(), value);
    }
    template <typename T>
    void clear(const Setting<T>& setting) {
        if (storage_) storage_->remove(setting.storageKey());
    }

    template <typename T>
    std::optional<T> stored(const KeyedSetting<T>& setting, const QString& id) const {
        return storage_ ? SettingCodec<T>::read(*storage_, setting.storageKey(id)) : std::nullopt;
    }
    template <typename T>
    T get(const KeyedSetting<T>& setting, const QString& id) const { return stored(setting, id).value_or(setting.fallback); }
    template <typename T>
    void set(const KeyedSetting<T>& setting, const QString& id, const T& value) {
        if (storage_) SettingCodec<T>::write(*storage_, setting.storageKey(id), value);
    }
    template <typename T>
    void clear(const KeyedSetting<T>& setting, const QString& id) {
        if (storage_) storage_->remove(setting.storageKey(id));
    }

private:
    StorageProvider* storage_;
};

}  // namespace app
