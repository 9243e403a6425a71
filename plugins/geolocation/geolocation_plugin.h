#pragma once
// Geolocation over Qt Positioning, with its permission states.

#include "engine/engine.h"
#include "plugins/geolocation/geolocation_backend.h"

namespace plugins {

inline constexpr const char kGeolocationPluginName[] = "GeolocationPlugin";
inline constexpr const char kGeolocationChannel[] = "tavrel/geolocation";

// Over the system's position source, from the geolocation module, loaded on the first call.
void RegisterGeolocationPlugin(engine::PluginRegistrar* registrar);
// Over the sources of the given factory (its program links Qt Positioning).
void RegisterGeolocationPlugin(engine::PluginRegistrar* registrar, PositionSourceFactory factory);
// Over the backend that make returns on the first call (null: no position source).
void RegisterGeolocationPlugin(engine::PluginRegistrar* registrar, std::function<std::unique_ptr<GeolocationBackend>()> make);

}  // namespace plugins
