#pragma once
// The built-in whole-surah reciter: its folder on the surah recitation file host and the address
// of one surah's file. Its id is also the first part of the keys of the bundled timings.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace app {

struct Mp3QuranReciter {
    int id = 0;
    QString name;
    QString baseUrl;  // https, ending with "/"
    // baseUrl + the surah as three digits + ".mp3"
    QUrl surahUrl(int surah) const;
};

// Exactly one row.
const QList<Mp3QuranReciter>& mp3QuranReciters();
// The row whose id in decimal is exactly the text, or none.
std::optional<Mp3QuranReciter> mp3QuranReciterFor(const QString& id);

}  // namespace app
