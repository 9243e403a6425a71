/*
 * Turns typed reads and writes into text operations on one shared key-value container. Both
 * factories end in the same call that opens the container, and the provider keeps no copy of the
 * values, so each read asks the container again. What a typed setter writes, the getter of the
 * same type parses back.
 */
#include "app/infrastructure/helpers/storage_provider.h"

#include "platform/storage/key_value_container.h"

namespace app {

// The arguments are taken by value so that the coroutine frame owns them; the body itself awaits
// nothing.
QCoro::Task<std::shared_ptr<StorageProviderImpl>> StorageProviderImpl::init(QString name, QString folder) {
    co_return open(name, folder);
}

std::shared_ptr<StorageProviderImpl> StorageProviderImpl::open(const QString& name, const QString& folder) {
    return std::make_shared<StorageProviderImpl>(platform::storage::KeyValueContainer::openOrKeepInMemory(name, folder));
}

StorageProviderImpl::StorageProviderImpl(std::shared_ptr<platform::storage::KeyValueContainer> container)
    : container_(std::move(container)) {}

std::optional<QString> StorageProviderImpl::getString(const QString& key) const { return container_->read(key); }

void StorageProviderImpl::setString(const QString& key, const QString& value) { container_->write(key, value); }

std::optional<qint64> StorageProviderImpl::getInt(const QString& key) const {
    const auto text = container_->read(key);
    if (!text) return std::nullopt;
    bool ok = false;
    // Text such as "12a" or a number beyond 64 bits clears ok, so the caller gets nullopt just as
    // for an absent key.
    const qint64 v = text->toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

void StorageProviderImpl::setInt(const QString& key, qint64 value) {
    container_->write(key, QString::number(value));
}

std::optional<bool> StorageProviderImpl::getBool(const QString& key) const {
    const auto text = container_->read(key);
    if (!text) return std::nullopt;
    if (*text == QLatin1String("true")) return true;
    if (*text == QLatin1String("false")) return false;
    return std::nullopt;
}

void StorageProviderImpl::setBool(const QString& key, bool value) {
    container_->write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void StorageProviderImpl::remove(const QString& key) { container_->remove(key); }

bool StorageProviderImpl::contains(const QString& key) const { return container_->contains(key); }
QStringList StorageProviderImpl::keys() const { return container_->keys(); }

}  // namespace app
