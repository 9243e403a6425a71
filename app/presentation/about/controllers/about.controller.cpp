/*
 * Loads the version text when the controller starts and builds the text for sharing the app.
 * onInit() starts getAppVersion() without waiting; that asks the version source and writes
 * appVersion, while sharing needs no controller.
 */
#include "app/presentation/about/controllers/about.controller.h"

#include "app/infrastructure/services/share.service.h"
#include "platform/async/detach.h"

#include <tavrel/build_settings.h>

namespace app {

namespace {

QCoro::Task<std::optional<QString>> buildVersion() { co_return QString::fromLatin1(tavrel::build::kAppVersion); }

}  // namespace

// An empty source selects buildVersion; a caller can pass its own to replace it.
AboutController::AboutController(VersionSource version, QObject* parent)
    : platform::Controller(parent), version_(version ? std::move(version) : VersionSource(buildVersion)) {}

void AboutController::onInit() {
    platform::detach(getAppVersion());
}

QCoro::Task<> AboutController::getAppVersion() {
    auto alive = keepAlive();
    std::optional<QString> version;
    try {
        auto asking = version_();
        version = co_await std::move(asking);
    } catch (...) {
        // The chip keeps showing "..." when the platform cannot tell.
        version.reset();
    }
    // The controller may have closed during the wait, so this check has to follow the co_await.
    if (isClosed() || !version || version->isEmpty()) co_return;
    // "1.2.0" becomes "v1.2.0".
    appVersion = QStringLiteral("v") + *version;
}

QString tavrelShareText() {
    return QStringLiteral("تطبيق Tavrel: رحلة فريدة لتدبّر القرآن الكريم وفهم معاني كلماته من خلال جذورها اللغوية.") +
           QStringLiteral("\n\n") + QStringLiteral(" حمل التطبيق الآن : ") + QStringLiteral("https://") +
           QString::fromLatin1(tavrel::build::kMakerSite);
}

void shareTavrelApp() {
    platform::detach(shareTextWithNotice(tavrelShareText()));
}

}  // namespace app
