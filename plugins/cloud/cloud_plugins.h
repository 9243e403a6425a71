#pragma once
// The cloud sign-in and cloud core plugins. There is no native cloud kit on this system: they
// answer the app's initialisation with the options it gave and refuse everything else.

#include "engine/engine.h"

namespace plugins {

inline constexpr const char kCloudAuthPluginName[] = "CloudAuthPlugin";
inline constexpr const char kCloudAuthChannel[] = "tavrel/cloud_auth";
inline constexpr const char kCloudCorePluginName[] = "CloudCorePlugin";
inline constexpr const char kCloudCoreChannel[] = "tavrel/cloud_core";

void RegisterCloudAuthPlugin(engine::PluginRegistrar* registrar);
void RegisterCloudCorePlugin(engine::PluginRegistrar* registrar);

}  // namespace plugins
