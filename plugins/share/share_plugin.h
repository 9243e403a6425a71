#pragma once
// Sharing: text goes to the clipboard, files are revealed in the file manager.

#include "engine/engine.h"

#include <QUrl>

#include <functional>

namespace plugins {

inline constexpr const char kSharePluginName[] = "SharePlugin";
inline constexpr const char kShareChannel[] = "tavrel/share";

// Opens a folder in the file manager; true when it did.
using RevealFolder = std::function<bool(const QUrl& folder)>;

void RegisterSharePlugin(engine::PluginRegistrar* registrar);
void RegisterSharePlugin(engine::PluginRegistrar* registrar, RevealFolder reveal);

}  // namespace plugins
