/*
 * Gives fixed answers when there is nothing to read a position from: the state queries and the
 * last known position still succeed, with neutral values, and only a request for the current
 * position is an error.
 */
#include "plugins/geolocation/geolocation_backend.h"

namespace plugins {

void answerWithoutPositionSource(const engine::MethodCall& call, const engine::MethodReply& reply) {
    if (call.method == "checkPermission" || call.method == "requestPermission") reply.success(QStringLiteral("unableToDetermine"));
    else if (call.method == "isLocationServiceEnabled") reply.success(false);
    else if (call.method == "getLastKnownPosition") reply.success(QVariant());
    else if (call.method == "getCurrentPosition") reply.error("location_services_disabled", "No position source on this system");
    else reply.notImplemented();
}

}  // namespace plugins
