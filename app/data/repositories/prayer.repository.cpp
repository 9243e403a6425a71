/*
 * Fetches prayer times and the qibla bearing from a separate host, and reads and writes the user's
 * prayer settings in the key-value store. The two halves meet only in the caller, which passes
 * location, method and school into the requests; the fetches never read the store. Stored values
 * are checked on every read, and those that cannot be used give way to a default, so the getters
 * for location, method, school and notifications have a value to return even after a bad write.
 */
#include "app/data/repositories/prayer.repository.h"

#include "app/data/models/prayer_cities.model.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/response_envelope.h"
#include "app/infrastructure/utils/ordered_json.h"

#include <QJsonDocument>

#include <algorithm>

namespace app {

namespace {

// Empty text, broken JSON and valid JSON that is not an object, such as "[1]", all give nullopt,
// so callers need a single fallback path.
std::optional<QJsonObject> jsonObjectIn(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// A stored whole number within int, else the setting's default.
int intIn(const std::optional<qint64>& v, const Setting<qint64>& setting) {
    // The range test comes before the narrowing cast: a stored 3000000000 exceeds INT_MAX
    // (2147483647) and yields the default rather than a wrapped number.
    return v && *v >= INT_MIN && *v <= INT_MAX ? int(*v) : int(setting.fallback);
}

}  // namespace

// The build settings are consulted only when the host argument is empty.
PrayerRepository::PrayerRepository(HttpHelper* http, std::shared_ptr<StorageProvider> storage, QString host)
    : http_(http), storage_(std::move(storage)), host_(host.isEmpty() ? BuildSettingsObject::fromBuild().prayerHost : std::move(host)) {}

QCoro::Task<PrayerTimesModel> PrayerRepository::fetchTimings(QString datePath, PrayerLocation location, int method, int school) {
    HttpOptions options;
    options.host = host_;
    options.anonymous = true;
    // Only the first five values vary with the arguments; the rest are fixed for every request.
    // The date is part of the path, not of the query.
    options.orderedQuery = {
        {"latitude", prayerCoordinateText(location.latitude)},
        {"longitude", prayerCoordinateText(location.longitude)},
        {"timezonestring", location.timezone},
        {"method", QString::number(method)},
        {"school", QString::number(school)},
        {"shafaq", "general"},
        {"midnightMode", "0"},
        {"latitudeAdjustmentMethod", "1"},
        {"calendarMethod", "UAQ"},
        {"iso8601", "false"},
    };
    const QString p = path({"v1", "timings", datePath});
    QCoro::Task<QJsonValue> request = http_->get(p, options);
    const QJsonValue body = co_await std::move(request);
    // The times sit one level down, under "data", so the outer object is unwrapped before the
    // model sees it.
    const QJsonObject data = asJsonMap(asJsonMap(body).value(QStringLiteral("data")));
    co_return PrayerTimesModel::fromJson(data);
}

QCoro::Task<double> PrayerRepository::fetchQibla(PrayerLocation location) {
    HttpOptions options;
    options.host = host_;
    options.anonymous = true;
    const QString p = path({"v1", "qibla", prayerCoordinateText(location.latitude), prayerCoordinateText(location.longitude)});
    QCoro::Task<QJsonValue> request = http_->get(p, options);
    const QJsonValue body = co_await std::move(request);
    const QJsonValue data = asJsonMap(body).value(QStringLiteral("data"));
    const QJsonValue direction = data.toObject().value(QStringLiteral("direction"));
    // toObject gives an empty object for anything that is not one, which makes the lookup above
    // harmless; this test then refuses the answer. A bearing sent as text, such as "118.5", is
    // refused too, since it is not a JSON number.
    if (!data.isObject() || !direction.isDouble())
        throw TypeError(QStringLiteral("the qibla answer has no numeric \"data\".\"direction\""));
    co_return direction.toDouble();
}

PrayerLocation PrayerRepository::location() const {
    if (const auto stored = jsonObjectIn(store().get(PrayerSettings::location))) {
        try {
            return PrayerLocation::fromJson(*stored);
        } catch (const ParsingException&) {
            // An unreadable stored location falls back silently.
        }
    }
    // Reached when no usable location object is stored. Clamping keeps the index inside the city
    // table: -1 selects the first city and an index past the end selects the last.
    const qint64 index = std::clamp<qint64>(store().get(PrayerSettings::locationIndex), 0, kPrayerCities.size() - 1);
    return kPrayerCities[index];
}

int PrayerRepository::method() const { return intIn(store().stored(PrayerSettings::method), PrayerSettings::method); }

int PrayerRepository::school() const { return intIn(store().stored(PrayerSettings::school), PrayerSettings::school); }

bool PrayerRepository::autoLocate() const { return store().get(PrayerSettings::autoLocate); }

PrayerNotificationSettings PrayerRepository::notificationSettings() const {
    // Absent and unreadable choices both end at the defaults. Only ParsingException is absorbed;
    // other exceptions reach the caller.
    if (const auto stored = jsonObjectIn(store().get(PrayerSettings::notifications))) {
        try {
            return PrayerNotificationSettings::fromJson(*stored);
        } catch (const ParsingException&) {
        }
    }
    return PrayerNotificationSettings::defaults();
}

// Once saved, this object takes precedence over the stored city index in location().
void PrayerRepository::saveLocation(const PrayerLocation& location) {
    store().set(PrayerSettings::location, compactJsonText(location.toJson()));
}

void PrayerRepository::saveMethod(int id) { store().set(PrayerSettings::method, qint64(id)); }

void PrayerRepository::saveSchool(int id) { store().set(PrayerSettings::school, qint64(id)); }

void PrayerRepository::saveAutoLocate(bool on) { store().set(PrayerSettings::autoLocate, on); }

void PrayerRepository::saveNotificationSettings(const PrayerNotificationSettings& settings) {
    store().set(PrayerSettings::notifications, compactJsonText(settings.toJson()));
}

}  // namespace app
