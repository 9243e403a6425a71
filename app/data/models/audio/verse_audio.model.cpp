/*
 * Converts a surah's audio record to and from JSON in three nested levels: the chapter reads its
 * verse timestamps, and each of those reads its word segments. The levels differ in strictness: a
 * malformed timestamp fails the whole chapter, while a segment that is not a filled array is
 * passed over. Writing uses the same keys and positions as reading, so a written record can be
 * read back.
 */
#include "app/data/models/audio/verse_audio.model.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

namespace app {

// Expects at least one element, which VerseTimestamp::fromJson makes sure of. [3, 1200, 1850] is
// word 3 from 1200 to 1850 ms, while [3] leaves the start at 0 and the end unknown.
AudioSegment AudioSegment::fromJson(const QJsonArray& json) {
    AudioSegment s;
    s.word = json::toInt(json.at(0), QStringLiteral("segment word"));
    if (json.size() >= 2) s.start = json::toDouble(json.at(1), QStringLiteral("segment start"));
    if (json.size() >= 3) s.end = json::toDouble(json.at(2), QStringLiteral("segment end"));
    return s;
}

QJsonArray AudioSegment::toJson() const {
    // The start is written even when it was not given, so [3] goes out as [3, 0]. Meaning depends
    // on position, so the end can only follow a start.
    QJsonArray out{double(word), start};
    if (end) out.append(*end);
    return out;
}

VerseTimestamp VerseTimestamp::fromJson(const QJsonObject& json) {
    VerseTimestamp t;
    t.verseKey = json::requireString(json, QStringLiteral("verse_key"));
    t.timestampFrom = json::requireDouble(json, QStringLiteral("timestamp_from"));
    t.timestampTo = json::requireDouble(json, QStringLiteral("timestamp_to"));
    const QJsonValue segments = json.value(QStringLiteral("segments"));
    // Missing segments give an empty list, which stands for a verse without word timing.
    if (segments.isArray()) {
        for (const QJsonValue& s : segments.toArray())
            if (s.isArray() && !s.toArray().isEmpty()) t.segments.append(AudioSegment::fromJson(s.toArray()));
    }
    return t;
}

QJsonObject VerseTimestamp::toJson() const {
    QJsonArray segs;
    for (const AudioSegment& s : segments) segs.append(s.toJson());
    return {{QStringLiteral("verse_key"), verseKey},
            {QStringLiteral("timestamp_from"), timestampFrom},
            {QStringLiteral("timestamp_to"), timestampTo},
            {QStringLiteral("segments"), segs}};
}

ChapterAudio ChapterAudio::fromJson(const QJsonObject& json) {
    const QJsonObject file = json::requireObject(json, QStringLiteral("audio_file"));
    ChapterAudio a;
    a.audioUrl = json::requireString(file, QStringLiteral("audio_url"));
    for (const QJsonValue& t : json::requireArray(file, QStringLiteral("timestamps"))) {
        // One bad element fails the chapter, so no verse drops out of the timing unnoticed.
        if (!t.isObject()) throw ParsingException(QStringLiteral("timestamp is not an object"));
        a.timestamps.append(VerseTimestamp::fromJson(t.toObject()));
    }
    return a;
}

QJsonObject ChapterAudio::toJson() const {
    QJsonArray ts;
    for (const VerseTimestamp& t : timestamps) ts.append(t.toJson());
    return {{QStringLiteral("audio_file"),
             QJsonObject{{QStringLiteral("audio_url"), audioUrl}, {QStringLiteral("timestamps"), ts}}}};
}

}  // namespace app
