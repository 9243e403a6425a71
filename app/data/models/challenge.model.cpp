/*
 * Turns the challenge service's JSON into typed records, and writes some of them back as JSON text
 * with a fixed key order. Each fromJson passes its fields through the challenge_json readers,
 * which answer a missing or unreadable value with a fallback, so an odd reply still yields a
 * record. Numbers go through intOf and dates through asDate, so both rules hold for all the
 * records. The writers build every member as finished JSON text and let jsonObjectText join them.
 * No state is kept between calls; the platform clock is read only for a missing queue time and for
 * the name change check.
 */
#include "app/data/models/challenge.model.h"

#include "app/data/models/json_records.h"
#include "platform/time/clock.h"

#include <QJsonArray>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace app {

namespace challenge_json {

namespace {

// Rounded half away from zero; none when the number is not finite or leaves 64 bits.
std::optional<qint64> rounded(double d) {
    // NaN and the infinities must go before the range test: NaN compares false with both bounds
    // and would slip through to the cast.
    if (!std::isfinite(d)) return std::nullopt;
    // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double r = std::round(d);
    // 2^63 itself does not fit; every double below it does.
    if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) return std::nullopt;
    // The cast is defined only because the range was tested first; converting a double outside 64
    // bits is undefined behaviour.
    return qint64(r);
}

// A number the decoder holds as a 64-bit integer, with every digit.
std::optional<qint64> exactInteger(const QJsonValue& value) {
    // The smallest 64-bit value doubles as the "not an integer" mark, so a real -2^63 also reads
    // as none here. intOf still gets it right, because rounded() accepts exactly -2^63.
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    const qint64 exact = value.toInteger(kNone);
    if (exact == kNone) return std::nullopt;
    return exact;
}

// The shared number rule behind asInt and asIntOrNull. Booleans, null, arrays, objects and absent
// values give none, which leaves the choice of fallback to the caller.
std::optional<qint64> intOf(const QJsonValue& value) {
    if (value.isDouble()) {
        // The exact reading comes first because a double holds whole numbers without gaps only up
        // to 2^53; 9007199254740993 would come back as 9007199254740992. Only fractions and huge
        // numbers go on to rounding.
        if (const std::optional<qint64> exact = exactInteger(value)) return exact;
        return rounded(value.toDouble());
    }
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole-number text is read as an integer first, to keep all its digits. Text such as
        // "12.5" fails here and goes through the double below, giving 13.
        const qint64 i = text.toLongLong(&ok);
        if (ok) return i;
        const double d = text.toDouble(&ok);
        if (ok) return rounded(d);
    }
    return std::nullopt;
}

// Whole numbers below 9.0e15 print without a fraction or exponent, so 3.0 becomes "3". The limit
// lies under 2^53, where each whole double is exact and the cast is in range. Others get the
// shortest digits that read back to the same double, such as "2.5".
QString numberText(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Pads with a zero to two places: 5 gives "05".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Writes the date and time fields as they stand, with no zone mark; callers convert to local time
// or UTC first. Each arg call fills the lowest markers still open, so the calls must stay in the
// order year, the five two-digit fields, milliseconds.
QString isoBody(const QDateTime& at) {
    const QDate d = at.date();
    const QTime t = at.time();
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(twoDigits(d.month()), twoDigits(d.day()), twoDigits(t.hour()), twoDigits(t.minute()), twoDigits(t.second()))
        .arg(t.msec(), 3, 10, QLatin1Char('0'));
}

}  // namespace

qint64 asInt(const QJsonValue& value, qint64 fallback) { return intOf(value).value_or(fallback); }

// For fields where "not given" must stay distinct from 0, such as a previous best.
std::optional<qint64> asIntOrNull(const QJsonValue& value) { return intOf(value); }

// Keeps the fraction, unlike asInt, and reads numeric text after trimming it. Everything else
// gives 0.0.
double asDouble(const QJsonValue& value) {
    if (value.isDouble()) return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok) return d;
    }
    return 0.0;
}

