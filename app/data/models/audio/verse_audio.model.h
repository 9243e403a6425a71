#pragma once
// One surah's recitation audio and its timing: the file's address, every verse's span and, for
// the recitation service's reciters, every word's span. Times are milliseconds from the start of
// the surah file. The JSON form is the service's, also used by the persisted cache.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace app {

// A request that cannot be served in the player's present state or with the data at hand
// ("no reciter available", "no bundled timings for ...").
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct AudioSegment {
    qint64 word = 0;  // the word's position in the verse, as the service numbers it
    double start = 0;
    std::optional<double> end;

    // [word, start?, end?]
    static AudioSegment fromJson(const QJsonArray& json);
    QJsonArray toJson() const;
    bool operator==(const AudioSegment&) const = default;
};

struct VerseTimestamp {
    QString verseKey;
    double timestampFrom = 0;
    double timestampTo = 0;
    QList<AudioSegment> segments;

    static VerseTimestamp fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const VerseTimestamp&) const = default;
};

struct ChapterAudio {
    QString audioUrl;
    QList<VerseTimestamp> timestamps;

    // {"audio_file": {"audio_url": ..., "timestamps": [...]}}
    static ChapterAudio fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const ChapterAudio&) const = default;
};

}  // namespace app
