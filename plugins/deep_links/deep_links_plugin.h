#pragma once
// Deep links with single-instance hand-off: the link this process was started with, and every
// later link (a second start's hand-off, the app's own links) as a new incoming link.

#include "engine/engine.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace plugins {

inline constexpr const char kDeepLinksPluginName[] = "DeepLinksPlugin";
inline constexpr const char kDeepLinksChannel[] = "tavrel/deep_links";
inline constexpr const char kDeepLinksEventsChannel[] = "tavrel/deep_links/events";
// Marks a hand-off message among the window's copy-data messages.
inline constexpr quint32 kDeepLinkCopyDataTag = 0x54564C4B;

void RegisterDeepLinksPlugin(engine::PluginRegistrar* registrar);

// The first argument that is a link the app takes ("tavrel", http or https).
std::optional<QString> linkFromArguments(const QStringList& arguments);

// Sends this start's link (if any) to the running instance; fire and forget.
using SendCopyData = std::function<bool(quint32 tag, const QByteArray& data)>;
void HandOffToRunningInstance(const SendCopyData& send, const QStringList& arguments);

// Gives a link to this process's app as a new incoming link; false without a registered plugin.
bool deliverIncomingLink(const QString& link);

}  // namespace plugins
