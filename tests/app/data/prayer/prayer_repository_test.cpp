// The prayer records and PrayerRepository against the fake service: the timings and qibla
// requests on the wire (path, query order, no token), the answers' parsing, and the stored
// settings with their fallbacks.
#include "app/data/models/prayer.model.h"
#include "app/data/models/prayer_cities.model.h"
#include "app/data/repositories/prayer.repository.h"
#include "app/data/services/prayer.service.h"
#include "app/data/services/prayer_notification.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {

// Builds a complete timings answer for 7 March 2026 in which only the timings can be replaced. An
// empty object selects the six default times, so an answer without timings cannot be made here and
// has to be written by hand.
QJsonObject timingsAnswer(QJsonObject timings = {}) {
    if (timings.isEmpty())
        timings = {{"Fajr", "04:31 (+03)"}, {"Sunrise", "05:58 (+03)"}, {"Dhuhr", "12:05 (+03)"},
                   {"Asr", "15:31 (+03)"},  {"Maghrib", "18:12 (+03)"}, {"Isha", "19:35 (+03)"}};
    // Day and year are texts while the month number is a JSON number, so the parser has to accept
    // both kinds.
    const QJsonObject hijri{{"day", "16"}, {"month", QJsonObject{{"number", 2}, {"ar", "صفر"}}}, {"year", "1448"}};
    const QJsonObject gregorian{{"day", "07"}, {"month", QJsonObject{{"number", 3}, {"en", "March"}}}, {"year", "2026"}};
    return {{"code", 200}, {"data", QJsonObject{{"timings", timings}, {"date", QJsonObject{{"hijri", hijri}, {"gregorian", gregorian}}}}}};
}

// Qt writes JSON as UTF-8 bytes while the store holds QString, hence the decoding.
QString json(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Joins a real HttpHelperImpl and PrayerRepository to a local fake service and an in-memory store,
// built anew for each test, so that requests are checked as sent and settings as stored.
class PrayerRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage = std::make_shared<testing_support::MemoryStorageProvider>();
        // A signed-in user: the token must still never reach the prayer host.
        storage->setString("access_token", "secret-token");
        // The helper gets a bare pointer to the store and the repository a bare pointer to the
        // helper, so the fixture has to hold both for as long as the repository is in use.
        http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage.get());
        repository = std::make_shared<PrayerRepository>(http.get(), storage, http->settings().prayerHost);
    }

    // Members are destroyed in reverse order, so the repository goes before the helper, the helper
    // before the store, and the fake service last.
    testing_support::FakeService service;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage;
    std::shared_ptr<HttpHelperImpl> http;
    std::shared_ptr<PrayerRepository> repository;
};

}  // namespace

TEST_F(PrayerRepositoryTest, TimingsGoToTheDatePathWithTenParametersInOrderAndNoToken) {
    service.on("GET", "/v1/timings/*", [](const FakeRequest&) { return FakeResponse::json(timingsAnswer()); });
    const PrayerLocation place{"x", "", 36.0, -6.8416, "Africa/Casablanca"};
    const PrayerTimesModel times = runTask(repository->fetchTimings("07-03-2026", place, 4, 1));
    ASSERT_EQ(service.requests().size(), 1);
    const FakeRequest& r = service.requests().first();
    EXPECT_EQ(r.rawPath, "/v1/timings/07-03-2026");
    // Compared undecoded, so the slash in the zone must be sent as %2F and 36 as 36.0. Method 4
    // and school 1 come from the call, the coordinates and zone from place; the last five
    // parameters correspond to no argument of the call.
    EXPECT_EQ(r.rawQuery,
              "latitude=36.0&longitude=-6.8416&timezonestring=Africa%2FCasablanca&method=4&school=1&shafaq=general"
              "&midnightMode=0&latitudeAdjustmentMethod=1&calendarMethod=UAQ&iso8601=false");
    EXPECT_FALSE(r.hasHeader("Authorization"));
    // The answer says "04:31 (+03)"; the model drops the zone suffix.
    EXPECT_EQ(times.timing("Fajr"), QString("04:31"));
}

