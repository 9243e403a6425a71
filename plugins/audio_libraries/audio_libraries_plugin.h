#pragma once
// The audio libraries: tells the app where libmpv is.

#include "engine/engine.h"

namespace plugins {

inline constexpr const char kAudioLibrariesPluginName[] = "AudioLibrariesPlugin";
inline constexpr const char kAudioLibrariesChannel[] = "tavrel/audio_libraries";

void RegisterAudioLibrariesPlugin(engine::PluginRegistrar* registrar);

// The libmpv the app should load: one shipped beside the executable first, then the system's.
// Empty when there is none.
QString findLibmpv();

}  // namespace plugins
