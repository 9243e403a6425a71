#pragma once
// Network connectivity: the active connection kinds and their changes.

#include "engine/engine.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace plugins {

inline constexpr const char kConnectivityPluginName[] = "ConnectivityPlugin";
inline constexpr const char kConnectivityChannel[] = "tavrel/connectivity";
inline constexpr const char kConnectivityEventsChannel[] = "tavrel/connectivity/events";

// The platform's view of the connection: kinds among mobile, wifi, ethernet, vpn, bluetooth,
// satellite, other and none.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    virtual QStringList currentKinds() const = 0;
signals:
    void changed();
};

// Over QNetworkInformation, loaded after the first frame; "other" when the kind is unknown, and
// online when no backend exists or before it has loaded.
std::unique_ptr<ConnectivityMonitor> makeSystemConnectivityMonitor();

void RegisterConnectivityPlugin(engine::PluginRegistrar* registrar);
// Tests give their own monitor.
void RegisterConnectivityPlugin(engine::PluginRegistrar* registrar, std::unique_ptr<ConnectivityMonitor> monitor);

}  // namespace plugins
