/*
 * Turns JSON objects into prayer locations, one day's times and notification settings, and writes
 * locations and settings back to JSON. The fromJson methods read required members through the
 * require helpers, which throw ParsingException, while textForm accepts a text or a number where
 * either may arrive. Wrong types stop the parsing, but unknown values inside the settings are
 * replaced or dropped. PrayerLocation::at relies on the city table for its time zone, and the
 * remaining functions look up entries in the constant tables or convert coordinates and clock
 * times.
 */
#include "app/data/models/prayer.model.h"

#include "app/data/models/prayer_cities.model.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QHashFunctions>
#include <QJsonArray>

#include <charconv>
#include <cmath>

namespace app {

namespace {

// Returns the exception instead of throwing it, so that each caller writes the throw itself and
// the end of the path stays visible there.
ParsingException wrongType(const QString& what, const QJsonValue& v, const char* expected) {
    return ParsingException(QStringLiteral("expected %1 for \"%2\", got %3")
                                .arg(QLatin1String(expected), what, json::typeName(v)));
}

// A missing key needs no check of its own: value() then gives an undefined value, which fails the
// type test like any other wrong type.
QString requireText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) throw wrongType(key, v, "a text");
    return v.toString();
}

// Only a JSON number passes; a number written as a text, such as "33.5", is refused rather than
// converted.
double requireNumber(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble()) throw wrongType(key, v, "a number");
    return v.toDouble();
}

QJsonObject requireMap(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isObject()) throw wrongType(key, v, "an object");
    return v.toObject();
}

// A member written into a text the way the service's values read: texts as they are, whole
// numbers without a fraction.
QString textForm(const QJsonValue& v) {
    // 7.0 gives "7" and 7.5 gives "7.5". Null, a missing member, a list and an object all come out
    // as "null", so a caller that needs a real value has to check the result.
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // The bound of 1e15 lies below 2^53, so a whole number that passes it converts to qint64
        // exactly. The finite test comes first to keep infinities and NaN away from the cast.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QStringLiteral("null");
    }
}

int decimalPart(const QString& text, const char* what) {
    bool ok = false;
    // The explicit base 10 reads "08" as 8; a leading zero does not switch to octal.
    const int n = text.trimmed().toInt(&ok, 10);
    // toInt ignores blanks around the digits, so the text is also compared with its trimmed form,
    // and " 7" is refused.
    if (!ok || text.trimmed() != text) throw ParsingException(QStringLiteral("%1 is not a whole number: %2").arg(QLatin1String(what), text));
    return n;
}

}  // namespace

// ---- PrayerLocation -----------------------------------------------------------------------------

PrayerLocation PrayerLocation::fromJson(const QJsonObject& json) {
    PrayerLocation l;
    l.name = requireText(json, QStringLiteral("name"));
    // The country is optional: absent or null leaves it "", while a value of another type still
    // throws.
    const QJsonValue country = json.value(QStringLiteral("country"));
    if (country.isString()) l.country = country.toString();
    else if (!country.isNull() && !country.isUndefined()) throw wrongType(QStringLiteral("country"), country, "a text");
    l.latitude = requireNumber(json, QStringLiteral("latitude"));
    l.longitude = requireNumber(json, QStringLiteral("longitude"));
    l.timezone = requireText(json, QStringLiteral("timezone"));
    return l;
}

QJsonObject PrayerLocation::toJson() const {
    return {{"name", name}, {"country", country}, {"latitude", latitude}, {"longitude", longitude}, {"timezone", timezone}};
}

PrayerLocation PrayerLocation::at(QString name, QString country, double latitude, double longitude) {
    // Only the time zone is taken from the nearest city; the name, country and coordinates stay
    // those of the caller.
    return PrayerLocation{std::move(name), std::move(country), latitude, longitude,
                          nearestKnownLocation(latitude, longitude).timezone};
}

size_t qHash(const PrayerLocation& l, size_t seed) noexcept {
    // Hashes exactly the fields that operator== compares. Adding the country or the time zone
    // would let equal locations hash differently and break lookups in hashed containers.
    return qHashMulti(seed, l.name, l.latitude, l.longitude);
}

