/*
 * Turns the service's JSON about learned roots into value records and answers small questions
 * about them: where a level stands on the ladder, how far a suggested group has come, how a fresh
 * page of history joins the held one. The readers start from an empty record and fill it field by
 * field, so an absent value leaves its default. Bad input is met in two ways: a level of the wrong
 * type turns absent, while a malformed list of unlearned roots or a malformed percentage throws.
 * Nothing is remembered between calls that could change a result.
 */
#include "app/data/models/learning_progress.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// QJsonObject::value gives undefined for a missing key, so this test treats a missing key and an
// explicit null alike.
bool present(const QJsonValue& v) { return !v.isUndefined() && !v.isNull(); }

// Only a JSON number counts: a level sent as the text "2" is not converted and reads as absent.
LearningLevel numberOrAbsent(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    return std::nullopt;
}

std::optional<qint64> truncatedOrAbsent(const QJsonValue& v, const QString& key) {
    if (v.isDouble()) return json::boundedInt(v.toDouble(), key);
    return std::nullopt;
}

// An integer read leniently: an integer as it is, any other value through its text.
std::optional<qint64> lenientInt(const QJsonValue& v) {
    if (!present(v)) return std::nullopt;
    if (json::isInteger(v)) return qint64(v.toDouble());
    // The 17 digits keep a fraction visible, so 2.5 becomes "2.5", which toLongLong refuses, and
    // the result is none instead of a rounded 2. The text " 12 " is trimmed and gives 12; a
    // boolean, list or object also ends as none.
    QString text = v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble(), 'g', 17) : v.toVariant().toString();
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Null, lists and objects give an empty text, which callers take as blank or not a number.
QString textForm(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A whole number is printed through qint64 so that it shows no exponent. The bound is
        // tested before the cast, since converting an out-of-range double to an integer is
        // undefined.
        return d == std::trunc(d) && json::withinIntegerBound(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
    }
    return QString();
}

}  // namespace

double effectiveLadderLevel(LearningLevel level) {
    if (!level) return 0;
    if (*level == kFamiliarLevel) return 4;
    return *level;
}

// Buckets the effective level, not the raw one: 0.5 becomes 4 and lands in bucket 3, while 1.5 and
// an absent level land in 0.
int ladderBucket(LearningLevel level) {
    const double v = effectiveLadderLevel(level);
    if (v < 2) return 0;
    if (v < 3) return 1;
    if (v < 4) return 2;
    return 3;
}

bool isLearnedProgressLevel(LearningLevel level) {
    if (!level) return false;
    // The second test is needed because 0.5 lies below the threshold of 2. Comparing for equality
    // works, as a double holds 0.5 exactly.
    return *level >= 2 || *level == kFamiliarLevel;
}

double openedRootProgressLevel(LearningLevel currentLevel) {
    // This must come before the test against 1, or the learned level 0.5 would be overwritten with
    // 1.0. With this order 0.5 stays 0.5, 0 becomes 1.0 and 1.5 stays 1.5.
    if (isLearnedProgressLevel(currentLevel)) return *currentLevel;
    if (!currentLevel || *currentLevel < 1) return 1.0;
    return *currentLevel;
}

