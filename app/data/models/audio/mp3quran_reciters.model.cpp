/*
 * Builds the address of a whole surah's file from a reciter's base address, and finds the reciter
 * in a one-row table by its id.
 */
#include "app/data/models/audio/mp3quran_reciters.model.h"

#include <tavrel/build_settings.h>

namespace app {

QUrl Mp3QuranReciter::surahUrl(int surah) const {
    // The file name is appended directly, so surah 7 adds "007.mp3" right after the slash that
    // ends baseUrl.
    return QUrl(baseUrl + QStringLiteral("%1.mp3").arg(surah, 3, 10, QLatin1Char('0')));
}

const QList<Mp3QuranReciter>& mp3QuranReciters() {
    // The id matches the keys the build writes into the bundled timings.
    static const QList<Mp3QuranReciter> rows{
        {123, QString::fromUtf8("مشاري العفاسي"),
         QStringLiteral("https://") + QString::fromLatin1(tavrel::build::kRecitationSurahHost) + QStringLiteral("/afs/")},
    };
    return rows;
}

// The comparison is between texts, so "0123" does not find id 123.
std::optional<Mp3QuranReciter> mp3QuranReciterFor(const QString& id) {
    for (const Mp3QuranReciter& r : mp3QuranReciters())
        if (QString::number(r.id) == id) return r;
    return std::nullopt;
}

}  // namespace app
