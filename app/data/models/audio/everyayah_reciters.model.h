#pragma once
// The built-in per-verse reciters: their folders on the per-ayah recitation file host, with the
// Arabic display names, and the address of one verse's file.

#include "app/data/models/audio/reciter_ref.model.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace app {

struct EveryayahReciter {
    QString id;  // folder name on the per-ayah host
    QString name;
    ReciterRef ref() const { return {ReciterSource::everyayah, id}; }
};

// The 41 rows, in their fixed order; the first is the default reciter of verse sharing.
const QList<EveryayahReciter>& everyayahReciters();
// The row with exactly that folder name, or none.
std::optional<EveryayahReciter> everyayahReciterFor(const QString& folder);
// "https://<host>/data/<folder>/<sss><vvv>.mp3"; the folder is one encoded path segment.
QUrl everyayahAyahUrl(const QString& folder, int surah, int verse);

}  // namespace app
