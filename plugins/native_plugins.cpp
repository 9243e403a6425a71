/*
 * Lists the native plugins as rows of a name, a channel and a registration function. The host
 * walks the table from first to last, gets a registrar for the row's name and passes it to the
 * row's function, so the order of rows is the order of registration.
 */
#include "plugins/native_plugins.h"

#include "plugins/audio_libraries/audio_libraries_plugin.h"
#include "plugins/cloud/cloud_plugins.h"
#include "plugins/connectivity/connectivity_plugin.h"
#include "plugins/deep_links/deep_links_plugin.h"
#include "plugins/gallery_saver/gallery_saver_plugin.h"
#include "plugins/geolocation/geolocation_plugin.h"
#include "plugins/share/share_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"

namespace plugins {

const std::array<NativePlugin, 9>& nativePlugins() {
    // Built on the first call and shared afterwards. The size in the type must follow the rows: an
    // extra row does not compile, but a missing one leaves a last entry of null pointers.
    static const std::array<NativePlugin, 9> table{{
        {kDeepLinksPluginName, kDeepLinksChannel, &RegisterDeepLinksPlugin},
        {kConnectivityPluginName, kConnectivityChannel, [](engine::PluginRegistrar* r) { RegisterConnectivityPlugin(r); }},
        {kCloudAuthPluginName, kCloudAuthChannel, &RegisterCloudAuthPlugin},
        {kCloudCorePluginName, kCloudCoreChannel, &RegisterCloudCorePlugin},
        {kGallerySaverPluginName, kGallerySaverChannel, [](engine::PluginRegistrar* r) { RegisterGallerySaverPlugin(r); }},
        {kGeolocationPluginName, kGeolocationChannel, [](engine::PluginRegistrar* r) { RegisterGeolocationPlugin(r); }},
        {kAudioLibrariesPluginName, kAudioLibrariesChannel, &RegisterAudioLibrariesPlugin},
        {kSharePluginName, kShareChannel, [](engine::PluginRegistrar* r) { RegisterSharePlugin(r); }},
        {kUrlLauncherPluginName, kUrlLauncherChannel, [](engine::PluginRegistrar* r) { RegisterUrlLauncherPlugin(r); }},
    }};
    return table;
}

}  // namespace plugins