TEST_F(PrayerRepositoryTest, QiblaPathCarriesTheCoordinatesAndReadsTheDirection) {
    service.on("GET", "/v1/qibla/*", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"latitude", 33.5}, {"direction", 155.75}}}});
    });
    const double bearing = runTask(repository->fetchQibla(kPrayerCities[0]));
    EXPECT_DOUBLE_EQ(bearing, 155.75);
    ASSERT_EQ(service.requests().size(), 1);
    // The coordinates are path segments, latitude first, taken from the first known city; nothing
    // goes into the query.
    EXPECT_EQ(service.requests().first().rawPath, "/v1/qibla/33.5138/36.2765");
    EXPECT_TRUE(service.requests().first().rawQuery.isEmpty());
    EXPECT_FALSE(service.requests().first().hasHeader("Authorization"));
}

// Each body is valid JSON sent with status 200, so only its shape can make it fail. PrayerService
// hands the failure back inside a Result, which is why the test reads an error and catches
// nothing.
TEST_F(PrayerRepositoryTest, AnswersOfTheWrongShapeFailAsParsingThroughTheService) {
    struct Case {
        const char* what;
        QByteArray body;
        const char* path;
    };
    const Case cases[] = {
        {"timings body is a list", "[1,2]", "/v1/timings/*"},
        {"data is a text", R"({"data":"x"})", "/v1/timings/*"},
        {"gregorian day not a number", R"({"data":{"timings":{},"date":{"hijri":{"day":"1","month":{"ar":"x"},"year":"1"},"gregorian":{"day":"ab","month":{"number":1},"year":"2026"}}}})", "/v1/timings/*"},
        {"qibla without direction", R"({"data":{}})", "/v1/qibla/*"},
        {"qibla direction as text", R"({"data":{"direction":"12"}})", "/v1/qibla/*"},
    };
    PrayerService prayer(repository);
    for (const Case& c : cases) {
        // Several cases share a path, so the previous case's handler is dropped before the next
        // one is set.
        service.clearHandlers();
        const QByteArray body = c.body;
        service.on("GET", c.path, [body](const FakeRequest&) { return FakeResponse::text(body, 200, "application/json"); });
        // The path pattern also chooses the call, because the two fetches return different result
        // types and need their own branches.
        if (QByteArray(c.path).contains("qibla")) {
            const Result<double> r = runTask(prayer.fetchQibla(kPrayerCities[0]));
            ASSERT_FALSE(r) << c.what;
            EXPECT_TRUE(r.error().isParsing()) << c.what;
        } else {
            const Result<PrayerTimesModel> r = runTask(prayer.fetchTimings("01-01-2026", kPrayerCities[0], 3, 0));
            ASSERT_FALSE(r) << c.what;
            EXPECT_TRUE(r.error().isParsing()) << c.what;
        }
    }
}

