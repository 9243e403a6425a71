// The geolocation channel over Qt Positioning: built into the geolocation module, and into
// programs that link Qt Positioning themselves.
#include "plugins/geolocation/geolocation_plugin.h"

#include <QGeoPositionInfoSource>
#include <QPointer>

namespace plugins {

namespace {

// Used when the caller names no time limit.
constexpr int kDefaultTimeLimitMs = 30000;

// Turns a Qt position into the map sent over the channel, with the timestamp in milliseconds since
// the epoch. Altitude, accuracy, heading and speed fall back to 0.0, so a zero there can also mean
// that the source did not report the value.
QVariantMap toMap(const QGeoPositionInfo& info) {
    const QGeoCoordinate c = info.coordinate();
    QVariantMap m{{"latitude", c.latitude()},
                  {"longitude", c.longitude()},
                  {"timestamp", info.timestamp().toMSecsSinceEpoch()},
                  {"altitude", c.type() == QGeoCoordinate::Coordinate3D ? QVariant(c.altitude()) : QVariant(0.0)}};
    m.insert("accuracy", info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
                             ? info.attribute(QGeoPositionInfo::HorizontalAccuracy) : 0.0);
    m.insert("heading", info.hasAttribute(QGeoPositionInfo::Direction) ? info.attribute(QGeoPositionInfo::Direction) : 0.0);
    m.insert("speed", info.hasAttribute(QGeoPositionInfo::GroundSpeed) ? info.attribute(QGeoPositionInfo::GroundSpeed) : 0.0);
    return m;
}

// Serves the channel from one position source, made on the first call and kept for the backend's
// lifetime. Calls for the current position are answered later, from the source's signals; the
// others are answered before handle returns.
class PositionBackend final : public GeolocationBackend {
public:
    explicit PositionBackend(PositionSourceFactory factory) : factory_(std::move(factory)) {}

    void handle(const engine::MethodCall& call, const engine::MethodReply& reply) override {
        // Everything below relies on this check: permission() and currentPosition() use source_
        // without testing it for null.
        if (!source()) return answerWithoutPositionSource(call, reply);
        if (call.method == "checkPermission" || call.method == "requestPermission") {
            reply.success(permission());
        } else if (call.method == "isLocationServiceEnabled") {
            reply.success(permission() != QLatin1String("denied"));
        } else if (call.method == "getLastKnownPosition") {
            const QGeoPositionInfo info = source_->lastKnownPosition();
            reply.success(info.isValid() ? QVariant(toMap(info)) : QVariant());
        } else if (call.method == "getCurrentPosition") {
            // Only an absent argument selects the default. A value that is not a number becomes 0
            // through toInt.
            currentPosition(call.argument("timeLimitMs").isValid() ? call.argument("timeLimitMs").toInt() : kDefaultTimeLimitMs, reply);
        } else {
            reply.notImplemented();
        }
    }

private:
    QGeoPositionInfoSource* source() {
        if (!source_ && !triedSource_) {
            // One attempt only: a factory that returned null is not asked again.
            triedSource_ = true;
            source_ = factory_ ? factory_(&owner_) : nullptr;
            if (source_) {
                // Connected before any request's own handlers, so lastError_ is already up to date
                // when those run.
                QObject::connect(source_, &QGeoPositionInfoSource::errorOccurred, &owner_,
                                 [this](QGeoPositionInfoSource::Error e) { lastError_ = e; });
            }
        }
        return source_;
    }

    // whileInUse, denied or unableToDetermine: the system has no prompt of its own here, so a
    // working source counts as granted and an access error as denied.
    QString permission() {
        // lastError_ holds the latest signalled error, so an access error counts until another
        // error replaces it; the source's current error is checked as well.
        if (lastError_ == QGeoPositionInfoSource::AccessError || source_->error() == QGeoPositionInfoSource::AccessError)
            return QStringLiteral("denied");
        return QStringLiteral("whileInUse");
    }

    void currentPosition(int timeLimitMs, const engine::MethodReply& reply) {
        if (permission() == QLatin1String("denied")) return reply.error("permission_denied", "Location access is denied");
        // Stands for one pending call. As the context of both connections below it ends them when
        // it is deleted, and as a child of owner_ it goes with the backend if no answer comes.
        auto* request = new QObject(&owner_);
        auto finish = [request, reply](const engine::MethodResult& result) {
            reply.send(result);
            // Not deleted at once, because this runs inside a signal handler that has request as
            // its context.
            request->deleteLater();
        };
        QObject::connect(source_, &QGeoPositionInfoSource::positionUpdated, request, [finish](const QGeoPositionInfo& info) {
            finish(engine::MethodResult::success(toMap(info)));
        });
        QObject::connect(source_, &QGeoPositionInfoSource::errorOccurred, request, [finish](QGeoPositionInfoSource::Error e) {
            if (e == QGeoPositionInfoSource::UpdateTimeoutError) finish(engine::MethodResult::error("timeout", "No position in time"));
            else if (e == QGeoPositionInfoSource::AccessError) finish(engine::MethodResult::error("permission_denied", "Location access is denied"));
            else finish(engine::MethodResult::error("position_unavailable", "The position cannot be read"));
        });
        // A limit of -5 becomes 0, which Qt takes as a request for the source's own default
        // timeout. The handlers are connected first because an error may be signalled during this
        // call.
        source_->requestUpdate(std::max(0, timeLimitMs));
    }

    PositionSourceFactory factory_;
    // Parent of the source and of the pending requests, which are deleted with it.
    QObject owner_;
    // Not owned through this pointer: the factory is expected to parent the source to owner_.
    QGeoPositionInfoSource* source_ = nullptr;
    bool triedSource_ = false;
    QGeoPositionInfoSource::Error lastError_ = QGeoPositionInfoSource::NoError;
};

}  // namespace

std::unique_ptr<GeolocationBackend> makePositionBackend(PositionSourceFactory factory) {
    return std::make_unique<PositionBackend>(std::move(factory));
}

void RegisterGeolocationPlugin(engine::PluginRegistrar* registrar, PositionSourceFactory factory) {
    // The lambda keeps its factory and passes on a copy, so it stays callable more than once.
    RegisterGeolocationPlugin(registrar, [factory = std::move(factory)] { return makePositionBackend(factory); });
}

}  // namespace plugins
