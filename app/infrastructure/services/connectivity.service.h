#pragma once
// Whether the machine has a network connection, and the moment it comes back after it was lost.
// It asks the platform's connectivity monitor (the connectivity plugin, over its channel) and
// reacts to its change events; it never polls and never makes a request.

#include "platform/registry/lifecycle.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace engine {
class BinaryMessenger;
class EventSubscription;
}  // namespace engine

namespace app {

// The platform's view of the connection: the active kinds among mobile, wifi, ethernet, vpn,
// bluetooth, satellite, other and none, and a signal on every change.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Throws when the monitor cannot be asked.
    virtual QCoro::Task<QStringList> currentKinds() = 0;
    // Starts the change events; called once by the service.
    virtual void start() {}

signals:
    void changed();
};

// The connectivity plugin's method channel ("check") and event channel.
class ChannelConnectivitySource final : public ConnectivitySource {
    Q_OBJECT
public:
    explicit ChannelConnectivitySource(engine::BinaryMessenger& messenger, QObject* parent = nullptr);
    ~ChannelConnectivitySource() override;
    QCoro::Task<QStringList> currentKinds() override;
    void start() override;

    static constexpr const char kMethodChannel[] = "tavrel/connectivity";
    static constexpr const char kEventChannel[] = "tavrel/connectivity/events";

private:
    engine::BinaryMessenger* messenger_;
    std::unique_ptr<engine::EventSubscription> events_;
};

class ConnectivityService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    explicit ConnectivityService(std::shared_ptr<ConnectivitySource> monitor, QObject* parent = nullptr);
    ~ConnectivityService() override;

    // True when at least one of mobile, wifi, ethernet, vpn or other is active. Throws when the
    // monitor cannot be asked.
    QCoro::Task<bool> hasInternetConnection();
    static bool kindsMeanOnline(const QStringList& kinds);

    void onInit() override;
    void onClose() override;

    enum class State { unknown, online, offline };
    State lastKnownState() const { return state_; }

signals:
    // Once per change from a known offline state to online.
    void internetRestored();

private:
    QCoro::Task<> _tick();

    std::shared_ptr<ConnectivitySource> monitor_;
    QMetaObject::Connection subscription_;
    State state_ = State::unknown;
    bool closed_ = false;
};

// Subscribes callback to the registered service's restored events. The caller owns the returned
// connection and ends it with QObject::disconnect; it also ends with context when one is given.
// Without a registered service the connection is empty.
QMetaObject::Connection listenInternetRestored(std::function<void()> callback, QObject* context = nullptr);

}  // namespace app
