#pragma once
// A reciter: a recitation source and an id within it, with its wire form ("qf:7") and the
// folder form used for downloaded audio ("everyayah_Alafasy_64kbps").

#include <QString>

#include <optional>

namespace app {

enum class ReciterSource { qf, everyayah, mp3quran };

QString reciterSourceWire(ReciterSource source);
std::optional<ReciterSource> reciterSourceFromWire(const QString& wire);

struct ReciterRef {
    ReciterSource source = ReciterSource::qf;
    QString id;

    QString encode() const { return reciterSourceWire(source) + QLatin1Char(':') + id; }
    // The wire form, or a bare integer (a "qf" reciter); none otherwise.
    static std::optional<ReciterRef> decode(const std::optional<QString>& text);
    static ReciterRef qf(qint64 id) { return {ReciterSource::qf, QString::number(id)}; }
    bool operator==(const ReciterRef&) const = default;
};

}  // namespace app
