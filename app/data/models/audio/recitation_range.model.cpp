/*
 * Converts a verse range with its repeat counts to and from JSON and to a short readable text,
 * keeping "no limit" distinct from every number.
 */
#include "app/data/models/audio/recitation_range.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/helpers/json_values.h"

namespace app {

RangeSpec RangeSpec::fromJson(const QJsonObject& json) {
    RangeSpec r;
    r.fromVerseKey = json::requireString(json, QStringLiteral("from_verse_key"));
    r.toVerseKey = json::requireString(json, QStringLiteral("to_verse_key"));
    // An absent count leaves the field empty, which means endless repetition, so no number may be
    // put in as a default here.
    if (const auto n = json::optionalInt(json, QStringLiteral("range_repeat"))) r.rangeRepeat = int(*n);
    r.perAyahRepeat = int(json::optionalInt(json, QStringLiteral("per_ayah_repeat")).value_or(1));
    return r;
}

// Writes the same four keys that fromJson reads, so a key renamed in one must be renamed in the
// other.
QJsonObject RangeSpec::toJson() const {
    return {{QStringLiteral("from_verse_key"), fromVerseKey},
            {QStringLiteral("to_verse_key"), toVerseKey},
            {QStringLiteral("range_repeat"), orNull(rangeRepeat)},
            {QStringLiteral("per_ayah_repeat"), perAyahRepeat}};
}

QString RangeSpec::toString() const {
    // An endless range prints the infinity sign, as in "RangeSpec(2:1 → 2:5, range×∞, ayah×1)".
    return QStringLiteral("RangeSpec(") + fromVerseKey + QString::fromUtf8(" → ") + toVerseKey +
           QString::fromUtf8(", range×") + (rangeRepeat ? QString::number(*rangeRepeat) : QString::fromUtf8("∞")) +
           QString::fromUtf8(", ayah×") + QString::number(perAyahRepeat) + u')';
}

}  // namespace app