std::optional<QDateTime> parseProgressUtcDateTime(const QJsonValue& value) {
    if (!present(value)) return std::nullopt;
    QString text = textForm(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Anchored to the end and requiring the colon, so the hyphens in a date such as
    // 2024-05-01T10:00:00 are not taken for an offset. That text gets a "Z", while one ending in
    // +03:00 is left alone.
    static const QRegularExpression offset(QStringLiteral("[+-]\\d{2}:\\d{2}$"));
    if (!text.endsWith(QLatin1Char('Z')) && !offset.match(text).hasMatch()) text += QLatin1Char('Z');
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    // The instant stays the same; only its representation moves to the local zone, so the "Z" has
    // to be in place before parsing.
    return parsed.toLocalTime();
}

ProgressSuggestedGroup ProgressSuggestedGroup::fromJson(const QJsonObject& json) {
    ProgressSuggestedGroup group;
    group.name = json::optionalString(json, QStringLiteral("name")).value_or(QString()).trimmed();
    const QJsonValue roots = json.value(QStringLiteral("unlearned_roots"));
    if (present(roots)) {
        // A missing or null list means no roots, but any other type is an error, so a malformed
        // group is not mistaken for an empty one.
        if (!roots.isArray()) throw ParsingException(QStringLiteral("unlearned_roots: expected list, got ") + json::typeName(roots));
        for (const QJsonValue& r : roots.toArray()) {
            // Null and blank elements are skipped. Duplicates are kept and later count once each
            // in suggestionProgressCounts.
            const QString text = present(r) ? json::toString(r, QStringLiteral("unlearned_roots")).trimmed() : QString();
            if (!text.isEmpty()) group.unlearnedRoots.append(text);
        }
    }
    return group;
}

LearningSuggestions LearningSuggestions::fromJson(const QJsonObject& json) {
    LearningSuggestions out;
    const QJsonValue s = json.value(QStringLiteral("suggestions"));
    // Suggestions are optional: without an object here the result is empty and nothing is thrown.
    if (!s.isObject()) return out;
    const QJsonObject inner = s.toObject();
    const QJsonValue next = inner.value(QStringLiteral("nextRoots"));
    if (next.isArray()) {
        for (const QJsonValue& e : next.toArray()) {
            // An element may be an object holding "root" or the root itself. An object without
            // that key yields undefined and is skipped by the next test.
            const QJsonValue r = e.isObject() ? e.toObject().value(QStringLiteral("root")) : e;
            if (!present(r)) continue;
            out.nextRoots.append(json::toString(r, QStringLiteral("nextRoots")));
        }
    }
    out.nextGroups = objectsOf<ProgressSuggestedGroup>(inner.value(QStringLiteral("nextGroup")), &ProgressSuggestedGroup::fromJson);
    return out;
}

ProgressLevel ProgressLevel::fromJson(const QJsonObject& json) {
    const QJsonValue nested = json.value(QStringLiteral("progress"));
    // An object under "progress" wins over the flat form; if that member is missing or of another
    // type, the fields are read from the outer object.
    const QJsonObject entry = nested.isObject() ? nested.toObject() : json;
    ProgressLevel p;
    p.id = json::optionalInt(entry, QStringLiteral("id"));
    p.level = numberOrAbsent(entry.value(QStringLiteral("level")));
    const QJsonValue root = entry.value(QStringLiteral("root"));
    // The root comes either as a nested record with its own "root" text or directly as the text.
    if (root.isObject()) p.root = json::optionalString(root.toObject(), QStringLiteral("root"));
    else p.root = json::optionalString(entry, QStringLiteral("root"));
    p.updatedAt = parseProgressUtcDateTime(entry.value(QStringLiteral("updated_at")));
    // Reads from the outer object, not from entry, because the suggestions stand beside "progress"
    // rather than inside it.
    const LearningSuggestions suggestions = LearningSuggestions::fromJson(json);
    p.progressNextRoots = suggestions.nextRoots;
    p.progressNextGroups = suggestions.nextGroups;
    return p;
}

ProgressHistoryItem ProgressHistoryItem::fromJson(const QJsonObject& json) {
    ProgressHistoryItem item;
    item.id = truncatedOrAbsent(json.value(QStringLiteral("id")), QStringLiteral("id"));
    item.level = numberOrAbsent(json.value(QStringLiteral("level")));
    const QJsonValue root = json.value(QStringLiteral("root"));
    // Unlike ProgressLevel, only the nested form is read here; a root given as plain text leaves
    // the field absent.
    if (root.isObject()) item.root = json::optionalString(root.toObject(), QStringLiteral("root"));
    item.learnedAt = parseProgressUtcDateTime(json.value(QStringLiteral("learned_at")));
    (void)json::optionalString(json, QStringLiteral("source"));  // checked, not kept
    return item;
}

ProgressStatsModel ProgressStatsModel::fromJson(const QJsonObject& json) {
    ProgressStatsModel s;
    const QJsonValue pct = json.value(QStringLiteral("percentage_total"));
    // A missing or non-numeric percentage keeps the default of 0, so absent statistics look the
    // same as a true zero.
    if (pct.isDouble()) s.percentage = pct.toDouble();
    s.occurrencesCount = truncatedOrAbsent(json.value(QStringLiteral("occurrences_count_total")),
                                           QStringLiteral("occurrences_count_total")).value_or(0);
    return s;
}

RootsHeatmapSectionModel RootsHeatmapSectionModel::request(std::optional<qint64> equal, std::optional<qint64> greaterThan,
                                                           std::optional<qint64> smallerThan, std::optional<bool> isRange) {
    RootsHeatmapSectionModel m;
    m.equal = equal;
    m.greaterThan = greaterThan;
    m.smallerThan = smallerThan;
    m.isRange = isRange;
    return m;
}

RootsHeatmapSectionModel RootsHeatmapSectionModel::fromJson(const QJsonObject& json) {
    RootsHeatmapSectionModel m;
    m.equal = lenientInt(json.value(QStringLiteral("equal")));
    m.greaterThan = lenientInt(json.value(QStringLiteral("greater_than")));
    m.smallerThan = lenientInt(json.value(QStringLiteral("smaller_than")));
    m.isRange = json::optionalBool(json, QStringLiteral("is_range"));
    m.rootsCount = lenientInt(json.value(QStringLiteral("roots_count")));
    m.occurrencesSum = lenientInt(json.value(QStringLiteral("occurrences_sum")));
    // The percentages are validated but not stored. Unlike the counts above, which fall back to
    // none, a value that cannot be read as a number rejects the section: "12.5" passes, while true
    // or a list throws.
    for (const char* key : {"roots_percentage", "occurrences_percentage"}) {
        const QJsonValue v = json.value(QLatin1String(key));
        if (!present(v) || v.isDouble()) continue;
        bool ok = false;
        textForm(v).trimmed().toDouble(&ok);
        if (!ok) throw ParsingException(QLatin1String(key) + QStringLiteral(": not a number"));
    }
    return m;
}

// Unset bounds are left out rather than sent as null, and the two counts are not part of a
// request. An ordered list is used because QJsonObject would sort the keys.
OrderedJsonMembers RootsHeatmapSectionModel::toRequestJson() const {
    OrderedJsonMembers out;
    if (equal) out.append({QStringLiteral("equal"), double(*equal)});
    if (greaterThan) out.append({QStringLiteral("greater_than"), double(*greaterThan)});
    if (smallerThan) out.append({QStringLiteral("smaller_than"), double(*smallerThan)});
    if (isRange) out.append({QStringLiteral("is_range"), *isRange});
    return out;
}

// Matches by trimmed root text alone; the level of a progress entry is not looked at. With the
// group roots "a", " b" and "" and two entries for "b", the blank is ignored, the entries collapse
// in the set and the result is (1, 2).
std::pair<int, int> suggestionProgressCounts(const ProgressSuggestedGroup& group,
                                             const std::optional<QList<ProgressLevel>>& progress) {
    QSet<QString> known;
    if (progress) {
        for (const ProgressLevel& p : *progress) {
            const QString r = p.root.value_or(QString()).trimmed();
            if (!r.isEmpty()) known.insert(r);
        }
    }
    int learned = 0, total = 0;
    for (const QString& root : group.unlearnedRoots) {
        const QString r = root.trimmed();
        if (r.isEmpty()) continue;
        ++total;
        if (known.contains(r)) ++learned;
    }
    return {learned, total};
}

double suggestionProgressRatio(const ProgressSuggestedGroup& group, const std::optional<QList<ProgressLevel>>& progress) {
    const auto [learned, total] = suggestionProgressCounts(group, progress);
    // Guards the division and makes a group with nothing left to learn count as complete.
    if (total < 1) return 1.0;
    return std::clamp(double(learned) / total, 0.0, 1.0);
}

// For an id in both lists the recent item wins, so updated data replaces the held copy. Recent ids
// 5, 4 merged with held ids 4, 3 give 5, 4, 3. Items are not sorted by date; each list keeps its
// own order.
QList<ProgressHistoryItem> mergeRecentHistory(const QList<ProgressHistoryItem>& held,
                                              const QList<ProgressHistoryItem>& recent) {
    QList<ProgressHistoryItem> out;
    QSet<qint64> ids;
    for (const ProgressHistoryItem& item : recent) {
        // Without an id an item could not be recognised at the next merge and would pile up, so it
        // is dropped here; held items lacking an id are kept.
        if (!item.id) continue;
        out.append(item);
        ids.insert(*item.id);
    }
    for (const ProgressHistoryItem& item : held)
        if (!item.id || !ids.contains(*item.id)) out.append(item);
    return out;
}

}  // namespace app
