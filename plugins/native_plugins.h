#pragma once
// The nine native plugins in the order the host registers them.

#include "engine/engine.h"

#include <array>

namespace plugins {

struct NativePlugin {
    const char* name;
    const char* channel;
    void (*registerWith)(engine::PluginRegistrar* registrar);
};

const std::array<NativePlugin, 9>& nativePlugins();

}  // namespace plugins
