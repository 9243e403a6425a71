/*
 * Translates a reciter between its source and id and the text form that joins them with a colon.
 * Both directions rest on one mapping from source to wire name, so they cannot disagree.
 */
#include "app/data/models/audio/reciter_ref.model.h"

#include "app/data/models/audio/mp3quran_reciters.model.h"

namespace app {

QString reciterSourceWire(ReciterSource source) {
    switch (source) {
    case ReciterSource::qf: return QStringLiteral("qf");
    case ReciterSource::everyayah: return QStringLiteral("everyayah");
    case ReciterSource::mp3quran: return QStringLiteral("mp3quran");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("qf");
}

std::optional<ReciterSource> reciterSourceFromWire(const QString& wire) {
    // Tries each source's wire name in turn. A new source must be added to this list as well, or
    // decode will reject its texts.
    for (auto s : {ReciterSource::qf, ReciterSource::everyayah, ReciterSource::mp3quran})
        if (reciterSourceWire(s) == wire) return s;
    return std::nullopt;
}

std::optional<ReciterRef> ReciterRef::decode(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Only the first colon separates, so a later one stays in the id: "everyayah:a:b" gives the id
    // "a:b".
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok) return std::nullopt;
        // The id is written anew from the number, so "007" and "7" give equal references.
        return qf(n);
    }
    const auto source = reciterSourceFromWire(t.left(colon));
    const QString id = t.mid(colon + 1);
    // Rejects ":7" and "qf:". The id's form is not checked, so "qf:abc" decodes and only qfId then
    // gives none.
    if (!source || id.isEmpty()) return std::nullopt;
    return ReciterRef{*source, id};
}

ReciterRef ReciterRef::mp3quran() {
    return {ReciterSource::mp3quran, QString::number(mp3QuranReciters().first().id)};
}

std::optional<qint64> ReciterRef::qfId() const {
    if (source != ReciterSource::qf) return std::nullopt;
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace app
