/*
 * Sorts a URL by its text and then refuses it, opens it with the system or passes it to the deep
 * links plugin. Both canLaunch and launch decide through routeForUrl, so they agree on what is
 * refused.
 */
#include "plugins/url_launcher/url_launcher_plugin.h"

#include "plugins/deep_links/deep_links_plugin.h"

#include <QDesktopServices>

namespace plugins {

// Works as an allow list: whatever matches no accepted scheme falls through to Refused. For
// example, C:/x parses with the scheme "c" and is refused at the end.
UrlRoute routeForUrl(const QString& text) {
    const QString t = text.trimmed();
    // UNC and Windows drive paths never reach the system, whatever QUrl makes of them.
    if (t.isEmpty() || t.startsWith(QLatin1String("\\\\")) || t.startsWith(QLatin1String("//")) || t.contains(QLatin1Char('\\')))
        return UrlRoute::Refused;
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid()) return UrlRoute::Refused;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? UrlRoute::Refused : UrlRoute::System;
    // The address is the path of a mailto link, so one with only a query, such as
    // mailto:?subject=x, is refused.
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? UrlRoute::Refused : UrlRoute::System;
    if (scheme == QLatin1String("tavrel")) return UrlRoute::DeepLink;
    return UrlRoute::Refused;
}

namespace {

class UrlLauncherPlugin final : public engine::Plugin {
public:
    UrlLauncherPlugin(engine::PluginRegistrar* registrar, OpenExternalUrl open)
        : open_(std::move(open)), channel_(registrar->messenger(), kUrlLauncherChannel) {
        channel_.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
            const QString url = call.argument("url").toString();
            if (call.method == "canLaunch") {
                // Tells only how the URL is routed: a tavrel link gives true here, while launch
                // still gives false if no deep links plugin is registered.
                reply.success(routeForUrl(url) != UrlRoute::Refused);
            } else if (call.method == "launch") {
                switch (routeForUrl(url)) {
                case UrlRoute::Refused: return reply.success(false);
                // Trimmed because routeForUrl judged the trimmed text.
                case UrlRoute::DeepLink: return reply.success(deliverIncomingLink(url.trimmed()));
                // Parsed the same way as in routeForUrl, so the URL that opens is the one that was
                // checked.
                case UrlRoute::System: return reply.success(open_(QUrl(url.trimmed(), QUrl::StrictMode)));
                }
            } else {
                reply.notImplemented();
            }
        });
    }

private:
    OpenExternalUrl open_;
    engine::MethodChannel channel_;
};

}  // namespace

void RegisterUrlLauncherPlugin(engine::PluginRegistrar* registrar) {
    RegisterUrlLauncherPlugin(registrar, [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

void RegisterUrlLauncherPlugin(engine::PluginRegistrar* registrar, OpenExternalUrl open) {
    registrar->addPlugin(std::make_unique<UrlLauncherPlugin>(registrar, std::move(open)));
}

}  // namespace plugins
