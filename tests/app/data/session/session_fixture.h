/*
 * A test builds a Session, scripts the fake service or stores tokens, and then calls start(),
 * which adds the auth service last so that its check sees what was prepared. Tokens and the cached
 * user go into one storage container, and the two disk readers flush that container before they
 * read its files. The constructor and the destructor both reset the process-wide registry, so two
 * Sessions cannot be in use at the same time. The analytics events end in a plain list that a test
 * can query by name.
 */
#pragma once
// The whole session wired as start-up wires it, against the fake service: real key-value
// container files in a temporary folder, tokens sealed with a key held in memory, the REST
// client with the session's authority, the connectivity watcher over a fake monitor, and an
// analytics facade whose events are recorded.

#include "app/data/repositories/auth.repository.h"
#include "app/data/services/auth.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/auth/google_sign_in.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/security/secret_protector.h"
#include "app/infrastructure/security/session_tokens.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "platform/registry/registry.h"
#include "platform/storage/key_value_container.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace session_testing {

// Holds no key at first, so loadKey gives nullopt until a key has been saved. Saving replaces the
// earlier key and always reports success.
class MemoryKeyStore final : public app::SecretKeyStore {
public:
    std::optional<QByteArray> key;
    std::optional<QByteArray> loadKey() override { return key; }
    bool saveKey(const QByteArray& k) override {
        key = k;
        return true;
    }
    QString describe() const override { return QStringLiteral("memory"); }
};

class FakeMonitor final : public app::ConnectivitySource {
public:
    // Starts as connected over wifi. Change it through set(), because writing to the list directly
    // emits no signal.
    QStringList kinds{QStringLiteral("wifi")};
    QCoro::Task<QStringList> currentKinds() override { co_return kinds; }
    void set(QStringList k) {
        // The list is replaced before the signal goes out, so a listener that asks currentKinds()
        // in its slot gets the new answer.
        kinds = std::move(k);
        emit changed();
    }
};

class RecordingEvents final : public app::EventsService {
public:
    RecordingEvents() : app::EventsService(nullptr) {}
    QList<QPair<QString, QVariantMap>> events;
    // Records instead of sending. There is no suspension point before the append, so the event is
    // in the list as soon as the call returns.
    QCoro::Task<> track(QString name, QVariantMap properties) override {
        events.append({name, properties});
        co_return;
    }
    // Gives the properties of the matching events in the order they were tracked, or an empty list
    // when there were none.
    QList<QVariantMap> named(const QString& name) const {
        QList<QVariantMap> out;
        for (const auto& e : events)
            if (e.first == name) out.append(e.second);
        return out;
    }
};

// A complete user reply with mobile as an explicit null. JSON numbers are handled here as doubles,
// so test ids are exact up to 2^53.
inline QJsonObject userJson(qint64 id = 7, const QString& first = QStringLiteral("أحمد")) {
    return QJsonObject{{"id", double(id)}, {"first_name", first}, {"last_name", "Saleh"}, {"email", "a@example.org"},
                       {"mobile", QJsonValue::Null}, {"role", "USER"}, {"beta_user", false}};
}

struct Session {
    // Declared first and therefore destroyed last: the storage files live in this folder.
    QTemporaryDir dir;
    testing_support::FakeService service;
    std::shared_ptr<MemoryKeyStore> keyStoreState = std::make_shared<MemoryKeyStore>();
    std::shared_ptr<app::StorageProviderImpl> storage;
    std::shared_ptr<app::SessionTokens> tokens;
    std::shared_ptr<app::HttpHelperImpl> http;
    std::shared_ptr<app::GoogleSignIn> google;
    std::shared_ptr<FakeMonitor> monitor = std::make_shared<FakeMonitor>();
    RecordingEvents events;
    // Both raw pointers refer to objects handed to the registry, so they must not be used after it
    // is reset. auth stays null until start() has run.
    app::AuthRepository* repository = nullptr;
    app::AuthService* auth = nullptr;

    explicit Session(app::GoogleSignInConfig googleConfig = {}) {
        // Drops whatever an earlier test left registered before this session adds its own
        // services.
        platform::Registry::instance().reset();
        storage = app::StorageProviderImpl::open(app::kMainStorageName, dir.path());
        // The key outlives a "restart" of the protector, as a key file would.
        struct SharedKeys final : app::SecretKeyStore {
            std::shared_ptr<MemoryKeyStore> inner;
            std::optional<QByteArray> loadKey() override { return inner->loadKey(); }
            bool saveKey(const QByteArray& k) override { return inner->saveKey(k); }
            QString describe() const override { return QStringLiteral("memory"); }
        };
        // The protector takes its key store as a unique_ptr, so it gets this forwarder while the
        // Session keeps the real store and can inspect or replace the key.
        auto keys = std::make_unique<SharedKeys>();
        keys->inner = keyStoreState;
        tokens = std::make_shared<app::SessionTokens>(storage, std::make_shared<app::AesGcmSecretProtector>(std::move(keys)));
        // The client receives a bare storage pointer. The storage member is declared earlier, so
        // the Session's own reference to it is released after the client's.
        http = std::make_shared<app::HttpHelperImpl>(app::BuildSettingsObject::local(service.port()), storage.get());
        app::connectSessionToRestClient(*http, tokens);
        google = std::make_shared<app::GoogleSignIn>(googleConfig);
        auto& registry = platform::Registry::instance();
        // The service holds the address of a member of this struct, which is one reason the
        // registry is reset before the members are destroyed.
        registry.put(std::make_shared<app::AnalyticsService>(&events));
        registry.put(std::make_shared<app::ConnectivityService>(monitor));
        repository = registry.put(std::make_shared<app::AuthRepository>(http, storage, tokens, google));
    }
    ~Session() {
        // The registry lets go of its services first, and only then are the containers closed.
        // Both happen before the members, and with them the folder, are destroyed.
        platform::Registry::instance().reset();
        platform::storage::KeyValueContainer::closeAllForTests();
    }

    // Registers the session service, which starts its check, and waits for the check to end.
    app::AuthService& start() {
        auth = platform::Registry::instance().put(std::make_shared<app::AuthService>(
            platform::Registry::instance().findShared<app::AuthRepository>()));
        testing_support::runTask(auth->waitForAuthStateChecked());
        return *auth;
    }

    // Call it before start() when the check should find a session. The tokens go through
    // SessionTokens, but the cached user is written to the storage directly as compact JSON.
    // Without the third argument an earlier cached user stays as it is.
    void storeSession(const QString& access, const QString& refresh, std::optional<QJsonObject> cached = std::nullopt) {
        tokens->write("access_token", access);
        tokens->write("refresh_token", refresh);
        if (cached) storage->setString("cached_user", QString::fromUtf8(QJsonDocument(*cached).toJson(QJsonDocument::Compact)));
    }

    // The main container's file and its backup copy as they are on disk now.
    QByteArray fileOnDisk() {
        // Writes may still be pending in memory, so they are flushed before the file is read.
        platform::storage::KeyValueContainer::flushAll();
        QFile file(storage->container().filePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    QByteArray backupOnDisk() {
        platform::storage::KeyValueContainer::flushAll();
        QFile file(storage->container().backupPath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Requests whose connection is dropped, as when the network is gone.
    void goOffline() {
        // The handler covers every method and path. The server goes on listening, so a request
        // reaches it and then loses its connection without a reply.
        service.onDeferred("*", "/*", [](testing_support::FakeExchange* e) { e->abort(); });
    }
};

}  // namespace session_testing
