/*
 * Turns the platform's location answers and a geocoding reply into typed results. The channel
 * source translates each method call into an enum, a position or an exception.
 * LocationService::currentPosition then goes through service check, permission check, optional
 * request and position in that order, stopping at the first refusal. reverseGeocode is independent
 * of that path: it sends one GET request, bounds it in time and size, and hands the body to
 * placeFromAnswer. Both coroutines read the service's members only before their first suspension
 * and continue on locals afterwards.
 */
#include "app/infrastructure/services/location.service.h"

#include "engine/channels.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/time/clock.h"

#include "app/data/models/prayer.model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

namespace app {

namespace {

// A place answer is a few hundred bytes; anything past this is not one.
constexpr qint64 kMaxGeocodeAnswerBytes = 1 << 20;

// An unrecognised or non-text answer becomes unableToDetermine, which
// LocationService::currentPosition later reports as permissionDenied rather than as an error.
LocationPermission permissionOf(const QVariant& v) {
    const QString s = v.toString();
    if (s == QLatin1String("denied")) return LocationPermission::denied;
    if (s == QLatin1String("deniedForever")) return LocationPermission::deniedForever;
    if (s == QLatin1String("whileInUse")) return LocationPermission::whileInUse;
    if (s == QLatin1String("always")) return LocationPermission::always;
    return LocationPermission::unableToDetermine;
}

std::optional<DevicePosition> positionOf(const QVariant& v) {
    const QVariantMap m = v.toMap();
    if (!m.contains(QStringLiteral("latitude")) || !m.contains(QStringLiteral("longitude"))) return std::nullopt;
    return DevicePosition{m.value(QStringLiteral("latitude")).toDouble(), m.value(QStringLiteral("longitude")).toDouble()};
}

// Builds "method: code message" from the failed result. Being noreturn, it lets callers read
// result.value() straight after their success check.
[[noreturn]] void throwFor(const engine::MethodResult& result, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + result.errorInfo().code.toStdString() + " " +
                             result.errorInfo().message.toStdString());
}

// The text form of an address member (the service sends texts; anything else is written out).
QString textOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // An array or object here makes placeFromAnswer drop the whole answer, not just this member.
    throw std::runtime_error("an address member is not a text");
}

}  // namespace

QString locationFailureMessage(LocationFailure failure) {
    switch (failure) {
    case LocationFailure::serviceDisabled: return QStringLiteral("خدمة الموقع غير مُفعّلة على جهازك، فعّلها ثم أعد المحاولة");
    case LocationFailure::permissionDenied: return QStringLiteral("تم رفض إذن الوصول إلى الموقع");
    case LocationFailure::permissionDeniedForever: return QStringLiteral("إذن الموقع مرفوض دائماً — فعّله من إعدادات التطبيق");
    case LocationFailure::timeout: return QStringLiteral("تعذّر تحديد موقعك، حاول مرة أخرى");
    // Leaves the switch for the general text below, which also serves a value outside the enum.
    case LocationFailure::unknown: break;
    }
    return QStringLiteral("تعذّر تحديد موقعك");
}

// ---- the plugin's channel -----------------------------------------------------------------------

QCoro::Task<bool> ChannelGeolocationSource::isLocationServiceEnabled() {
    // The channel lives in the coroutine frame, so it outlasts the wait for the answer. The
    // messenger is only pointed to and must outlive the call.
    engine::MethodChannel channel(*messenger_, QString::fromLatin1(kChannel));
    QCoro::Task<engine::MethodResult> call = channel.call(QStringLiteral("isLocationServiceEnabled"));
    const engine::MethodResult result = co_await std::move(call);
    if (!result.isSuccess()) throwFor(result, "isLocationServiceEnabled");
    co_return result.value().toBool();
}

QCoro::Task<LocationPermission> ChannelGeolocationSource::checkPermission() {
    engine::MethodChannel channel(*messenger_, QString::fromLatin1(kChannel));
    QCoro::Task<engine::MethodResult> call = channel.call(QStringLiteral("checkPermission"));
    const engine::MethodResult result = co_await std::move(call);
    if (!result.isSuccess()) throwFor(result, "checkPermission");
    co_return permissionOf(result.value());
}

QCoro::Task<LocationPermission> ChannelGeolocationSource::requestPermission() {
    engine::MethodChannel channel(*messenger_, QString::fromLatin1(kChannel));
    QCoro::Task<engine::MethodResult> call = channel.call(QStringLiteral("requestPermission"));
    const engine::MethodResult result = co_await std::move(call);
    if (!result.isSuccess()) throwFor(result, "requestPermission");
    co_return permissionOf(result.value());
}

