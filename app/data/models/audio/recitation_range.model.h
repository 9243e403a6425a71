#pragma once
// A range of verses to play with its repeats (built by the player options sheet), and the word
// under the play position.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

struct RangeSpec {
    QString fromVerseKey;
    QString toVerseKey;           // not before fromVerseKey
    std::optional<int> rangeRepeat;  // plays of the whole range; none: without end
    int perAyahRepeat = 1;

    // Throws ParsingException on a wrong type; a null "per_ayah_repeat" gives 1.
    static RangeSpec fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // "RangeSpec(2:1 → 2:5, range×3, ayah×2)"
    QString toString() const;
    bool operator==(const RangeSpec&) const = default;
};

struct PlayingWord {
    QString verseKey;
    qint64 wordPosition = 0;  // as the segment gives it
    QString wordKey;          // with the corrected word number
    QString toString() const { return QStringLiteral("PlayingWord(") + wordKey + u')'; }
    bool operator==(const PlayingWord&) const = default;
};

}  // namespace app
