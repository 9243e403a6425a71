/*
 * Reports the kind of network connection to the app, on request and as a stream of changes. A
 * monitor turns the state of QNetworkInformation into a list of one word and signals when it may
 * have changed; the plugin holds the monitor and, at each signal, reads the kinds afresh and sends
 * them to the current listener. The monitor can be handed in, so the channel side does not depend
 * on the system back end.
 */
#include "plugins/connectivity/connectivity_plugin.h"

#include "plugins/first_frame.h"

#include <QNetworkInformation>
#include <QPointer>
#include <QTimer>

namespace plugins {

namespace {

// The network-information back ends (and the libraries under them) load after the first frame;
// until then the connection counts as "other", as it does where no back end exists.
class SystemMonitor final : public ConnectivityMonitor {
public:
    SystemMonitor() {
        // A turn after the frame: the app's own after-frame work goes first.
        deferUntilFirstFrame([guard = QPointer<SystemMonitor>(this)] {
            // The monitor may be gone before the first frame, which the guard catches; as the
            // timer's context object it also cancels the call if it dies during the extra turn.
            if (SystemMonitor* self = guard.data()) QTimer::singleShot(0, self, [self] { self->loadBackend(); });
        });
    }
    QStringList currentKinds() const override {
        auto* info = loaded_ ? QNetworkInformation::instance() : nullptr;
        if (!info) return {QStringLiteral("other")};
        // Tested before the medium, so a lost connection reads "none" whatever medium is reported.
        // Other reachability values, a local network without internet among them, still count as
        // connected.
        if (info->reachability() == QNetworkInformation::Reachability::Disconnected) return {QStringLiteral("none")};
        // Loading asks for reachability alone, so the back end may not know the medium.
        if (!info->supports(QNetworkInformation::Feature::TransportMedium)) return {QStringLiteral("other")};
        switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet: return {QStringLiteral("ethernet")};
        case QNetworkInformation::TransportMedium::Cellular: return {QStringLiteral("mobile")};
        case QNetworkInformation::TransportMedium::WiFi: return {QStringLiteral("wifi")};
        case QNetworkInformation::TransportMedium::Bluetooth: return {QStringLiteral("bluetooth")};
        default: return {QStringLiteral("other")};
        }
    }

private:
    void loadBackend() {
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        // Set even when loading fails: instance() is then null and the answer stays "other".
        loaded_ = true;
        if (auto* info = QNetworkInformation::instance()) {
            connect(info, &QNetworkInformation::reachabilityChanged, this, &ConnectivityMonitor::changed);
            connect(info, &QNetworkInformation::transportMediumChanged, this, &ConnectivityMonitor::changed);
        }
        // Callers were told "other" until now. If the back end finds wifi, say, this signal
        // corrects them; if the answer is still "other", nothing is sent.
        if (currentKinds() != QStringList{QStringLiteral("other")}) emit changed();
    }

    bool loaded_ = false;
};

class ConnectivityPlugin final : public engine::Plugin {
public:
    ConnectivityPlugin(engine::PluginRegistrar* registrar, std::unique_ptr<ConnectivityMonitor> monitor)
        : monitor_(std::move(monitor)),
          methods_(registrar->messenger(), kConnectivityChannel),
          events_(registrar->messenger(), kConnectivityEventsChannel) {
        methods_.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
            if (call.method == "check") reply.success(monitor_->currentKinds());
            else reply.notImplemented();
        });
        events_.setStreamHandler(
            [this](const QVariant&, std::shared_ptr<engine::EventSink> sink) { sink_ = std::move(sink); },
            [this](const QVariant&) { sink_.reset(); });
        QObject::connect(monitor_.get(), &ConnectivityMonitor::changed, monitor_.get(), [this]() {
            if (sink_) sink_->success(monitor_->currentKinds());
        });
    }

private:
    std::unique_ptr<ConnectivityMonitor> monitor_;
    engine::MethodChannel methods_;
    engine::EventChannel events_;
    std::shared_ptr<engine::EventSink> sink_;
};

}  // namespace

std::unique_ptr<ConnectivityMonitor> makeSystemConnectivityMonitor() {
    return std::make_unique<SystemMonitor>();
}

void RegisterConnectivityPlugin(engine::PluginRegistrar* registrar) {
    RegisterConnectivityPlugin(registrar, makeSystemConnectivityMonitor());
}

void RegisterConnectivityPlugin(engine::PluginRegistrar* registrar, std::unique_ptr<ConnectivityMonitor> monitor) {
    registrar->addPlugin(std::make_unique<ConnectivityPlugin>(registrar, std::move(monitor)));
}

}  // namespace plugins
