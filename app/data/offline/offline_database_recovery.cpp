// After a broken offline database was set aside: recitation files still on disk are recorded
// again in the fresh file, and the log names the packs whose rows were lost with the old one.

#include "app/data/models/offline/offline_asset_kind.h"
#include "platform/audio/audio_container.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace app {
namespace {

using platform::sql::Database;

// Keys of the packs the old file recorded, when its installed_assets table can still be read.
QStringList packsOf(const QString& asidePath) {
    // A null result is never needed here: the list stays empty when the broken file could not be
    // moved, because there is then no second file to read the old rows from.
    QStringList keys;
    if (asidePath.isEmpty()) return keys;
    try {
        // Opened read-only, since the file set aside is only read for its list of packs and gets
        // no upgrade or repair here.
        auto old = Database::open(asidePath, Database::Mode::ReadOnly);
        for (const auto& row : old->query(QStringLiteral("SELECT asset_key, kind FROM installed_assets ORDER BY asset_key"))) {
            const QString key = row.value(QStringLiteral("asset_key")).toString();
            // Recitations are found on disk again; the bundled seeds come back with the fresh file.
            if (row.value(QStringLiteral("kind")).toString() != QStringLiteral("quranAudio") &&
                key != QLatin1String(kBundledRootsKey) && key != QLatin1String(kBundledAsmaHorofKey))
                keys << key;
        }
    } catch (...) {
    }
    // A throw from the open or the query also ends up here, with whatever keys were gathered
    // before it, so a badly damaged file gives an empty list and does not stop the recovery.
    return keys;
}

}  // namespace

// Walks offline/audio one reciter folder at a time and writes a row for each file that passes the
// checks, all in one transaction. The caller must have filled in report.movedAsideTo, as the pack
// list is read from that path.
void restoreAfterSetAside(Database& db, const QString& supportDir, OfflineRecovery& report) {
    // Accepts a number of one to three digits and one extension: "7.mp3" and "007.mp3" both give
    // surah 7, while "7.part.mp3" does not match.
    static const QRegularExpression surahFile(QStringLiteral("^([0-9]{1,3})\\.([A-Za-z0-9]{1,5})$"));
    const QDir audioRoot(QDir(supportDir).filePath(QStringLiteral("offline/audio")));
    const auto reciterDirs = audioRoot.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    try {
        db.transaction([&] {
            for (const QFileInfo& reciterDir : reciterDirs) {
                const QString dirName = reciterDir.fileName();
                if (reciterDir.isSymLink() || !OfflinePaths::isValidReciterDir(dirName)) continue;
                const auto ref = OfflineAudioReader::refFromDirName(dirName);
                if (!ref) continue;
                for (const QFileInfo& file : QDir(reciterDir.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name)) {
                    const auto m = surahFile.match(file.fileName());
                    if (!m.hasMatch() || file.isSymLink()) continue;
                    const int surah = m.captured(1).toInt();
                    if (!OfflinePaths::isValidSurah(surah) || !platform::audio::fileLooksLikeAudio(file.absoluteFilePath())) continue;
                    // The path is built from the digits as they stand in the file name, not from
                    // the parsed number; with "007.mp3" a path made from 7 would point at a file
                    // that is not there.
                    const QString relative = OfflinePaths::relativeAudioFile(dirName, m.captured(1), m.captured(2));
                    const QString key = OfflineAudioReader::assetKeyFor(*ref, surah);
                    db.execute(QStringLiteral("INSERT OR REPLACE INTO installed_assets (asset_key, kind, storage, local_path, "
                                              "size_bytes, version, updated_at) VALUES (?, 'quranAudio', 'file', ?, ?, NULL, ?)"),
                               {key, relative, file.size(), QDateTime::currentMSecsSinceEpoch()});
                    report.audioRegisteredAgain << key;
                }
            }
        });
    } catch (...) {
        // The rows share one transaction, so when it fails the report must not name keys that were
        // not kept.
        report.audioRegisteredAgain.clear();
    }
    report.packsToDownloadAgain = packsOf(report.movedAsideTo);
    qWarning().noquote() << QStringLiteral("offline database recreated: %1 recitation files registered again")
                                .arg(report.audioRegisteredAgain.size());
    if (!report.packsToDownloadAgain.isEmpty())
        qWarning().noquote() << QStringLiteral("offline packs to download again: ") + report.packsToDownloadAgain.join(QStringLiteral(", "));
    else
        qWarning().noquote() << QStringLiteral("offline packs to download again: every downloaded content pack (the old list is unreadable)");
}

}  // namespace app
