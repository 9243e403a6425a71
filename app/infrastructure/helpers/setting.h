#pragma once
// A stored setting declared once (its key, its type and its default), the codec that keeps a
// value of each type in the key-value container, and the store that reads and writes declared
// settings. Features declare their settings beside their owners; the app-wide ones are in
// settings_declarations.h.

#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/utils/ordered_json.h"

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

// How a value of each type is kept in the key-value container; read gives nullopt for a missing
// or unreadable entry.
template <typename T>
struct SettingCodec;

template <>
struct SettingCodec<bool> {
    static std::optional<bool> read(const StorageProvider& s, const QString& key) { return s.getBool(key); }
    static void write(StorageProvider& s, const QString& key, bool v) { s.setBool(key, v); }
};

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

// Decimal text ("18.0", "17.5").
template <>
struct SettingCodec<double> {
    static std::optional<double> read(const StorageProvider& s, const QString& key);
    static void write(StorageProvider& s, const QString& key, double v) { s.setString(key, decimalText(v)); }
    static QString decimalText(double value);
};

// A JSON object whose members keep the order they were stored in (QJsonObject sorts them); a
// stored text that is not an object reads as nullopt. Writes the compact text of the members.
template <>
struct SettingCodec<OrderedJsonMembers> {
    static std::optional<OrderedJsonMembers> read(const StorageProvider& s, const QString& key) {
        const auto text = s.getString(key);
        return text ? parseOrderedJsonObject(*text) : std::nullopt;
    }
    static void write(StorageProvider& s, const QString& key, const OrderedJsonMembers& v) {
        s.setString(key, writeOrderedJsonObject(v));
    }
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
