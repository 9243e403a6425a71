/*
 * Forwards picture requests to the platform's image loader and passes its finished signal on, so
 * widgets deal with one object; no picture is stored here.
 */
#include "app/infrastructure/widgets/network_image.h"

#include "platform/net/network_image.h"

namespace app {

NetworkImageCache& NetworkImageCache::instance() {
    // Created on first use and never deleted, so no destructor runs at exit.
    static auto* cache = new NetworkImageCache;
    return *cache;
}

NetworkImageCache::NetworkImageCache() {
    connect(&platform::NetworkImageLoader::instance(), &platform::NetworkImageLoader::finished, this, &NetworkImageCache::finished);
}

std::optional<QImage> NetworkImageCache::image(const QString& url) { return platform::NetworkImageLoader::instance().image(url); }

bool NetworkImageCache::hasFailed(const QString& url) const { return platform::NetworkImageLoader::instance().hasFailed(url); }

}  // namespace app