// The fallback serves only absent values, null, arrays and objects. Text always decides by itself,
// untrimmed and case-sensitive: "yes" or "TRUE" gives false even when the fallback is true.
bool asBool(const QJsonValue& value, bool fallback) {
    if (value.isBool()) return value.toBool();
    if (value.isDouble()) return value.toDouble() != 0.0;
    if (value.isString()) {
        const QString text = value.toString();
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
        return text == QLatin1String("1");
    }
    return fallback;
}

// An undefined value gives an empty string, while null goes to compactJsonText with arrays and
// objects. asString filters out null beforehand, so the two differ there.
QString plainText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: return numberText(value.toDouble());
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
    case QJsonValue::Object:
    case QJsonValue::Null: return compactJsonText(value);
    default: return {};
    }
}

// Absent and null both become an empty string. Integers are printed from their 64-bit form, since
// plainText goes through a double and would lose digits of large ids.
QString asString(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return {};
    if (value.isDouble())
        if (const std::optional<qint64> exact = exactInteger(value)) return QString::number(*exact);
    return plainText(value);
}

// Empty text counts as not given. Nothing is trimmed, so text of blanks alone is still a value.
std::optional<QString> asStringOrNull(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    QString text = asString(value);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Gives none for anything that is not a valid date, including a number with a fraction. Digits
// inside a string are not taken as milliseconds; strings are read as ISO text only.
std::optional<QDateTime> asDate(const QJsonValue& value) {
    if (value.isDouble()) {
        const std::optional<qint64> ms = exactInteger(value);
        if (!ms) return std::nullopt;
        QDateTime at = QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
        if (!at.isValid()) return std::nullopt;
        return at;
    }
    if (!value.isString()) return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Accepts a space between date and time: "2024-05-01 10:00:00" becomes "2024-05-01T10:00:00".
    // The size test keeps index 10 in range and leaves a bare ten-character date alone.
    if (text.size() > 10 && text[10] == QLatin1Char(' ')) text[10] = QLatin1Char('T');
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) return std::nullopt;
    // A zone designator (Z or an offset) makes it UTC; none leaves it local.
    if (at.timeSpec() != Qt::LocalTime) at = at.toUTC();
    return at;
}

// The same instant as asDate gives, expressed in local time; none stays none.
std::optional<QDateTime> asLocalDate(const QJsonValue& value) {
    std::optional<QDateTime> at = asDate(value);
    if (at) at = at->toLocalTime();
    return at;
}

// A value of another kind becomes an empty object, so reading its fields simply gives each one's
// fallback.
QJsonObject asMap(const QJsonValue& value) { return value.isObject() ? value.toObject() : QJsonObject(); }

QList<QJsonObject> asMapList(const QJsonValue& value) {
    return objectsOf<QJsonObject>(value, [](const QJsonObject& o) { return o; });
}

// Leaves out the zone, which makes asDate read the text back as local time. The trailing Z of
// utcIsoText makes it read as UTC instead.
QString localIsoText(const QDateTime& at) { return isoBody(at.toLocalTime()); }

QString utcIsoText(const QDateTime& at) { return isoBody(at.toUTC()) + QLatin1Char('Z'); }

}  // namespace challenge_json


namespace {

QString intText(qint64 n) { return QString::number(n); }
// Goes through a JSON value so that quotes, backslashes and control characters are escaped. The
// members handed to jsonObjectText are already JSON, so raw text must not be passed there.
QString stringText(const QString& s) { return compactJsonText(QJsonValue(s)); }
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// The figures of a round, in a queued round and in the server's reply alike.
template <typename Round>
void readRoundFigures(Round& r, const QJsonObject& json) {
    // Works for any record with these five members. A missing figure becomes 0.
    r.points = challenge_json::asInt(json.value("points"));
    r.durationMs = challenge_json::asInt(json.value("duration_ms"));
    r.rootsFound = challenge_json::asInt(json.value("roots_found"));
    r.rootsTotal = challenge_json::asInt(json.value("roots_total"));
    r.moves = challenge_json::asInt(json.value("moves"));
}

}  // namespace

