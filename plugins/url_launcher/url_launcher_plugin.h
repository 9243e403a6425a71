#pragma once
// Opening URLs: http, https and mailto go to the system; the app's own "tavrel" links go to the
// deep links; anything else (files, UNC paths, other schemes) is refused.

#include "engine/engine.h"

#include <QUrl>

#include <functional>

namespace plugins {

inline constexpr const char kUrlLauncherPluginName[] = "UrlLauncherPlugin";
inline constexpr const char kUrlLauncherChannel[] = "tavrel/url_launcher";

enum class UrlRoute { Refused, System, DeepLink };
UrlRoute routeForUrl(const QString& text);

using OpenExternalUrl = std::function<bool(const QUrl& url)>;

void RegisterUrlLauncherPlugin(engine::PluginRegistrar* registrar);
void RegisterUrlLauncherPlugin(engine::PluginRegistrar* registrar, OpenExternalUrl open);

}  // namespace plugins
