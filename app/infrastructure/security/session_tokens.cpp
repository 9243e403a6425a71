/*
 * Keeps the session's tokens sealed in storage and hands them back opened. Both the constructor
 * and a read turn a plain stored value into a sealed one by way of the write path. When sealing
 * fails, the value moves to an in-memory map and its stored entry is dropped, so a key's current
 * value sits in one place or the other.
 */
#include "app/infrastructure/security/session_tokens.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/security/secret_protector.h"

namespace app {

SessionTokens::SessionTokens(std::shared_ptr<StorageProvider> storage, std::shared_ptr<SecretProtector> protector)
    : storage_(std::move(storage)), protector_(std::move(protector)) {
    // Plain tokens of an older version go protected at once, not only when next read.
    for (const char* key : {kAccessTokenKey, kRefreshTokenKey}) {
        const QString k = QString::fromLatin1(key);
        if (const auto stored = storage_->getString(k); stored && !SecretProtector::isProtectedForm(*stored)) write(k, *stored);
    }
}

std::optional<QString> SessionTokens::read(const QString& key) {
    // The map goes first: after a failed sealing it holds the only copy of the token.
    if (auto it = unpersisted_.constFind(key); it != unpersisted_.cend()) return *it;
    const std::optional<QString> stored = storage_->getString(key);
    if (!stored) return std::nullopt;
    if (!SecretProtector::isProtectedForm(*stored)) {
        // A plain token from an older version: use it, and never leave it plain on disk.
        const QString plain = *stored;
        write(key, plain);
        return plain;
    }
    auto plain = protector_->unprotect(*stored);
    // The sealed entry stays in storage, so a later read tries again.
    if (!plain) {
        AppLog::debug(QStringLiteral("SessionTokens"), QStringLiteral("a stored token could not be opened: ") + key);
        return std::nullopt;
    }
    return plain;
}

void SessionTokens::write(const QString& key, const QString& value) {
    if (auto sealed = protector_->protect(value)) {
        // Without this, read would keep returning the older in-memory value instead of the one
        // stored next.
        unpersisted_.remove(key);
        storage_->setString(key, *sealed);
        return;
    }
    AppLog::debug(QStringLiteral("SessionTokens"), QStringLiteral("no protection available; the session is kept for this run only"));
    storage_->remove(key);
    unpersisted_.insert(key, value);
}

void SessionTokens::remove(const QString& key) {
    unpersisted_.remove(key);
    storage_->remove(key);
}

}  // namespace app