ChallengeDto ChallengeDto::fromJson(const QJsonObject& json) {
    ChallengeDto c;
    c.id = challenge_json::asInt(json.value("id"));
    c.key = challenge_json::asString(json.value("key"));
    c.name = challenge_json::asString(json.value("name"));
    c.description = challenge_json::asString(json.value("description"));
    c.icon = challenge_json::asString(json.value("icon"));
    c.sortOrder = challenge_json::asInt(json.value("sort_order"));
    // An entry without the flag counts as active.
    c.active = challenge_json::asBool(json.value("active"), true);
    return c;
}

// Built as text because QJsonObject sorts its keys and would lose this order.
QString ChallengeDto::toJsonText() const {
    return jsonObjectText({{"id", intText(id)},
                           {"key", stringText(key)},
                           {"name", stringText(name)},
                           {"description", stringText(description)},
                           {"icon", stringText(icon)},
                           {"sort_order", intText(sortOrder)},
                           {"active", boolText(active)}});
}

QString CreateChallengeRound::toJsonText() const {
    return jsonObjectText({{"challenge_id", intText(challengeId)},
                           {"points", intText(points)},
                           {"duration_ms", intText(durationMs)},
                           {"roots_found", intText(rootsFound)},
                           {"roots_total", intText(rootsTotal)},
                           {"moves", intText(moves)}});
}

PendingChallengeRound PendingChallengeRound::fromJson(const QJsonObject& json) {
    PendingChallengeRound r;
    r.gameId = challenge_json::asString(json.value("game_id"));
    readRoundFigures(r, json);
    const std::optional<QDateTime> at = challenge_json::asDate(json.value("queued_at"));
    // A round without a readable queue time is stamped with the current time. Both branches end in
    // local time, the form localIsoText writes.
    r.queuedAt = at ? at->toLocalTime() : platform::Clock::current().now().toLocalTime();
    // Stays empty when no user was recorded, rather than becoming user 0.
    r.userId = challenge_json::asIntOrNull(json.value("user_id"));
    return r;
}

QString PendingChallengeRound::toJsonText() const {
    JsonTextMembers members{{"game_id", stringText(gameId)},
                            {"points", intText(points)},
                            {"duration_ms", intText(durationMs)},
                            {"roots_found", intText(rootsFound)},
                            {"roots_total", intText(rootsTotal)},
                            {"moves", intText(moves)},
                            {"queued_at", stringText(challenge_json::localIsoText(queuedAt))}};
    // Leaving the key out lets fromJson read an absent user again.
    if (userId) members.append({"user_id", intText(*userId)});
    return jsonObjectText(members);
}

CreateChallengeRound PendingChallengeRound::toRequest(qint64 challengeId) const {
    // Filled by position, and all six fields are qint64: swapping two here, or reordering
    // CreateChallengeRound, would still compile and send wrong figures.
    return {challengeId, points, durationMs, rootsFound, rootsTotal, moves};
}

SaveChallengeRoundResult SaveChallengeRoundResult::fromJson(const QJsonObject& json) {
    SaveChallengeRoundResult r;
    r.id = challenge_json::asInt(json.value("id"));
    r.userId = challenge_json::asInt(json.value("user_id"));
    r.challengeId = challenge_json::asInt(json.value("challenge_id"));
    r.challengeKey = challenge_json::asString(json.value("challenge_key"));
    readRoundFigures(r, json);
    r.accuracy = challenge_json::asDouble(json.value("accuracy"));
    r.playedAt = challenge_json::asDate(json.value("played_at"));
    r.isPersonalBest = challenge_json::asBool(json.value("is_personal_best"));
    // None means no earlier best was given, which differs from a best of 0.
    r.previousBestPoints = challenge_json::asIntOrNull(json.value("previous_best_points"));
    return r;
}

// Leaves points and rounds untouched, because the two boards look for them under different keys;
// each fromJson must set them itself.
void BoardPlayerRow::readPlayer(const QJsonObject& json) {
    rank = challenge_json::asInt(json.value("rank"));
    userId = challenge_json::asInt(json.value("user_id"));
    displayName = challenge_json::asString(json.value("display_name"));
    country = challenge_json::asStringOrNull(json.value("country"));
}

