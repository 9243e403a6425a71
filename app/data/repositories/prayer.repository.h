#pragma once
// The one place that talks to the public prayer-times service and keeps the prayer settings in
// the main key-value container. The service's host is a build setting passed to the REST client
// per call, and every call is anonymous: the session token never travels there. The getters read
// the store synchronously each time; the saves are not awaited by callers.

#include "app/data/models/prayer.model.h"
#include "app/data/models/prayer_cities.model.h"
#include "app/infrastructure/helpers/setting.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class HttpHelper;

// The location and the notification choices are kept as compact JSON objects.
namespace PrayerSettings {
inline const Setting<QString> location{"prayer_location", QString()};
inline const Setting<qint64> locationIndex{"prayer_location_index", kDefaultPrayerCityIndex};
inline const Setting<qint64> method{"prayer_method", kDefaultPrayerMethod};
inline const Setting<qint64> school{"prayer_school", kDefaultPrayerSchool};
inline const Setting<bool> autoLocate{"prayer_auto_locate", false};
inline const Setting<QString> notifications{"prayer_notifications", QString()};
}  // namespace PrayerSettings

class PrayerRepository {
public:
    // host: the prayer-times service ("name" or "name:port"); the build's host when empty.
    PrayerRepository(HttpHelper* http, std::shared_ptr<StorageProvider> storage, QString host = {});
    virtual ~PrayerRepository() = default;

    // GET "/v1/timings/<dd-mm-yyyy>" with its ten parameters; throws what the REST client throws,
    // or ParsingException for an answer of the wrong shape.
    virtual QCoro::Task<PrayerTimesModel> fetchTimings(QString datePath, PrayerLocation location, int method, int school);
    // GET "/v1/qibla/<lat>/<lon>": the bearing in degrees clockwise from north.
    virtual QCoro::Task<double> fetchQibla(PrayerLocation location);

    PrayerLocation location() const;
    int method() const;
    int school() const;
    bool autoLocate() const;
    PrayerNotificationSettings notificationSettings() const;

    void saveLocation(const PrayerLocation& location);
    void saveMethod(int id);
    void saveSchool(int id);
    void saveAutoLocate(bool on);
    void saveNotificationSettings(const PrayerNotificationSettings& settings);

    const QString& host() const { return host_; }

private:
    SettingStore store() const { return SettingStore(storage_.get()); }

    HttpHelper* http_;
    std::shared_ptr<StorageProvider> storage_;
    QString host_;
};

}  // namespace app
