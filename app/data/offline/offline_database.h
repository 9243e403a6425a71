#pragma once
// Owns "offline.db" in the application-support folder: the first-run copy of the shipped seed,
// the create and upgrade to schema version 6 in one exclusive transaction, and the one worker
// (one connection, one lock) through which every statement runs off the UI thread.

#include "platform/sql/sqlite.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

namespace app {

// What the open had to do to a broken file.
struct OfflineRecovery {
    QString error;        // why the file could not be opened
    QString movedAsideTo; // where the broken file now lies (empty when it could not be moved)
    QStringList audioRegisteredAgain;  // asset keys of recitation files found on disk again
    QStringList packsToDownloadAgain;  // content packs the old file recorded (when still readable)
};

// Records again, in a fresh file, the recitation files under the offline audio folder of
// `supportDir`, and logs which packs must be downloaded again.
void restoreAfterSetAside(platform::sql::Database& db, const QString& supportDir, OfflineRecovery& report);

// Brings an open connection to version 6 (create when empty, upgrade when older). A stored
// version above 6 is left as it is. Seeds read the shipped JSON assets.
void migrateOfflineDatabase(platform::sql::Database& db);

// Opens (creating or copying the seed when missing) and migrates the file at path. A file that
// cannot be opened or migrated is moved aside and the database recreated from the seed; the
// move is reported through `recovery`. A disk that refuses to write (full, read-only) is no
// damage: the file stays as it is and what can be read is opened read-only (the file itself
// when it needs no upgrade, else the shipped seed in place), the reason in `readOnlyBecause`.
// Throws only when the fresh database fails too.
std::unique_ptr<platform::sql::Database> openOfflineDatabaseFile(const QString& path,
                                                                 std::optional<OfflineRecovery>* recovery = nullptr,
                                                                 std::optional<QString>* readOnlyBecause = nullptr);

// After the file at path was closed: its next open may skip the integrity check while it stays as
// it is now.
void markOfflineDatabaseClosed(const QString& path);

class OfflineDatabase {
public:
    OfflineDatabase();
    ~OfflineDatabase();

    // Opens once; a second call while open does nothing.
    QCoro::Task<> init();
    // Starts opening the file at defaultPath() on a worker now, so that the first init of that
    // file only takes the result (its failure included). For the start, which has other work to
    // do before it comes to the offline database.
    static void beginOpening();
    bool isOpen() const { return worker_ != nullptr; }
    // Throws OfflineStateError "OfflineDatabase.init() must be called first" before init ends.
    platform::sql::DatabaseWorker& database() const;
    QString path() const { return path_; }
    // Set when init found a broken file and started afresh.
    const std::optional<OfflineRecovery>& recovery() const { return recovery_; }
    // Set when the disk refused to write at the open: the database is read-only for this run
    // and the file on disk was kept as it was.
    const std::optional<QString>& readOnlyBecause() const { return readOnlyBecause_; }

    static QString defaultPath();

private:
    std::unique_ptr<platform::sql::DatabaseWorker> worker_;
    QString path_;
    std::optional<OfflineRecovery> recovery_;
    std::optional<QString> readOnlyBecause_;
};

}  // namespace app