QCoro::Task<DevicePosition> ChannelGeolocationSource::currentPosition(int timeLimitMs) {
    engine::MethodChannel channel(*messenger_, QString::fromLatin1(kChannel));
    const QVariantMap arguments{{QStringLiteral("accuracy"), QStringLiteral("high")},
                                {QStringLiteral("distanceFilter"), 0},
                                {QStringLiteral("timeLimitMs"), timeLimitMs}};
    QCoro::Task<engine::MethodResult> call = channel.call(QStringLiteral("getCurrentPosition"), arguments);
    const engine::MethodResult result = co_await std::move(call);
    if (!result.isSuccess()) {
        // The time limit is only passed along as an argument; running out of it comes back as this
        // error code. It needs its own exception type, since the service tries the last known
        // position for a timeout and for no other failure.
        if (result.errorInfo().code == QLatin1String("timeout")) throw LocationTimeoutError("no position in time");
        throwFor(result, "getCurrentPosition");
    }
    const std::optional<DevicePosition> position = positionOf(result.value());
    if (!position) throw std::runtime_error("getCurrentPosition: no coordinates in the answer");
    co_return *position;
}

QCoro::Task<std::optional<DevicePosition>> ChannelGeolocationSource::lastKnownPosition() {
    engine::MethodChannel channel(*messenger_, QString::fromLatin1(kChannel));
    QCoro::Task<engine::MethodResult> call = channel.call(QStringLiteral("getLastKnownPosition"));
    const engine::MethodResult result = co_await std::move(call);
    if (!result.isSuccess()) throwFor(result, "getLastKnownPosition");
    // Missing coordinates are a normal outcome here, meaning no position is remembered, whereas
    // currentPosition treats them as an error.
    co_return positionOf(result.value());
}

// ---- the service --------------------------------------------------------------------------------

LocationService::LocationService(std::shared_ptr<GeolocationSource> source, BuildSettingsObject settings,
                                 QNetworkAccessManager* network)
    : source_(std::move(source)), settings_(std::move(settings)), network_(network) {
    // A passed-in client stays the caller's. One made here belongs to ownedNetwork_, and network_
    // merely points to it; as a QPointer it turns null once the client is destroyed, which
    // reverseGeocode checks.
    if (!network_) {
        ownedNetwork_ = std::make_unique<platform::AppBoundNetwork>();
        network_ = ownedNetwork_->get();
    }
}

LocationService::~LocationService() = default;

std::shared_ptr<LocationService> LocationService::fromRegistry() {
    // May be null, in which case currentPosition answers serviceDisabled while reverseGeocode
    // still works.
    std::shared_ptr<GeolocationSource> source = platform::tryFindShared<GeolocationSource>();
    return std::make_shared<LocationService>(std::move(source), BuildSettingsObject::fromBuild());
}

QCoro::Task<std::expected<DevicePosition, LocationFailure>> LocationService::currentPosition() {
    using Out = std::expected<DevicePosition, LocationFailure>;
    // The local copy keeps the source alive across the waits below, even if the service lets go of
    // it meanwhile.
    const std::shared_ptr<GeolocationSource> source = source_;
    if (!source) co_return Out(std::unexpect, LocationFailure::serviceDisabled);
    // Errors of these three steps reach the caller.
    QCoro::Task<bool> enabledCall = source->isLocationServiceEnabled();
    const bool enabled = co_await std::move(enabledCall);
    if (!enabled) co_return Out(std::unexpect, LocationFailure::serviceDisabled);
    QCoro::Task<LocationPermission> checkCall = source->checkPermission();
    LocationPermission permission = co_await std::move(checkCall);
    // Only a plain denial leads to a request. deniedForever goes straight to its own failure, and
    // the request's answer replaces the first one: denied, then whileInUse, carries on to the
    // position.
    if (permission == LocationPermission::denied) {
        QCoro::Task<LocationPermission> requestCall = source->requestPermission();
        permission = co_await std::move(requestCall);
    }
    if (permission == LocationPermission::deniedForever) co_return Out(std::unexpect, LocationFailure::permissionDeniedForever);
    // Catches a repeated denial as well as unableToDetermine; just the two granted states pass.
    if (permission != LocationPermission::whileInUse && permission != LocationPermission::always)
        co_return Out(std::unexpect, LocationFailure::permissionDenied);

    // C++ forbids co_await inside a catch handler, so the handler only records the timeout and the
    // fallback is awaited after it.
    bool timedOut = false;
    try {
        QCoro::Task<DevicePosition> positionCall = source->currentPosition(kPositionTimeLimitMs);
        const DevicePosition position = co_await std::move(positionCall);
        co_return Out(position);
    } catch (const LocationTimeoutError&) {
        timedOut = true;
    } catch (...) {
    }
    // Reached only after an exception, as a successful position has already been returned.
    if (!timedOut) co_return Out(std::unexpect, LocationFailure::unknown);
    std::optional<DevicePosition> last;
    try {
        QCoro::Task<std::optional<DevicePosition>> lastCall = source->lastKnownPosition();
        last = co_await std::move(lastCall);
    } catch (...) {
        co_return Out(std::unexpect, LocationFailure::unknown);
    }
    // Having no remembered position keeps the original cause, timeout, while an exception during
    // the lookup is reported as unknown.
    if (!last) co_return Out(std::unexpect, LocationFailure::timeout);
    co_return Out(*last);
}

