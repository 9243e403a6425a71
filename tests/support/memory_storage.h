/*
 * Keeps each value as text in a single hash: the typed setters format into it and the typed
 * getters parse back out, so a key set as one type can be read as another when its text fits.
 */
#pragma once
// A StorageProvider held in memory, for tests of code that only needs keys and values.

#include "app/infrastructure/helpers/storage_provider.h"

#include <QHash>

namespace testing_support {

class MemoryStorageProvider final : public app::StorageProvider {
public:
    std::optional<QString> getString(const QString& key) const override {
        auto it = values.constFind(key);
        if (it == values.cend()) return std::nullopt;
        return *it;
    }
    void setString(const QString& key, const QString& value) override { values.insert(key, value); }
    std::optional<qint64> getInt(const QString& key) const override {
        const auto t = getString(key);
        bool ok = false;
        // An absent key leaves ok false, as does text that is no whole number or overflows: "12"
        // gives 12, "1.5" gives nullopt.
        const qint64 v = t ? t->toLongLong(&ok) : 0;
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    void setInt(const QString& key, qint64 value) override { values.insert(key, QString::number(value)); }
    std::optional<bool> getBool(const QString& key) const override {
        const auto t = getString(key);
        // Only these exact lower-case words count, so a key holding "1" reads as nullopt, not
        // true.
        if (t == QStringLiteral("true")) return true;
        if (t == QStringLiteral("false")) return false;
        return std::nullopt;
    }
    void setBool(const QString& key, bool value) override {
        values.insert(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void remove(const QString& key) override { values.remove(key); }
    bool contains(const QString& key) const override { return values.contains(key); }
    // Hash order is unspecified; sort before comparing.
    QStringList keys() const override { return values.keys(); }

    QHash<QString, QString> values;
};

}  // namespace testing_support
