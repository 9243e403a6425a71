#pragma once
// Geolocation over Qt Positioning, with its permission states.

#include "engine/engine.h"

#include <functional>

class QGeoPositionInfoSource;

namespace plugins {

inline constexpr const char kGeolocationPluginName[] = "GeolocationPlugin";
inline constexpr const char kGeolocationChannel[] = "tavrel/geolocation";

// Makes the position source; null when the system has none.
using PositionSourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

void RegisterGeolocationPlugin(engine::PluginRegistrar* registrar);
void RegisterGeolocationPlugin(engine::PluginRegistrar* registrar, PositionSourceFactory factory);

}  // namespace plugins
