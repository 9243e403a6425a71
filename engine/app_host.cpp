/*
 * Keeps one process-wide host pointer that it does not own; debug builds assert one is set before
 * the messenger is used.
 */
#include "engine/app_host.h"

#include <QtGlobal>

namespace engine {

namespace {
AppHost* gHost = nullptr;
}

void installAppHost(AppHost* host) { gHost = host; }
AppHost* appHost() { return gHost; }

BinaryMessenger& appMessenger() {
    Q_ASSERT_X(gHost, "engine::appMessenger", "no app host installed");
    return gHost->messenger();
}

}  // namespace engine
