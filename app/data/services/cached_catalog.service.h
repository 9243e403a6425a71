#pragma once
// The base of the server catalogues that the download manager lists (topic indexes, definition
// sources, tafsir book categories): the catalogue in memory, its last good copy in the main
// key-value container so that the lists show offline, and the fetch from the service on demand.
// A subclass names its stored key and REST path and reads and writes its items; the rest is here.

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

namespace app {

template <typename T>
class CachedCatalogService {
public:
    // storage: the main container, or null when there is none (nothing is then kept).
    CachedCatalogService(HttpHelper* http, StorageProvider* storage) : http_(http), storage_(storage) {}
    virtual ~CachedCatalogService() { *alive_ = false; }

    // The catalogue to show: the one in memory, else the stored copy (read once into memory; an
    // empty memory sends every call to the store until something is held).
    QList<T> lastKnown() {
        if (catalog_.isEmpty()) catalog_ = readCache();
        return catalog_;
    }

    // GET the catalogue path. A reply that is not a list changes nothing and gives an empty
    // list; otherwise its objects become the catalogue (even when none), stored when not empty.
    // REST errors reach the caller and change nothing; so does OwnerClosed, when the catalogue
    // was destroyed while it waited.
    virtual QCoro::Task<QList<T>> fetchFromServer() {
        const auto alive = alive_;
        auto request = http_->get(path(catalogPath()));
        const QJsonValue body = co_await std::move(request);
        if (!*alive) throw OwnerClosed();
        if (!body.isArray()) co_return QList<T>();
        QList<T> items = objectsOf<T>(body, [this](const QJsonObject& o) { return itemFromJson(o); });
        catalog_ = items;
        if (!items.isEmpty()) writeCache(items);
        co_return items;
    }

    void replaceCatalog(QList<T> items) {
        catalog_ = std::move(items);
        writeCache(catalog_);
    }

    // The stored copy; anything unreadable (not JSON, not a list, an item that fails) is empty.
    QList<T> readCache() const {
        if (!storage_) return {};
        const QString text = storage_->getString(storageKey()).value_or(QString());
        if (text.isEmpty()) return {};
        try {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError) {
                AppLog::debug(logName(), QStringLiteral("stored catalogue is not JSON"), error.errorString());
                return {};
            }
            if (!doc.isArray()) return {};
            QList<T> items;
            for (const QJsonValue& e : doc.array())
                if (e.isObject()) items << itemFromJson(e.toObject());
            return items;
        } catch (const std::exception& e) {
            AppLog::debug(logName(), QStringLiteral("stored catalogue unreadable"), QString::fromUtf8(e.what()));
            return {};
        }
    }

    // Writes the copy; the container reaches the disk at the end of the turn, so nobody waits.
    void writeCache(const QList<T>& items) {
        if (!storage_) return;
        try {
            QList<OrderedJsonMembers> objects;
            for (const T& item : items) objects << itemToJson(item);
            storage_->setString(storageKey(), writeOrderedJsonArray(objects));
        } catch (const std::exception& e) {
            AppLog::debug(logName(), QStringLiteral("catalogue not stored"), QString::fromUtf8(e.what()));
        }
    }

    virtual QString logName() const = 0;

protected:
    virtual QString storageKey() const = 0;
    // The REST path as segments ({"v2", "source"}).
    virtual QStringList catalogPath() const = 0;
    virtual T itemFromJson(const QJsonObject& json) const = 0;
    virtual OrderedJsonMembers itemToJson(const T& item) const = 0;

    HttpHelper* http_;
    StorageProvider* storage_;
    QList<T> catalog_;
    // False once the catalogue is destroyed; each fetch holds a copy.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