std::optional<PlaceName> LocationService::placeFromAnswer(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue addressValue = doc.object().value(QStringLiteral("address"));
    // A missing or null address is let through and becomes an empty object, which ends in nullopt
    // further down because it has neither place nor country. Any other non-object type is rejected
    // here.
    if (!addressValue.isObject() && !addressValue.isUndefined() && !addressValue.isNull()) return std::nullopt;
    const QJsonObject address = addressValue.toObject();
    try {
        std::optional<QString> place;
        // Ordered by preference, and the first member that is present wins: with town "A" and
        // state "B" the name is "A". Later keys are then not looked at, so an odd value in one of
        // them does no harm.
        for (const char* k : {"city", "town", "village", "municipality", "suburb", "county", "state"}) {
            const QJsonValue v = address.value(QLatin1String(k));
            if (!v.isNull() && !v.isUndefined()) {
                place = textOf(v);
                break;
            }
        }
        const QJsonValue countryValue = address.value(QStringLiteral("country"));
        std::optional<QString> country;
        if (!countryValue.isNull() && !countryValue.isUndefined()) country = textOf(countryValue);
        if (!place && !country) return std::nullopt;
        // The country stands in for a missing place, so an answer with just country "C" gives name
        // "C" and country "C". A place without a country leaves the country empty.
        return PlaceName{place ? *place : *country, country.value_or(QString())};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<PlaceName>> LocationService::reverseGeocode(double latitude, double longitude) {
    QUrl url;
    url.setScheme(settings_.scheme);
    // setAuthority takes a port along with the host, so a setting of the form host:port works too.
    url.setAuthority(settings_.geocodingHost);
    url.setPath(QStringLiteral("/reverse"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("lat"), prayerCoordinateText(latitude));
    query.addQueryItem(QStringLiteral("lon"), prayerCoordinateText(longitude));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    query.addQueryItem(QStringLiteral("accept-language"), QStringLiteral("ar"));
    query.addQueryItem(QStringLiteral("zoom"), QStringLiteral("10"));
    url.setQuery(query);
    // The host is tested separately because a URL can be valid without one.
    if (!url.isValid() || settings_.geocodingHost.isEmpty()) co_return std::nullopt;
    // Gone with the application: nothing is asked on the way out.
    if (!network_) co_return std::nullopt;

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", kUserAgent);
    // Redirects are not followed: a 301 arrives as the final answer and fails the status test
    // below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QPointer<QNetworkReply> reply = network_->get(request);
    platform::Clock& clock = platform::Clock::current();
    // Aborting finishes the reply with an error, so a timeout leaves through the same check as
    // other network failures. With the reply as context object and a QPointer captured, the
    // callback does not touch a deleted reply.
    const quint64 limit = clock.singleShot(kGeocodeTimeLimitMs, reply.data(), [reply] {
        if (reply) reply->abort();
    });
    // Stops an oversized body while it is still arriving: 1048576 received bytes are accepted, one
    // more aborts.
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(), [reply](qint64 received, qint64) {
        if (reply && received > kMaxGeocodeAnswerBytes) reply->abort();
    });
    // A reply that has already finished does not emit the signal again, so waiting for it would
    // never end.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.data(), &QNetworkReply::finished);
        co_await std::move(finished);
    }
    clock.cancel(limit);
    // The reply may have been deleted during the wait, so the pointer is tested again before use.
    if (!reply) co_return std::nullopt;
    // Deletion is put off to the event loop, which leaves the reply readable for the lines below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only 200 counts; another success code such as 204 also gives nullopt.
    if (reply->error() != QNetworkReply::NoError || status != 200) co_return std::nullopt;
    co_return placeFromAnswer(reply->readAll());
}

}  // namespace app
