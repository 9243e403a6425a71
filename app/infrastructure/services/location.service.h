#pragma once
// A position and a place name for the prayer tools. The position comes from the platform's
// location facility (the geolocation plugin, over its channel) with its permission steps, a
// 15-second limit and the last known position as fallback; the place name from the public
// reverse-geocoding service (a build setting), straight over HTTP, without any token. It keeps
// no state: the prayer controller and the location picker each hold one.

#include "app/infrastructure/helpers/build_settings_object.h"
#include "platform/net/app_bound_network.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <stdexcept>

namespace engine {
class BinaryMessenger;
}

namespace app {

// In this order: the index follows the message table.
enum class LocationFailure { serviceDisabled, permissionDenied, permissionDeniedForever, timeout, unknown };
// The Arabic text the callers show in a short snack bar.
QString locationFailureMessage(LocationFailure failure);

struct DevicePosition {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const DevicePosition&) const = default;
};

struct PlaceName {
    QString name;
    QString country;  // "" when unknown
    bool operator==(const PlaceName&) const = default;
};

enum class LocationPermission { denied, deniedForever, whileInUse, always, unableToDetermine };

// A position request that ran out of time (the others are any other exception).
class LocationTimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's location facility.
class GeolocationSource {
public:
    virtual ~GeolocationSource() = default;
    virtual QCoro::Task<bool> isLocationServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // High accuracy, no distance filter; throws LocationTimeoutError after timeLimitMs.
    virtual QCoro::Task<DevicePosition> currentPosition(int timeLimitMs) = 0;
    virtual QCoro::Task<std::optional<DevicePosition>> lastKnownPosition() = 0;
};

// The geolocation plugin's channel.
class ChannelGeolocationSource final : public GeolocationSource {
public:
    static constexpr const char kChannel[] = "tavrel/geolocation";
    explicit ChannelGeolocationSource(engine::BinaryMessenger& messenger) : messenger_(&messenger) {}
    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<DevicePosition> currentPosition(int timeLimitMs) override;
    QCoro::Task<std::optional<DevicePosition>> lastKnownPosition() override;

private:
    engine::BinaryMessenger* messenger_;
};

class LocationService {
public:
    static constexpr int kPositionTimeLimitMs = 15000;
    static constexpr int kGeocodeTimeLimitMs = 10000;
    static constexpr const char kUserAgent[] = "TavrelApp/1.0 (prayer-times)";

    // source: null means the device has no location facility (service disabled). settings: the
    // scheme and the geocoding host. network: shared client; one is made when none is given, ending
    // with the application at the latest (the prayer controller keeps its service to the end).
    LocationService(std::shared_ptr<GeolocationSource> source, BuildSettingsObject settings,
                    QNetworkAccessManager* network = nullptr);
    ~LocationService();
    // With the registered GeolocationSource (if any) and this build's settings.
    static std::shared_ptr<LocationService> fromRegistry();

    QCoro::Task<std::expected<DevicePosition, LocationFailure>> currentPosition();
    // Never fails: any problem gives nullopt.
    QCoro::Task<std::optional<PlaceName>> reverseGeocode(double latitude, double longitude);

    // The place of a reverse-geocoding answer body; nullopt when it names neither place nor country.
    static std::optional<PlaceName> placeFromAnswer(const QByteArray& body);

private:
    std::shared_ptr<GeolocationSource> source_;
    BuildSettingsObject settings_;
    QPointer<QNetworkAccessManager> network_;
    std::unique_ptr<platform::AppBoundNetwork> ownedNetwork_;
};

}  // namespace app
