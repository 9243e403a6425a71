#pragma once
// The notification switches of the signed-in user: the list from the service, the phase the
// screen shows, switches that move at once and are written in batches of at most 50, one write
// at a time, and reloads when the session or the connection changes. Answers of a previous
// session and lists fetched across a write are dropped.

#include "app/data/models/notification_preference.model.h"
#include "app/data/services/notification_preferences.service.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QMetaObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class AuthService;
class NotificationPreferencesService;

enum class NotificationPreferencesPhase { restoring, signedOut, sessionUnconfirmed, loading, failed, empty, ready };
enum class NotificationPreferencesError { offline, rejected, unauthorized, rateLimited, server };

// offline below 0, rejected 400, unauthorized 401 and 403, rateLimited 429, else server.
NotificationPreferencesError notificationPreferencesErrorOf(const Failure& failure);

class NotificationPreferencesController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 50;

    NotificationPreferencesController(std::shared_ptr<NotificationPreferencesService> service, AuthService* auth,
                                      QObject* parent = nullptr);
    ~NotificationPreferencesController() override;

    platform::Rx<std::optional<QList<NotificationPreference>>> items;
    platform::Rx<std::optional<NotificationPreferencesError>> error;
    // Journey id and value, in the order set.
    platform::Rx<NotificationPreferenceChanges> queuedToggles;
    platform::Rx<NotificationPreferenceChanges> inFlightToggles;
    platform::Rx<bool> isRetrying{false};
    bool isSending() const { return isSending_; }
    bool isLoading() const { return loading_; }

    // True when a session token is stored; the session's repository by default.
    std::function<bool()> tokenProbe;
    // Shows a message (a short snack bar by default).
    std::function<void(const QString&)> message;

    void onInit() override;
    void onClose() override;

    // Reads the session's flags, so a view that calls it follows them.
    NotificationPreferencesPhase phase() const;
    // Completes when the running (or new) load has ended; at once when signed out.
    QCoro::Task<> load();
    QCoro::Task<> retry();
    bool isEnabled(const NotificationPreference& preference) const;
    void setEnabled(const NotificationPreference& preference, bool value);

signals:
    void loadEnded();

private:
    QCoro::Task<> loadPasses();
    QCoro::Task<> fetchOnce();
    QCoro::Task<> send();
    void writeFailed(NotificationPreferencesError error);
    void forget();
    bool signedIn() const;

    std::shared_ptr<NotificationPreferencesService> service_;
    AuthService* auth_;
    bool isSending_ = false;
    bool loading_ = false;
    bool reloadRequested_ = false;
    int sessionGeneration_ = 0;
    int writeCounter_ = 0;
    QMetaObject::Connection signedInWatch_;
    QMetaObject::Connection internetRestored_;
};

}  // namespace app
