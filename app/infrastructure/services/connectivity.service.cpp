/*
 * Tracks whether the device is online and signals when a lost connection returns. A change event
 * from the source carries no state of its own here: it triggers a fresh query of the active kinds,
 * whose answer is reduced to online or offline and compared with the last known state. Queries are
 * asynchronous, so each one checks that the service still exists and is open before touching it.
 */
#include "app/infrastructure/services/connectivity.service.h"

#include "engine/channels.h"
#include "platform/registry/registry.h"

#include <QDebug>
#include <QPointer>

#include <stdexcept>

namespace app {

ChannelConnectivitySource::ChannelConnectivitySource(engine::BinaryMessenger& messenger, QObject* parent)
    : ConnectivitySource(parent), messenger_(&messenger) {}

ChannelConnectivitySource::~ChannelConnectivitySource() = default;

QCoro::Task<QStringList> ChannelConnectivitySource::currentKinds() {
    engine::MethodChannel channel(*messenger_, QString::fromLatin1(kMethodChannel));
    const engine::MethodResult result = co_await channel.call(QStringLiteral("check"));
    if (!result.isSuccess()) {
        throw std::runtime_error("connectivity check failed: " + result.errorInfo().message.toStdString());
    }
    co_return result.value().toStringList();
}

void ChannelConnectivitySource::start() {
    // A repeated start keeps the first subscription; a second one would double every change
    // signal.
    if (events_) return;
    events_ = std::make_unique<engine::EventSubscription>(*messenger_, QString::fromLatin1(kEventChannel));
    connect(events_.get(), &engine::EventSubscription::event, this, [this](const QVariant&) { emit changed(); });
}

// ---------------------------------------------------------------------------------------------

ConnectivityService::ConnectivityService(std::shared_ptr<ConnectivitySource> monitor, QObject* parent)
    : QObject(parent), monitor_(std::move(monitor)) {}

ConnectivityService::~ConnectivityService() { QObject::disconnect(subscription_); }

bool ConnectivityService::kindsMeanOnline(const QStringList& kinds) {
    static const QStringList online{QStringLiteral("mobile"), QStringLiteral("wifi"), QStringLiteral("ethernet"),
                                    QStringLiteral("vpn"), QStringLiteral("other")};
    // One listed kind is enough: {"bluetooth", "wifi"} is online, while {"bluetooth"}, {"none"}
    // and an empty list are not.
    for (const QString& k : kinds) {
        if (online.contains(k)) return true;
    }
    return false;
}

QCoro::Task<bool> ConnectivityService::hasInternetConnection() {
    // Keeps the source alive through the wait. Nothing after it touches a member, so the service
    // may be destroyed meanwhile.
    auto monitor = monitor_;
    const QStringList kinds = co_await monitor->currentKinds();
    co_return kindsMeanOnline(kinds);
}

void ConnectivityService::onInit() {
    // Connected before start, so no early change is missed; the direct check after it supplies the
    // first state.
    subscription_ = connect(monitor_.get(), &ConnectivitySource::changed, this, [this]() { _tick(); });
    monitor_->start();
    _tick();
}

void ConnectivityService::onClose() {
    // Disconnecting stops new checks; this flag makes one still waiting for its answer end without
    // effect.
    closed_ = true;
    QObject::disconnect(subscription_);
}

QCoro::Task<> ConnectivityService::_tick() {
    QPointer<ConnectivityService> self(this);
    bool online = false;
    try {
        online = co_await hasInternetConnection();
    } catch (const std::exception& e) {
        qDebug().noquote() << "ConnectivityService: check failed:" << e.what();
        co_return;  // the state stays as it was
    }
    if (!self || self->closed_) co_return;
    // Each check compares and updates only once its own answer is in.
    const bool restored = self->state_ == State::offline && online;
    self->state_ = online ? State::online : State::offline;
    // Emitted after the state is stored, so a listener reading lastKnownState already sees online.
    if (restored) emit self->internetRestored();
}

QMetaObject::Connection listenInternetRestored(std::function<void()> callback, QObject* context) {
    auto* service = platform::tryFind<ConnectivityService>();
    if (!service) return {};
    // With no context given, the service itself is the context and the connection lasts as long as
    // it does.
    return QObject::connect(service, &ConnectivityService::internetRestored, context ? context : service,
                            [callback = std::move(callback)]() { callback(); });
}

}  // namespace app