QString prayerCoordinateText(double value) {
    char buffer[64];
    // Shortest round-trip form without an exponent, so that a URL never carries "1e-05".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // The fixed form of a value like 1e300 needs more than the 64 characters of the buffer;
    // to_chars then reports an error and the general format takes over.
    if (ec != std::errc()) return QString::number(value, 'g', QLocale::FloatingPointShortest);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // 36 arrives here as "36" and leaves as "36.0". Infinity and NaN have no point either, and the
    // finite test keeps the suffix off them.
    if (std::isfinite(value) && !text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

// ---- PrayerTimesModel ---------------------------------------------------------------------------

std::optional<QTime> prayerClockTime(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    // One or two ASCII digits, nothing else (no sign, no blank, no other digits).
    const auto number = [](const QString& part, int digits) -> std::optional<int> {
        // digits is the smallest length accepted: 1 allows one or two digits, 2 demands both. The
        // upper limit of two also keeps value from overflowing.
        if (part.isEmpty() || part.size() > 2 || (digits == 2 && part.size() != 2)) return std::nullopt;
        int value = 0;
        for (const QChar ch : part) {
            if (ch < u'0' || ch > u'9') return std::nullopt;
            value = value * 10 + (ch.unicode() - u'0');
        }
        return value;
    };
    const std::optional<int> hour = number(parts[0], 1), minute = number(parts[1], 1);
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    // Seconds are checked although they are dropped, so "05:07:09" gives 05:07 but "05:07:60"
    // gives nullopt.
    if (parts.size() == 3) {
        const std::optional<int> second = number(parts[2], 2);
        if (!second || *second > 59) return std::nullopt;
    }
    return QTime(*hour, *minute);
}

std::optional<QString> PrayerTimesModel::timing(const QString& key) const {
    for (const auto& [name, time] : timings)
        if (name == key) return time;
    return std::nullopt;
}

PrayerTimesModel PrayerTimesModel::fromJson(const QJsonObject& data) {
    PrayerTimesModel m;
    const QJsonObject timings = requireMap(data, QStringLiteral("timings"));
    // A QJsonObject iterates in key order, so Asr comes before Fajr in the list. Use timing() with
    // a key, and kPrayers for the day order.
    for (auto it = timings.begin(); it != timings.end(); ++it) {
        const QString text = it.value().isString() ? it.value().toString() : textForm(it.value());
        // Cuts off whatever follows the time, so "05:07 (EEST)" is kept as "05:07"; a text without
        // a blank is kept whole.
        const qsizetype blank = text.indexOf(u' ');
        m.timings.append({it.key(), blank < 0 ? text : text.left(blank)});
    }
    const QJsonObject date = requireMap(data, QStringLiteral("date"));
    const QJsonObject hijri = requireMap(date, QStringLiteral("hijri"));
    const QJsonObject hijriMonth = requireMap(hijri, QStringLiteral("month"));
    m.hijri = textForm(hijri.value(QStringLiteral("day"))) + u' ' + textForm(hijriMonth.value(QStringLiteral("ar"))) + u' ' +
              textForm(hijri.value(QStringLiteral("year"))) + QStringLiteral(" هـ");
    const QJsonObject gregorian = requireMap(date, QStringLiteral("gregorian"));
    const QJsonObject gregorianMonth = requireMap(gregorian, QStringLiteral("month"));
    const QString day = textForm(gregorian.value(QStringLiteral("day")));
    // The month may be a number while the day is a text with a leading zero, which is how "07" and
    // 3 become "07/3/2026".
    const QString month = textForm(gregorianMonth.value(QStringLiteral("number")));
    const QString year = textForm(gregorian.value(QStringLiteral("year")));
    m.gregorian = day + u'/' + month + u'/' + year;
    // A missing part reached this point as "null" and makes decimalPart throw. Parts that are
    // numbers but form no day, such as 31/2/2026, are caught by the validity test below.
    const QDate d(decimalPart(year, "year"), decimalPart(month, "month"), decimalPart(day, "day"));
    if (!d.isValid()) throw ParsingException(QStringLiteral("not a date: ") + m.gregorian);
    m.date = QDateTime(d, QTime(0, 0));
    return m;
}

// ---- tables -------------------------------------------------------------------------------------

const Prayer* prayerByKey(const QString& key) {
    // The result points into the constant table, so it stays valid for the whole run and must not
    // be deleted.
    for (const Prayer& p : kPrayers)
        if (key == QLatin1String(p.key)) return &p;
    return nullptr;
}

// Compares the characters, because the id in the table and kSilentAdhanId are separate arrays
// whose addresses need not match.
bool Adhan::isSilent() const { return qstrcmp(id, kSilentAdhanId) == 0; }

QString Adhan::assetPath() const { return QStringLiteral("assets/adhans/adhan_") + idText() + QStringLiteral(".mp3"); }

// The first table entry decides, so reordering kAdhans changes both the default sound and what an
// unknown stored id turns into.
QString defaultAdhanId() { return kAdhans.front().idText(); }

// ---- PrayerNotificationSettings -----------------------------------------------------------------

namespace {

const QStringList& fivePrayers() {
    // Must match the kPrayers entries with isPrayer set; a key missing here is dropped when
    // settings are read.
    static const QStringList keys{"Fajr", "Dhuhr", "Asr", "Maghrib", "Isha"};
    return keys;
}

bool knownAdhan(const QString& id) {
    for (const Adhan& a : kAdhans)
        if (id == QLatin1String(a.id)) return true;
    return false;
}

}  // namespace

PrayerNotificationSettings PrayerNotificationSettings::fromJson(const QJsonObject& json) {
    PrayerNotificationSettings s;
    const QJsonValue reciter = json.value(QStringLiteral("reciterId"));
    // An id that is no longer in kAdhans falls back to the default instead of failing, and
    // "silent" counts as known.
    if (reciter.isString()) s.reciterId = knownAdhan(reciter.toString()) ? reciter.toString() : defaultAdhanId();
    else if (!reciter.isNull() && !reciter.isUndefined()) throw wrongType(QStringLiteral("reciterId"), reciter, "a text");
    const QJsonValue enabled = json.value(QStringLiteral("enabled"));
    if (enabled.isBool()) s.enabled = enabled.toBool();
    else if (!enabled.isNull() && !enabled.isUndefined()) throw wrongType(QStringLiteral("enabled"), enabled, "a boolean");
    const QJsonValue prayers = json.value(QStringLiteral("prayers"));
    // Removes the five default keys first, so an absent or null list gives no prayers, not all of
    // them.
    s.prayers.clear();
    if (prayers.isArray()) {
        for (const QJsonValue& v : prayers.toArray()) {
            const QString key = textForm(v);
            // Keeps the list a set in its stored order: ["Isha", "Sunrise", "Isha"] becomes
            // ["Isha"], since Sunrise is not among the five and the second Isha is a duplicate.
            if (fivePrayers().contains(key) && !s.prayers.contains(key)) s.prayers.append(key);
        }
    } else if (!prayers.isNull() && !prayers.isUndefined()) {
        throw wrongType(QStringLiteral("prayers"), prayers, "a list");
    }
    return s;
}

QJsonObject PrayerNotificationSettings::toJson() const {
    return {{"enabled", enabled}, {"reciterId", reciterId}, {"prayers", QJsonArray::fromStringList(prayers)}};
}

PrayerNotificationSettings PrayerNotificationSettings::copyWith(std::optional<bool> e, std::optional<QString> r,
                                                                std::optional<QStringList> p) const {
    PrayerNotificationSettings s = *this;
    // An empty optional keeps the current value, whereas an optional holding an empty list does
    // replace the prayers. The values are taken as given, without the checks of fromJson.
    if (e) s.enabled = *e;
    if (r) s.reciterId = *r;
    if (p) s.prayers = *p;
    return s;
}

QString PrayerNotificationSettings::toString() const {
    // Sorts a copy, so the same choices made in another order give the same text and the stored
    // order is untouched.
    QStringList sorted = prayers;
    sorted.sort();
    return (enabled ? QStringLiteral("true") : QStringLiteral("false")) + u'|' + reciterId + u'|' + sorted.join(u',');
}

}  // namespace app