LeaderboardEntry LeaderboardEntry::fromJson(const QJsonObject& json) {
    LeaderboardEntry e;
    e.readPlayer(json);
    e.points = challenge_json::asInt(json.value("points"));
    e.rounds = challenge_json::asInt(json.value("rounds"));
    e.durationMs = challenge_json::asInt(json.value("duration_ms"));
    e.rootsFound = challenge_json::asInt(json.value("roots_found"));
    e.rootsTotal = challenge_json::asInt(json.value("roots_total"));
    e.accuracy = challenge_json::asDouble(json.value("accuracy"));
    return e;
}

namespace {

// The first key unless it is absent or null.
QJsonValue eitherKey(const QJsonObject& json, const char* first, const char* second) {
    // Only absence or null leads to the second key. A 0 under the first key stands: "total_points"
    // 0 beside "points" 5 gives 0.
    const QJsonValue v = json.value(QLatin1String(first));
    if (!v.isUndefined() && !v.isNull()) return v;
    return json.value(QLatin1String(second));
}

}  // namespace

OverallLeaderboardEntry OverallLeaderboardEntry::fromJson(const QJsonObject& json) {
    OverallLeaderboardEntry e;
    e.readPlayer(json);
    e.points = challenge_json::asInt(eitherKey(json, "total_points", "points"));
    e.rounds = challenge_json::asInt(eitherKey(json, "total_rounds", "rounds"));
    e.rootsFound = challenge_json::asInt(eitherKey(json, "total_roots_found", "roots_found"));
    return e;
}

PageMeta PageMeta::fromJson(const std::optional<QJsonObject>& json, qint64 rows) {
    PageMeta m;
    // An empty page falls back to a limit of 10 instead of 0.
    const qint64 limitFallback = rows == 0 ? 10 : rows;
    // Without meta the rows at hand are taken as the whole result: 7 rows give limit 7, total 7
    // and one page.
    if (!json) {
        m.limit = limitFallback;
        m.total = rows;
        m.totalPages = 1;
        return m;
    }
    m.limit = challenge_json::asInt(json->value("limit"), limitFallback);
    m.total = challenge_json::asInt(json->value("total"), rows);
    m.challengeId = challenge_json::asIntOrNull(json->value("challenge_id"));
    qint64 pagesFallback = 1;
    // Division rounded up: total 25 with limit 10 gives (25 + 9) / 10 = 3 pages. The test on the
    // limit prevents a division by zero, and the minimum of 1 covers a total of 0.
    if (m.limit > 0) pagesFallback = std::max<qint64>(1, (m.total + m.limit - 1) / m.limit);
    // The one camelCase key of the wire.
    m.totalPages = std::max<qint64>(1, challenge_json::asInt(json->value("totalPages"), pagesFallback));
    return m;
}

template <typename Row>
PagedResult<Row> PagedResult<Row>::fromJson(const QJsonValue& json, const std::function<Row(const QJsonObject&)>& reader) {
    PagedResult<Row> page;
    // A bare array carries neither "me" nor meta, so the page figures come from the row count.
    if (json.isArray()) {
        for (const QJsonObject& row : challenge_json::asMapList(json)) page.items.append(reader(row));
        page.meta = PageMeta::fromJson(std::nullopt, page.items.size());
        return page;
    }
    // Any other kind of value ends up as an empty object, giving an empty page with limit 10,
    // total 0 and one page.
    const QJsonObject object = challenge_json::asMap(json);
    for (const QJsonObject& row : challenge_json::asMapList(object.value("data"))) page.items.append(reader(row));
    const QJsonValue me = object.value("me");
    // Set only when "me" is an object, so an absent or null one does not turn into a row of zeros.
    if (me.isObject()) page.me = reader(me.toObject());
    const QJsonValue meta = object.value("meta");
    page.meta = PageMeta::fromJson(meta.isObject() ? std::optional<QJsonObject>(meta.toObject()) : std::nullopt,
                                   page.items.size());
    return page;
}

