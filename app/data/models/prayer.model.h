#pragma once
// The prayer tools' records: where the user prays, one day's times as the prayer-times service
// gives them, the notification choices, and the constant tables (the six times of the day, the
// adhan sounds, the calculation methods and Asr schools). All are immutable values; a change
// replaces a whole value.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace app {

struct PrayerLocation {
    QString name;
    QString country;  // "" when unknown
    double latitude = 0;
    double longitude = 0;
    QString timezone;  // IANA name, sent to the prayer-times service

    // Equal by name and exact coordinates; the country and the time zone take no part.
    bool operator==(const PrayerLocation& o) const {
        return name == o.name && latitude == o.latitude && longitude == o.longitude;
    }

    // Throws ParsingException for any other shape than the stored one.
    static PrayerLocation fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // A location for an arbitrary point, in the time zone of the nearest known city.
    static PrayerLocation at(QString name, QString country, double latitude, double longitude);
};

size_t qHash(const PrayerLocation& location, size_t seed = 0) noexcept;

// The shortest decimal text that reads back as the same double, whole numbers with ".0"
// (33.5138 stays 33.5138, 36 becomes 36.0): how coordinates travel in requests.
QString prayerCoordinateText(double value);

// The time of day in a timing text: "H:mm" or "HH:mm" on a 24-hour clock, seconds after a
// second ":" read but dropped. Nullopt for any other text (a blank, other signs, an hour past 23,
// a minute past 59), so a bad text never passes for some other time.
std::optional<QTime> prayerClockTime(const QString& text);

struct PrayerTimesModel {
    // Every member of the answer's "timings": name to the text up to its first blank.
    QList<std::pair<QString, QString>> timings;
    QString hijri;      // "16 صفر 1448 هـ"
    QString gregorian;  // "07/3/2026"
    QDateTime date;     // local midnight of the Gregorian day

    // The time text under key, or nullopt.
    std::optional<QString> timing(const QString& key) const;
    bool operator==(const PrayerTimesModel&) const = default;

    // From the "data" object of a timings answer; throws ParsingException on a wrong shape.
    static PrayerTimesModel fromJson(const QJsonObject& data);
};

struct Prayer {
    const char* key;         // member name in timings, and the value kept in the settings
    const char* arabicName;  // UTF-8
    bool isPrayer;           // false for Sunrise, which gets no notification switch
    QString keyText() const { return QString::fromLatin1(key); }
    QString name() const { return QString::fromUtf8(arabicName); }
};
// The six times of the day in day order.
inline constexpr std::array<Prayer, 6> kPrayers{{
    {"Fajr", "الفجر", true},
    {"Sunrise", "الشروق", false},
    {"Dhuhr", "الظهر", true},
    {"Asr", "العصر", true},
    {"Maghrib", "المغرب", true},
    {"Isha", "العشاء", true},
}};
// The entry under key, or nullptr.
const Prayer* prayerByKey(const QString& key);

struct Adhan {
    const char* id;
    const char* name;  // UTF-8
    QString idText() const { return QString::fromLatin1(id); }
    QString nameText() const { return QString::fromUtf8(name); }
    bool isSilent() const;
    // "assets/adhans/adhan_<id>.mp3"
    QString assetPath() const;
};
// Three calls, then the silent entry; the first is the default sound. The calls are the app's
// own short recordings (assets/adhans, made by tools/adhan_calls).
inline constexpr std::array<Adhan, 4> kAdhans{{
    {"nour", "نداء النور"},
    {"huda", "نداء الهدى"},
    {"salam", "نداء السلام"},
    {"silent", "بدون صوت (تنبيه صامت)"},
}};
inline constexpr const char kSilentAdhanId[] = "silent";
QString defaultAdhanId();

struct PrayerOption {
    int id;             // the number sent as "method" or "school"
    const char* label;  // UTF-8
    QString labelText() const { return QString::fromUtf8(label); }
};
// The 22 calculation methods in display order (the default 3 first; 0 and 6 are not offered)
// and the two Asr schools.
inline constexpr std::array<PrayerOption, 22> kPrayerMethods{{
    {3, "رابطة العالم الإسلامي"},
    {4, "أم القرى - مكة المكرمة"},
    {5, "الهيئة المصرية العامة للمساحة"},
    {23, "الأردن - وزارة الأوقاف"},
    {8, "منطقة الخليج"},
    {9, "الكويت"},
    {10, "قطر"},
    {16, "دبي"},
    {21, "المغرب - وزارة الأوقاف والشؤون الإسلامية"},
    {18, "تونس"},
    {19, "الجزائر"},
    {17, "دائرة الشؤون الإسلامية - ماليزيا"},
    {20, "وزارة الشؤون الدينية - إندونيسيا"},
    {11, "المجلس الديني الإسلامي - سنغافورة"},
    {1, "جامعة العلوم الإسلامية - كراتشي"},
    {2, "الجمعية الإسلامية لأمريكا الشمالية"},
    {13, "ديانة - تركيا"},
    {14, "الإدارة الروحية لمسلمي روسيا"},
    {12, "الاتحاد الإسلامي - فرنسا"},
    {22, "الجالية الإسلامية - لشبونة"},
    {15, "لجنة رؤية الهلال العالمية"},
    {7, "معهد الجيوفيزياء - جامعة طهران"},
}};
inline constexpr std::array<PrayerOption, 2> kPrayerSchools{{
    {0, "الجمهور (شافعي/مالكي/حنبلي)"},
    {1, "الحنفي"},
}};
inline constexpr int kDefaultPrayerMethod = 3;
inline constexpr int kDefaultPrayerSchool = 0;

struct PrayerNotificationSettings {
    bool enabled = false;
    QString reciterId = defaultAdhanId();
    // Insertion-ordered set of the five prayers' keys.
    QStringList prayers = {"Fajr", "Dhuhr", "Asr", "Maghrib", "Isha"};

    static PrayerNotificationSettings defaults() { return {}; }
    // Throws ParsingException for a member of the wrong type.
    static PrayerNotificationSettings fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    PrayerNotificationSettings copyWith(std::optional<bool> enabled, std::optional<QString> reciterId = std::nullopt,
                                        std::optional<QStringList> prayers = std::nullopt) const;
    // "true|<reciterId>|Asr,Dhuhr,..." (prayers sorted).
    QString toString() const;
    // No value equality: a new settings value always counts as a change.
};

}  // namespace app