TEST_F(PrayerRepositoryTest, AServerErrorBecomesAServerFailure) {
    service.on("GET", "/v1/timings/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "no"}}, 500); });
    PrayerService prayer(repository);
    const Result<PrayerTimesModel> r = runTask(prayer.fetchTimings("01-01-2026", kPrayerCities[0], 3, 0));
    ASSERT_FALSE(r);
    // The HTTP status stays readable in the failure, so callers can still tell a 500 from a
    // parsing problem.
    EXPECT_EQ(r.error().statusCode(), 500);
}

TEST(PrayerModelTest, TimesTextsAndDatesFromTheAnswer) {
    // fromJson expects the inner data object, so the outer envelope is taken off first.
    const PrayerTimesModel m = PrayerTimesModel::fromJson(
        timingsAnswer({{"Fajr", "04:31 (+03)"}, {"Sunrise", ""}, {"Dhuhr", "12:05"}}).value("data").toObject());
    EXPECT_EQ(m.timing("Fajr"), QString("04:31"));
    EXPECT_EQ(m.timing("Sunrise"), QString(""));
    EXPECT_EQ(m.timing("Dhuhr"), QString("12:05"));
    // A key missing from the answer reads as nullopt, while one with an empty text, like Sunrise
    // above, reads as an empty string; the two must stay distinguishable.
    EXPECT_EQ(m.timing("Isha"), std::nullopt);
    EXPECT_EQ(m.hijri, QString("16 صفر 1448 هـ"));
    // Joined from the values as they came: the day text "07" keeps its zero and the month number 3
    // gets none.
    EXPECT_EQ(m.gregorian, QString("07/3/2026"));
    EXPECT_EQ(m.date, QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
}

// Hours and minutes may have one digit, as in "9:7". Seconds are checked and then dropped:
// "13:05:45" gives 13:05, but "05:30:61" and the one-digit "05:30:7" give nothing. A zone suffix
// is refused too, so it must be cut off before the text gets here.
TEST(PrayerModelTest, AClockTextIsATimeOfDayOrNothing) {
    struct Case {
        const char* text;
        std::optional<QTime> time;
    };
    const Case cases[] = {
        {"05:12", QTime(5, 12)},  {"00:00", QTime(0, 0)},  {"23:59", QTime(23, 59)}, {"9:7", QTime(9, 7)},
        {"13:05:45", QTime(13, 5)}, {"12:00", QTime(12, 0)},
        // Bad texts: never some other time.
        {"", std::nullopt},        {"0515", std::nullopt},    {"--:--", std::nullopt},  {"24:00", std::nullopt},
        {"25:70", std::nullopt},   {"12:60", std::nullopt},   {"-1:30", std::nullopt},  {"+5:30", std::nullopt},
        {" 5:30", std::nullopt},   {"05:30 ", std::nullopt},  {"05:30 (EET)", std::nullopt}, {"005:30", std::nullopt},
        {"05:", std::nullopt},     {":30", std::nullopt},     {"05:30:", std::nullopt}, {"05:30:7", std::nullopt},
        {"05:30:61", std::nullopt}, {"05:30:00:00", std::nullopt}, {"٠٥:٣٠", std::nullopt}, {"5.30", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Decoded as UTF-8 because one case is written in Arabic-Indic digits, which must be
        // refused although they are digits.
        EXPECT_EQ(prayerClockTime(QString::fromUtf8(c.text)), c.time);
    }
}

// These texts end up in request addresses. A whole number gets one decimal, so 36 becomes "36.0",
// and a small value is written without an exponent, so 0.00001 does not become "1e-05".
TEST(PrayerModelTest, CoordinatesAsTheShortestDecimalText) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case c : {Case{33.5138, "33.5138"}, Case{36, "36.0"}, Case{-0.1278, "-0.1278"}, Case{0, "0.0"},
                         Case{151.2093, "151.2093"}, Case{0.00001, "0.00001"}, Case{-33.8688, "-33.8688"}})
        EXPECT_EQ(prayerCoordinateText(c.value), QString(c.text)) << c.value;
}

TEST(PrayerModelTest, LocationJsonAndEquality) {
    // The country is left out and reads as an empty text; the latitude is a whole number and must
    // still be accepted.
    const PrayerLocation a = PrayerLocation::fromJson(
        QJsonObject{{"name", "حلب"}, {"latitude", 36}, {"longitude", 37.1343}, {"timezone", "Asia/Damascus"}});
    EXPECT_EQ(a.country, QString(""));
    EXPECT_DOUBLE_EQ(a.latitude, 36.0);
    EXPECT_EQ(PrayerLocation::fromJson(a.toJson()).timezone, QString("Asia/Damascus"));
    // Country and zone take no part in equality, so b still equals a after both are changed. The
    // hash must agree, or a hash lookup would miss an equal location.
    PrayerLocation b = a;
    b.country = "سوريا";
    b.timezone = "Europe/London";
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // No tolerance is applied: a billionth of a degree already makes a different location.
    b.latitude += 1e-9;
    EXPECT_NE(a, b);
    // Each object breaks one member: a numeric name, a latitude as text, a numeric country, a
    // missing zone. The country may be absent, as above, but not of the wrong type.
    for (const QJsonObject& bad : {QJsonObject{{"name", 1}, {"latitude", 1}, {"longitude", 1}, {"timezone", "x"}},
                                   QJsonObject{{"name", "n"}, {"latitude", "1"}, {"longitude", 1}, {"timezone", "x"}},
                                   QJsonObject{{"name", "n"}, {"country", 3}, {"latitude", 1}, {"longitude", 1}, {"timezone", "x"}},
                                   QJsonObject{{"name", "n"}, {"latitude", 1}, {"longitude", 1}}})
        EXPECT_THROW(PrayerLocation::fromJson(bad), ParsingException);
}

TEST(PrayerModelTest, KnownCitiesAndTheNearestOne) {
    // The indexes used in these tests, such as 58 here and 103 for the last entry in the stored
    // settings, rest on the size and order of this table.
    ASSERT_EQ(kPrayerCities.size(), 104);
    EXPECT_EQ(nearestKnownLocation(33.5138, 36.2765).name, QString("دمشق"));
    // Comparing addresses shows that the lookup returns a reference into the table and not a copy.
    EXPECT_EQ(&nearestKnownLocation(32.8872, 13.1913), &kPrayerCities[58]);
    // With NaN no city can count as nearest, and the first entry is the answer.
    EXPECT_EQ(&nearestKnownLocation(std::nan(""), 3), &kPrayerCities[0]);
    // The middle of the Atlantic still has a nearest city, and takes its zone.
    const PrayerLocation sea = PrayerLocation::at("موقع", "", 30.0, -40.0);
    // The expected zone comes from the same lookup, so the check holds whichever city turns out
    // nearest.
    EXPECT_EQ(sea.timezone, nearestKnownLocation(30.0, -40.0).timezone);
    EXPECT_FALSE(sea.timezone.isEmpty());
    EXPECT_EQ(PrayerLocation::at("x", "", 21.4, 39.85).timezone, QString("Asia/Riyadh"));
}

// Order is part of the contract: the first method, id 3, is also what the repository falls back
// on, and the first adhan is the default one.
TEST(PrayerModelTest, TablesKeepTheirOrderAndDefaults) {
    ASSERT_EQ(kPrayers.size(), 6u);
    EXPECT_STREQ(kPrayers[1].key, "Sunrise");
    // Sunrise has a row among the six times without being a prayer, so code that walks the table
    // has to look at isPrayer.
    EXPECT_FALSE(kPrayers[1].isPrayer);
    EXPECT_EQ(kPrayerMethods.size(), 22u);
    EXPECT_EQ(kPrayerMethods.front().id, 3);
    EXPECT_EQ(kPrayerSchools.size(), 2u);
    EXPECT_EQ(kAdhans.size(), 4u);
    EXPECT_STREQ(kAdhans.back().id, "silent");
    EXPECT_EQ(defaultAdhanId(), kAdhans.front().idText());
    // The asset path is built from the id, so a changed id also needs a sound file of the matching
    // name.
    EXPECT_EQ(kAdhans.front().assetPath(), QStringLiteral("assets/adhans/adhan_") + kAdhans.front().idText() + ".mp3");
}

TEST(PrayerModelTest, NotificationSettingsReadAsATable) {
    struct Case {
        const char* what;
        QJsonObject json;
        bool enabled;
        QString reciter;
        QStringList prayers;
    };
    const QString def = defaultAdhanId();
    // An absent or null prayers member reads as an empty list, not as the five prayers of a
    // default-constructed object. An unknown reciter falls back to the default adhan without
    // disturbing the prayers beside it.
    const Case cases[] = {
        {"only enabled", {{"enabled", true}}, true, def, {}},
        {"unknown reciter", {{"reciterId", "nobody"}, {"prayers", QJsonArray{"Isha"}}}, false, def, {"Isha"}},
        {"known reciter", {{"reciterId", kAdhans[2].idText()}}, false, kAdhans[2].idText(), {}},
        {"sunrise and repeats dropped", {{"prayers", QJsonArray{"Sunrise", "Fajr", "Fajr"}}}, false, def, {"Fajr"}},
        {"nulls", {{"enabled", QJsonValue::Null}, {"reciterId", QJsonValue::Null}, {"prayers", QJsonValue::Null}}, false, def, {}},
    };
    for (const Case& c : cases) {
        const PrayerNotificationSettings s = PrayerNotificationSettings::fromJson(c.json);
        EXPECT_EQ(s.enabled, c.enabled) << c.what;
        EXPECT_EQ(s.reciterId, c.reciter) << c.what;
        EXPECT_EQ(s.prayers, c.prayers) << c.what;
    }
    // Null counts as absent, but a text where a boolean or a list belongs is an error.
    EXPECT_THROW(PrayerNotificationSettings::fromJson({{"enabled", "yes"}}), ParsingException);
    EXPECT_THROW(PrayerNotificationSettings::fromJson({{"prayers", "Fajr"}}), ParsingException);
    // Starts disabled, with the default adhan and all five prayers; toString shows the prayers in
    // alphabetical order and not in the order of the day.
    const PrayerNotificationSettings d;
    EXPECT_EQ(d.toString(), QStringLiteral("false|") + def + "|Asr,Dhuhr,Fajr,Isha,Maghrib");
    EXPECT_EQ(PrayerNotificationSettings::fromJson(d.copyWith(true).toJson()).prayers, d.prayers);
}

TEST_F(PrayerRepositoryTest, StoredSettingsFallBackAsATable) {
    struct Case {
        const char* what;
        QList<std::pair<QString, QString>> stored;
        QString location;
        int method;
        int school;
        bool autoLocate;
    };
    const QString stored = json(QJsonObject{{"name", "بيتي"}, {"latitude", 1.5}, {"longitude", 2.5}, {"timezone", "Asia/Dubai"}});
    // The latitude is a text, which PrayerLocation::fromJson rejects by throwing; the repository
    // has to absorb that and fall back.
    const QString textLatitude = json(QJsonObject{{"name", "n"}, {"latitude", "1.5"}, {"longitude", 2.5}, {"timezone", "x"}});
    // A readable stored location wins over the index; an unreadable one leaves the choice to the
    // index, so the text latitude with index 14 gives city 14. An index too high is clamped, 150
    // becoming 103, while a negative or unreadable one gives the first city. Auto-locate turns on
    // for "true" but not for "True".
    const Case cases[] = {
        {"nothing stored", {}, "دمشق", 3, 0, false},
        {"index past the end", {{"prayer_location_index", "150"}}, kPrayerCities[103].name, 3, 0, false},
        {"negative index", {{"prayer_location_index", "-4"}}, "دمشق", 3, 0, false},
        {"index not a number", {{"prayer_location_index", "abc"}}, "دمشق", 3, 0, false},
        {"index used", {{"prayer_location_index", "14"}}, "مكة المكرمة", 3, 0, false},
        {"stored location", {{"prayer_location", stored}, {"prayer_location_index", "14"}}, "بيتي", 3, 0, false},
        {"text latitude", {{"prayer_location", textLatitude}, {"prayer_location_index", "14"}}, "مكة المكرمة", 3, 0, false},
        {"not json", {{"prayer_location", "{oops"}}, "دمشق", 3, 0, false},
        {"empty", {{"prayer_location", ""}}, "دمشق", 3, 0, false},
        {"method not a number", {{"prayer_method", "x"}, {"prayer_school", "1"}}, "دمشق", 3, 1, false},
        {"method set", {{"prayer_method", "23"}}, "دمشق", 23, 0, false},
        {"capital True", {{"prayer_auto_locate", "True"}}, "دمشق", 3, 0, false},
        {"auto locate", {{"prayer_auto_locate", "true"}}, "دمشق", 3, 0, true},
    };
    for (const Case& c : cases) {
        // Removes the fixture's token and the previous case's entries. One repository serves all
        // cases, so its getters have to read the store afresh on each call.
        storage->values.clear();
        for (const auto& [k, v] : c.stored) storage->setString(k, v);
        EXPECT_EQ(repository->location().name, c.location) << c.what;
        EXPECT_EQ(repository->method(), c.method) << c.what;
        EXPECT_EQ(repository->school(), c.school) << c.what;
        EXPECT_EQ(repository->autoLocate(), c.autoLocate) << c.what;
    }
}

TEST_F(PrayerRepositoryTest, SavesRoundTripThroughTheStore) {
    const PrayerLocation place{"جدة", "السعودية", 21.4858, 39.1925, "Asia/Riyadh"};
    repository->saveLocation(place);
    repository->saveMethod(4);
    repository->saveSchool(1);
    repository->saveAutoLocate(true);
    PrayerNotificationSettings s;
    s.enabled = true;
    // Neither the day's order nor alphabetical, so reading the same list back below shows that the
    // order is kept.
    s.prayers = {"Isha", "Fajr"};
    // Works through the same repository, so what the service saves is what the repository reads
    // back at the end.
    PrayerNotificationService notifications(repository);
    runTask(notifications.updateSettings(s));
    EXPECT_EQ(storage->getString("prayer_method"), QString("4"));
    EXPECT_EQ(storage->getString("prayer_auto_locate"), QString("true"));
    const PrayerLocation back = repository->location();
    EXPECT_EQ(back, place);
    // Equality ignores country and zone, so they are compared separately; the check above would
    // not notice their loss.
    EXPECT_EQ(back.country, place.country);
    EXPECT_EQ(back.timezone, place.timezone);
    EXPECT_EQ(repository->school(), 1);
    EXPECT_TRUE(repository->autoLocate());
    EXPECT_EQ(notifications.settings().prayers, (QStringList{"Isha", "Fajr"}));
    EXPECT_TRUE(notifications.settings().enabled);
    // Overwrites the enabled settings saved above. Unreadable text brings back the complete
    // defaults, disabled with five prayers, and nothing of the two-prayer list survives.
    storage->setString("prayer_notifications", "not json");
    EXPECT_FALSE(repository->notificationSettings().enabled);
    EXPECT_EQ(repository->notificationSettings().prayers.size(), 5);
}
