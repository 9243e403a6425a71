#pragma once
// What answers the geolocation channel: the system's position source behind Qt Positioning. It
// lives in a module of its own (module/), loaded the first time the channel is called, so that a
// start neither loads nor initialises Qt Positioning.

#include "engine/channels.h"

#include <functional>
#include <memory>

class QGeoPositionInfoSource;
class QObject;

namespace plugins {

class GeolocationBackend {
public:
    virtual ~GeolocationBackend() = default;
    virtual void handle(const engine::MethodCall& call, const engine::MethodReply& reply) = 0;
};

// Makes the position source; null when the system has none.
using PositionSourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

// The answers of a system without a position source (also when the module is missing).
void answerWithoutPositionSource(const engine::MethodCall& call, const engine::MethodReply& reply);

// The backend over the given source factory (in the module, and in programs that link Qt
// Positioning themselves).
std::unique_ptr<GeolocationBackend> makePositionBackend(PositionSourceFactory factory);

}  // namespace plugins

// The module's entry: a backend over the system's default position source, owned by the caller.
using TavrelGeolocationBackendFn = plugins::GeolocationBackend* (*)();
