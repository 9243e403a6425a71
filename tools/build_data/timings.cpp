// Turns a whole-surah reciter's verse timings into the shipped timings asset.

#include "tools/build_data/builders.h"
#include "tools/build_data/quran_sources.h"
#include "tools/build_data/sqlite_db.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tools {

// Writes the bytes to a sibling ".tmp" file first, so a failed open or short write throws with the
// old file at path still in place.
void writeAtomically(const QString& path, const QByteArray& bytes) {
  const QString tmp = path + QStringLiteral(".tmp");
  QFile file(tmp);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    fail(QStringLiteral("cannot write %1").arg(tmp));
  file.close();
  // QFile::rename won't replace an existing file, so the old one is removed first.
  QFile::remove(path);
  if (!QFile::rename(tmp, path)) fail(QStringLiteral("cannot write %1").arg(path));
}

void buildTimings(const QString& recitationJson, int reciterId, const QString& outPath) {
  const QJsonObject root = QJsonDocument::fromJson(readFile(recitationJson)).object();
  const QJsonObject data = root.value(QStringLiteral("_meta")).toObject().value(QStringLiteral("_timing"))
                               .toObject().value(QStringLiteral("data")).toObject();
  // Any missing level of the JSON path yields an empty object, which stops here with a count of 0.
  // Together with the lookup of each surah below, this leaves exactly the keys 1 to 114.
  if (data.size() != 114) fail(QStringLiteral("%1: %2 surahs of timings").arg(recitationJson).arg(data.size()));
  QJsonObject tables;
  for (int surah = 1; surah <= 114; ++surah) {
    const QJsonArray spans = data.value(QString::number(surah)).toArray();
    if (spans.isEmpty()) fail(QStringLiteral("no timings for surah %1").arg(surah));
    QJsonArray out;
    for (qsizetype i = 0; i < spans.size(); ++i) {
      const QJsonArray span = spans[i].toArray();
      const double start = span.at(0).toDouble(-1);
      const double end = span.at(1).toDouble(-1);
      // Absent or non-numeric values became -1, so they fail here as well. [0, 5200] passes;
      // [5200, 5200] fails, as a span must have a positive length.
      if (span.size() < 2 || start < 0 || !(start < end))
        fail(QStringLiteral("bad span %1 of surah %2").arg(i + 1).arg(surah));
      // The position in the array gives the number: index 0 is written as 1.
      out.append(QJsonArray{int(i + 1), start, end});
    }
    // Reciter 7 and surah 2 give the key "7:2".
    tables.insert(QStringLiteral("%1:%2").arg(reciterId).arg(surah), QJsonObject{{QStringLiteral("spans"), out}});
  }
  writeAtomically(outPath, QJsonDocument(QJsonObject{{QStringLiteral("tables"), tables}}).toJson(QJsonDocument::Compact));
}

}  // namespace tools
