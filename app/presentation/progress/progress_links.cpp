/*
 * Opens other screens by route name or deep link; openNamedRoute() is the common path, which
 * checks that a navigator exists and knows the route before it pushes.
 */
#include "app/presentation/progress/progress_links.h"

#include "app/infrastructure/deep_links/deep_link.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/async/detach.h"

namespace app {

namespace {

const QString kTag = QStringLiteral("ProgressLinks");

}  // namespace

bool openNamedRoute(const char* route, QVariant argument) {
    platform::Nav* nav = platform::Nav::tryInstance();
    const QString name = QString::fromLatin1(route);
    if (!nav || !nav->hasRoute(name)) {
        AppLog::debug(kTag, name + QStringLiteral(" is not part of the app yet"));
        return false;
    }
    // The push is started and not awaited, so the result says nothing about how the opened screen
    // ends.
    platform::detach(nav->push(name, std::move(argument)));
    return true;
}

void openLevelsRoadmap() {
    openNamedRoute(kLevelsRoadmapRoute);
}

void openGroupInfo(const GroupModel& group) {
    // The group travels inside a QVariant, so the route's builder has to take it out as a
    // GroupModel again.
    openNamedRoute(kGroupInfoRoute, QVariant::fromValue(group));
}

void openHeatmapLink() {
    auto* links = platform::Registry::instance().tryFind<DeepLinkService>();
    if (!links) {
        AppLog::debug(kTag, QStringLiteral("no deep links to open the heatmap with"));
        return;
    }
    links->handleTarget(std::make_shared<HeatmapLink>());
}

}  // namespace app
