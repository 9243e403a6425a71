#pragma once
// Saving images to the user's Pictures folder.

#include "engine/engine.h"

namespace plugins {

inline constexpr const char kGallerySaverPluginName[] = "GallerySaverPlugin";
inline constexpr const char kGallerySaverChannel[] = "tavrel/gallery_saver";

void RegisterGallerySaverPlugin(engine::PluginRegistrar* registrar);
// Tests save into their own folder.
void RegisterGallerySaverPlugin(engine::PluginRegistrar* registrar, QString folder);

// A safe file name: no folders, no leading dots, only word characters, spaces, dots and dashes.
QString safeImageFileName(const QString& requested, const QString& extension);

}  // namespace plugins
