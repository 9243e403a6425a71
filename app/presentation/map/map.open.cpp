/*
 * Describes the map page for the route table and opens it from a deep link, which does nothing
 * when the navigator, the route or the map controller is absent.
 */
#include "app/presentation/map/map.open.h"

#include "app/presentation/map/controllers/map.controller.h"
#include "app/presentation/map/map.screen.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

namespace app {

platform::Page mapPage() {
    return platform::Page{QString::fromLatin1(kMapRoute), [] { return new MapScreen; }, nullptr, std::nullopt};
}

QCoro::Task<> openMapLink(std::optional<QString> root, std::optional<QString> type) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav || !nav->hasRoute(QString::fromLatin1(kMapRoute))) co_return;
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<MapController>()) co_return;
    // The push completes when the map is closed; nothing here waits for that.
    if (nav->current().name != QLatin1String(kMapRoute)) platform::detach(nav->push(QString::fromLatin1(kMapRoute)));
    // The coroutine keeps its own share of the controller, so it outlives the wait below even if
    // the page is closed meanwhile.
    std::shared_ptr<MapController> controller = registry.findShared<MapController>();
    // Set first, so the search starts after the link's type has been asked for.
    if (type) controller->setType(*type);
    if (root && !root->trimmed().isEmpty()) {
        auto searching = controller->search(root->trimmed());
        co_await std::move(searching);
    }
}

}  // namespace app
