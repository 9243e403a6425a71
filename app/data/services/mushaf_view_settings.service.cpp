/*
 * Binds the view settings to the registry's storage provider, looked up anew on each call.
 */
#include "app/data/services/mushaf_view_settings.service.h"

#include "platform/registry/registry.h"

namespace app {

MushafViewSettingsService MushafViewSettingsService::app() { return MushafViewSettingsService(platform::tryFind<StorageProvider>()); }

}  // namespace app
