#pragma once
// A reciter: a recitation source and an id within it, with its wire form ("qf:7"), read back
// from the wire form or a bare service id. The folder form of downloaded audio
// ("everyayah_Alafasy_64kbps") is the offline audio reader's.

#include <QHash>
#include <QString>

#include <optional>

namespace app {

enum class ReciterSource { qf, everyayah, mp3quran };

QString reciterSourceWire(ReciterSource source);
// The source whose wire name is exactly the text (case-sensitive), or none.
std::optional<ReciterSource> reciterSourceFromWire(const QString& wire);

struct ReciterRef {
    ReciterSource source = ReciterSource::qf;
    QString id;

    QString encode() const { return reciterSourceWire(source) + QLatin1Char(':') + id; }
    QString toString() const { return encode(); }
    // The wire form, or a bare integer (a "qf" reciter); none otherwise.
    static std::optional<ReciterRef> decode(const std::optional<QString>& text);
    static ReciterRef qf(qint64 id) { return {ReciterSource::qf, QString::number(id)}; }
    // The one whole-surah reciter.
    static ReciterRef mp3quran();
    // The service id of a "qf" reciter; none for other sources or an id that is not a number.
    std::optional<qint64> qfId() const;
    bool operator==(const ReciterRef&) const = default;
};

inline size_t qHash(const ReciterRef& ref, size_t seed = 0) {
    return qHashMulti(seed, int(ref.source), ref.id);
}

}  // namespace app