// The body of fromJson is in this source file, so other files can link only against the row types
// instantiated here. A new row type needs its own line.
template struct PagedResult<LeaderboardEntry>;
template struct PagedResult<OverallLeaderboardEntry>;

UserChallengeTotals UserChallengeTotals::fromJson(const QJsonObject& json) {
    UserChallengeTotals t;
    t.totalRounds = challenge_json::asInt(json.value("total_rounds"));
    t.totalPoints = challenge_json::asInt(json.value("total_points"));
    t.totalRootsFound = challenge_json::asInt(json.value("total_roots_found"));
    t.totalRootsTotal = challenge_json::asInt(json.value("total_roots_total"));
    t.accuracy = challenge_json::asDouble(json.value("accuracy"));
    t.totalMoves = challenge_json::asInt(json.value("total_moves"));
    t.totalDurationMs = challenge_json::asInt(json.value("total_duration_ms"));
    t.gamesPlayed = challenge_json::asInt(json.value("games_played"));
    t.bestPoints = challenge_json::asInt(json.value("best_points"));
    t.lastPlayedAt = challenge_json::asDate(json.value("last_played_at"));
    return t;
}

UserChallengeGameStat UserChallengeGameStat::fromJson(const QJsonObject& json) {
    UserChallengeGameStat g;
    g.key = challenge_json::asString(json.value("key"));
    g.name = challenge_json::asString(json.value("name"));
    g.rounds = challenge_json::asInt(json.value("rounds"));
    g.bestPoints = challenge_json::asInt(json.value("best_points"));
    g.totalPoints = challenge_json::asInt(json.value("total_points"));
    g.bestDurationMs = challenge_json::asIntOrNull(json.value("best_duration_ms"));
    g.accuracy = challenge_json::asDouble(json.value("accuracy"));
    g.lastPlayedAt = challenge_json::asDate(json.value("last_played_at"));
    return g;
}

UserChallengeStats UserChallengeStats::fromJson(const QJsonObject& json) {
    UserChallengeStats s;
    // Missing totals are read from an empty object and come out as zeros.
    s.totals = UserChallengeTotals::fromJson(challenge_json::asMap(json.value("totals")));
    for (const QJsonObject& game : challenge_json::asMapList(json.value("games"))) s.games.append(UserChallengeGameStat::fromJson(game));
    return s;
}

// Exact, case-sensitive match; the first entry wins if a key occurs twice. The result is a copy,
// so changing it leaves the list as it was.
std::optional<UserChallengeGameStat> UserChallengeStats::forKey(const QString& key) const {
    for (const UserChallengeGameStat& g : games)
        if (g.key == key) return g;
    return std::nullopt;
}

GamePlayerName GamePlayerName::fromJson(const QJsonObject& json) {
    GamePlayerName n;
    n.name = challenge_json::asString(json.value("name"));
    n.canChange = challenge_json::asBool(json.value("can_change"), false);
    // Both dates are held in local time, while toJsonText writes them in UTC; the instant stays
    // the same through a write and a read.
    n.nameChangedAt = challenge_json::asLocalDate(json.value("name_changed_at"));
    n.nextChangeAt = challenge_json::asLocalDate(json.value("next_change_at"));
    return n;
}

QString GamePlayerName::toJsonText() const {
    auto dateText = [](const std::optional<QDateTime>& at) {
        // An absent date is written as an unquoted null, which asLocalDate reads back as none.
        return at ? stringText(challenge_json::utcIsoText(*at)) : QStringLiteral("null");
    };
    return jsonObjectText({{"name", stringText(name)},
                           {"can_change", boolText(canChange)},
                           {"name_changed_at", dateText(nameChangedAt)},
                           {"next_change_at", dateText(nextChangeAt)}});
}

// The stored flag wins when true. Otherwise the change is allowed from the exact moment of
// nextChangeAt onwards, and refused when no date is known. QDateTime compares instants, so the
// local form of the date does not matter.
bool GamePlayerName::canChangeNow() const {
    if (canChange) return true;
    if (!nextChangeAt) return false;
    return *nextChangeAt <= platform::Clock::current().now();
}

}  // namespace app
