#pragma once
// Where the offline store keeps its files: "offline.db" and the "offline" folder (with
// "incoming" and "audio") in the application-support folder. Paths taken from task metadata or
// stored rows are only used after they are checked to stay inside the "offline" folder.

#include "app/data/models/quran/quran_facts.h"

#include <QString>

#include <optional>

#include <QCoro/QCoroTask>

namespace app {

// The application-support folder (QStandardPaths::AppDataLocation), or the test override.
QString appSupportDirectory();
// Tests point the store at a temporary folder; an empty text restores the default.
void setAppSupportDirectoryOverride(const QString& path);

// The folder holding the shipped assets ("assets/data/..."): the data folder beside the program.
QString offlineAssetRoot();
void setOfflineAssetRootOverride(const QString& path);
// Reads one shipped asset whole; throws OfflineError when it cannot be read.
QByteArray loadOfflineAsset(const QString& relativePath);

class OfflinePaths {
public:
    static QCoro::Task<QString> offlineRootDirectory();
    static QString relativeIncomingDir();
    static QCoro::Task<QString> absoluteIncomingPath(const QString& fileName);
    static QString relativeAudioDir(const QString& reciterDir, const QString& subFolder);
    static QString relativeAudioFile(const QString& reciterDir, const QString& baseName, const QString& ext);

    // Synchronous forms for code already off the UI thread.
    static QString offlineRootDirectorySync();

    // A reciter folder name of the known form: a source wire name, "_" and a plain id.
    static bool isValidReciterDir(const QString& name);
    static bool isValidSurah(int surah) { return quran::isSurah(surah); }
    // Resolves a path relative to the application-support folder (or an absolute path) and
    // returns its absolute, canonical form only when it lies strictly inside "offline".
    static std::optional<QString> resolveInsideOffline(const QString& path, bool allowAbsolute = false);
    // Removes a file, a link (one that points nowhere too) or a whole folder; what is not there
    // or cannot be removed is left without a word.
    static void removeQuietly(const QString& path);
};

}  // namespace app
