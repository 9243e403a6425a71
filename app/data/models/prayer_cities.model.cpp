/*
 * Holds the table of known cities and finds the entry nearest to a point. The rows are
 * compile-time constants; makeCities converts them once, in order, into the PrayerLocation list
 * that the rest of the program shares. nearestKnownLocation scans that list from start to end and
 * returns a reference into it, from which PrayerLocation::at copies the time zone. Since the list
 * keeps the order of the rows, a row's position in the table is also its index in kPrayerCities.
 */
#include "app/data/models/prayer_cities.model.h"

#include <limits>

namespace app {

namespace {

// Uses plain pointers and doubles so that the table can be constexpr; the QString fields of
// PrayerLocation are filled later by makeCities. The name and country are UTF-8, while the time
// zone must stay ASCII, because it is converted with fromLatin1.
struct CityRow {
    const char* name;
    const char* country;
    // Degrees, positive to the north; Sydney is -33.8688.
    double latitude;
    // Degrees, positive to the east; New York is -74.006.
    double longitude;
    const char* timezone;
};

// Inserting, removing or moving a row shifts the index of those behind it, and with it the meaning
// of an index already stored. Row 0 is also the default city and the fallback of
// nearestKnownLocation. Names need not be unique: طرابلس stands once under Lebanon and once under
// Libya, and the coordinates keep the two apart in comparisons. A wrong time zone in a row affects
// not just that city but also the arbitrary points that lie nearest to it.
constexpr CityRow kRows[] = {
    {"دمشق", "سوريا", 33.5138, 36.2765, "Asia/Damascus"},
    {"ريف دمشق", "سوريا", 33.5167, 36.3083, "Asia/Damascus"},
    {"حلب", "سوريا", 36.2021, 37.1343, "Asia/Damascus"},
    {"حمص", "سوريا", 34.7324, 36.7137, "Asia/Damascus"},
    {"حماة", "سوريا", 35.1318, 36.7578, "Asia/Damascus"},
    {"اللاذقية", "سوريا", 35.5196, 35.7915, "Asia/Damascus"},
    {"طرطوس", "سوريا", 34.8886, 35.8866, "Asia/Damascus"},
    {"إدلب", "سوريا", 35.9306, 36.6339, "Asia/Damascus"},
    {"درعا", "سوريا", 32.6189, 36.1021, "Asia/Damascus"},
    {"السويداء", "سوريا", 32.7094, 36.5694, "Asia/Damascus"},
    {"القنيطرة", "سوريا", 33.1256, 35.8244, "Asia/Damascus"},
    {"دير الزور", "سوريا", 35.3359, 40.1408, "Asia/Damascus"},
    {"الرقة", "سوريا", 35.9594, 39.0079, "Asia/Damascus"},
    {"الحسكة", "سوريا", 36.5024, 40.7479, "Asia/Damascus"},
    {"مكة المكرمة", "السعودية", 21.3891, 39.8579, "Asia/Riyadh"},
    {"المدينة المنورة", "السعودية", 24.5247, 39.5692, "Asia/Riyadh"},
    {"الرياض", "السعودية", 24.7136, 46.6753, "Asia/Riyadh"},
    {"جدة", "السعودية", 21.4858, 39.1925, "Asia/Riyadh"},
    {"الدمام", "السعودية", 26.4207, 50.0888, "Asia/Riyadh"},
    {"القدس", "فلسطين", 31.7683, 35.2137, "Asia/Hebron"},
    {"غزة", "فلسطين", 31.5017, 34.4668, "Asia/Gaza"},
    {"رام الله", "فلسطين", 31.9038, 35.2034, "Asia/Hebron"},
    {"نابلس", "فلسطين", 32.2211, 35.2544, "Asia/Hebron"},
    {"الخليل", "فلسطين", 31.5326, 35.0998, "Asia/Hebron"},
    {"عمّان", "الأردن", 31.9454, 35.9284, "Asia/Amman"},
    {"الزرقاء", "الأردن", 32.0728, 36.088, "Asia/Amman"},
    {"إربد", "الأردن", 32.5556, 35.85, "Asia/Amman"},
    {"بيروت", "لبنان", 33.8938, 35.5018, "Asia/Beirut"},
    {"طرابلس", "لبنان", 34.4367, 35.8497, "Asia/Beirut"},
    {"صيدا", "لبنان", 33.5571, 35.3729, "Asia/Beirut"},
    {"بغداد", "العراق", 33.3152, 44.3661, "Asia/Baghdad"},
    {"البصرة", "العراق", 30.5085, 47.7804, "Asia/Baghdad"},
    {"الموصل", "العراق", 36.345, 43.145, "Asia/Baghdad"},
    {"النجف", "العراق", 31.989, 44.3148, "Asia/Baghdad"},
    {"أربيل", "العراق", 36.1901, 44.0091, "Asia/Baghdad"},
    {"القاهرة", "مصر", 30.0444, 31.2357, "Africa/Cairo"},
    {"الإسكندرية", "مصر", 31.2001, 29.9187, "Africa/Cairo"},
    {"الجيزة", "مصر", 30.0131, 31.2089, "Africa/Cairo"},
    {"مدينة الكويت", "الكويت", 29.3759, 47.9774, "Asia/Kuwait"},
    {"الدوحة", "قطر", 25.2854, 51.531, "Asia/Qatar"},
    {"دبي", "الإمارات", 25.2048, 55.2708, "Asia/Dubai"},
    {"أبوظبي", "الإمارات", 24.4539, 54.3773, "Asia/Dubai"},
    {"الشارقة", "الإمارات", 25.3463, 55.4209, "Asia/Dubai"},
    {"المنامة", "البحرين", 26.2285, 50.586, "Asia/Bahrain"},
    {"مسقط", "عُمان", 23.588, 58.3829, "Asia/Muscat"},
    {"صنعاء", "اليمن", 15.3694, 44.191, "Asia/Aden"},
    {"عدن", "اليمن", 12.7855, 45.0187, "Asia/Aden"},
    {"الرباط", "المغرب", 34.0209, -6.8416, "Africa/Casablanca"},
    {"الدار البيضاء", "المغرب", 33.5731, -7.5898, "Africa/Casablanca"},
    {"مراكش", "المغرب", 31.6295, -7.9811, "Africa/Casablanca"},
    {"فاس", "المغرب", 34.0181, -5.0078, "Africa/Casablanca"},
    {"طنجة", "المغرب", 35.7595, -5.834, "Africa/Casablanca"},
    {"وجدة", "المغرب", 34.6867, -1.9114, "Africa/Casablanca"},
    {"الجزائر", "الجزائر", 36.7538, 3.0588, "Africa/Algiers"},
    {"وهران", "الجزائر", 35.6976, -0.6337, "Africa/Algiers"},
    {"قسنطينة", "الجزائر", 36.365, 6.6147, "Africa/Algiers"},
    {"تونس", "تونس", 36.8065, 10.1815, "Africa/Tunis"},
    {"صفاقس", "تونس", 34.7406, 10.7603, "Africa/Tunis"},
    {"طرابلس", "ليبيا", 32.8872, 13.1913, "Africa/Tripoli"},
    {"بنغازي", "ليبيا", 32.1167, 20.0686, "Africa/Tripoli"},
    {"الخرطوم", "السودان", 15.5007, 32.5599, "Africa/Khartoum"},
    {"نواكشوط", "موريتانيا", 18.0735, -15.9582, "Africa/Nouakchott"},
    {"مقديشو", "الصومال", 2.0469, 45.3182, "Africa/Mogadishu"},
    {"إسطنبول", "تركيا", 41.0082, 28.9784, "Europe/Istanbul"},
    {"أنقرة", "تركيا", 39.9334, 32.8597, "Europe/Istanbul"},
    {"إزمير", "تركيا", 38.4237, 27.1428, "Europe/Istanbul"},
    {"طهران", "إيران", 35.6892, 51.389, "Asia/Tehran"},
    {"مشهد", "إيران", 36.2605, 59.6168, "Asia/Tehran"},
    {"إسلام آباد", "باكستان", 33.6844, 73.0479, "Asia/Karachi"},
    {"كراتشي", "باكستان", 24.8607, 67.0011, "Asia/Karachi"},
    {"لاهور", "باكستان", 31.5204, 74.3587, "Asia/Karachi"},
    {"كابل", "أفغانستان", 34.5553, 69.2075, "Asia/Kabul"},
    {"نيودلهي", "الهند", 28.6139, 77.209, "Asia/Kolkata"},
    {"مومباي", "الهند", 19.076, 72.8777, "Asia/Kolkata"},
    {"حيدر آباد", "الهند", 17.385, 78.4867, "Asia/Kolkata"},
    {"دكا", "بنغلاديش", 23.8103, 90.4125, "Asia/Dhaka"},
    {"جاكرتا", "إندونيسيا", -6.2088, 106.8456, "Asia/Jakarta"},
    {"كوالالمبور", "ماليزيا", 3.139, 101.6869, "Asia/Kuala_Lumpur"},
    {"سنغافورة", "سنغافورة", 1.3521, 103.8198, "Asia/Singapore"},
    {"أبوجا", "نيجيريا", 9.0765, 7.3986, "Africa/Lagos"},
    {"لاغوس", "نيجيريا", 6.5244, 3.3792, "Africa/Lagos"},
    {"كانو", "نيجيريا", 12.0022, 8.592, "Africa/Lagos"},
    {"داكار", "السنغال", 14.7167, -17.4677, "Africa/Dakar"},
    {"لندن", "المملكة المتحدة", 51.5074, -0.1278, "Europe/London"},
    {"مانشستر", "المملكة المتحدة", 53.4808, -2.2426, "Europe/London"},
    {"برمنغهام", "المملكة المتحدة", 52.4862, -1.8904, "Europe/London"},
    {"باريس", "فرنسا", 48.8566, 2.3522, "Europe/Paris"},
    {"مرسيليا", "فرنسا", 43.2965, 5.3698, "Europe/Paris"},
    {"برلين", "ألمانيا", 52.52, 13.405, "Europe/Berlin"},
    {"فرانكفورت", "ألمانيا", 50.1109, 8.6821, "Europe/Berlin"},
    {"أمستردام", "هولندا", 52.3676, 4.9041, "Europe/Amsterdam"},
    {"بروكسل", "بلجيكا", 50.8503, 4.3517, "Europe/Brussels"},
    {"مدريد", "إسبانيا", 40.4168, -3.7038, "Europe/Madrid"},
    {"برشلونة", "إسبانيا", 41.3851, 2.1734, "Europe/Madrid"},
    {"روما", "إيطاليا", 41.9028, 12.4964, "Europe/Rome"},
    {"موسكو", "روسيا", 55.7558, 37.6173, "Europe/Moscow"},
    {"نيويورك", "الولايات المتحدة", 40.7128, -74.006, "America/New_York"},
    {"واشنطن", "الولايات المتحدة", 38.9072, -77.0369, "America/New_York"},
    {"شيكاغو", "الولايات المتحدة", 41.8781, -87.6298, "America/Chicago"},
    {"لوس أنجلوس", "الولايات المتحدة", 34.0522, -118.2437, "America/Los_Angeles"},
    {"تورنتو", "كندا", 43.6532, -79.3832, "America/Toronto"},
    {"مونتريال", "كندا", 45.5017, -73.5673, "America/Toronto"},
    {"سيدني", "أستراليا", -33.8688, 151.2093, "Australia/Sydney"},
    {"ملبورن", "أستراليا", -37.8136, 144.9631, "Australia/Melbourne"},
};

QList<PrayerLocation> makeCities() {
    QList<PrayerLocation> cities;
    // The number of rows is known, so one allocation is enough for the whole list.
    cities.reserve(std::size(kRows));
    for (const CityRow& row : kRows)
        cities.append(PrayerLocation{QString::fromUtf8(row.name), QString::fromUtf8(row.country), row.latitude,
                                     row.longitude, QString::fromLatin1(row.timezone)});
    return cities;
}

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this unit. It is filled at run time during static initialisation, and the
// order between units is not fixed, so static initialisers elsewhere must not rely on it or on
// nearestKnownLocation.
const QList<PrayerLocation> kPrayerCities = makeCities();

// A linear scan over the whole list, which must not be empty because an entry is returned in any
// case. The reference stays valid as long as kPrayerCities does, so callers may keep it while the
// program runs, but cannot change the entry.
const PrayerLocation& nearestKnownLocation(double latitude, double longitude) {
    qsizetype best = 0;
    // Starting at infinity lets the first finite distance win. With a NaN or infinite coordinate
    // no comparison below succeeds, and best stays 0.
    double bestDistance = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < kPrayerCities.size(); ++i) {
        const double dLat = kPrayerCities[i].latitude - latitude;
        const double dLon = kPrayerCities[i].longitude - longitude;
        // The square root is left out because it would not change which entry is smallest. For the
        // point 33.9, 35.5, Beirut gives 0.0062² + 0.0018², about 0.00004, and Damascus 0.3862² +
        // 0.7765², about 0.75, so Beirut's time zone is used. A degree of longitude weighs as much
        // as one of latitude, even far from the equator where it covers less ground.
        const double distance = dLat * dLat + dLon * dLon;
        // The strict comparison is what keeps the earlier entry on a tie; with <= the later one
        // would win.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return kPrayerCities[best];
}

}  // namespace app
