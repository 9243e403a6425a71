#pragma once
// Named key-value containers persisted to files. Each container is one UTF-8 JSON object (keys
// and values as strings) in "<name>.gs", with a copy of the same content in "<name>.bak".
//
// Changes land in memory at once; one rewrite per event-loop turn follows. A rewrite goes to a
// temporary file that is renamed over the main file (QSaveFile), then the backup is refreshed the
// same way, so a crash at any moment leaves a whole main file or a whole backup. Loading falls
// back to the backup when the main file is empty or cannot be decoded, before anything is
// overwritten. Pending rewrites are flushed when the application quits.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace platform::storage {

class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class KeyValueContainer : public QObject {
    Q_OBJECT
public:
    // The open container of that name in folder (default: the app's data folder); opening
    // a name twice returns the same container. Throws StorageError when the folder or the file
    // cannot be reached.
    static std::shared_ptr<KeyValueContainer> open(const QString& name, const QString& folder = {});
    // As open(), but a folder or file that cannot be written (a read-only or full disk) throws
    // nothing: the container holds what could be read (its file or the backup, left as they
    // are) and keeps changes in memory, saving them once the disk takes them.
    static std::shared_ptr<KeyValueContainer> openOrKeepInMemory(const QString& name, const QString& folder = {});
    // The app's data folder (owner-only); the default folder of every container.
    static QString defaultFolder();
    // The user's documents folder, where earlier builds kept the containers.
    static QString formerFolder();
    // Moves a container's files from `from` to `to` once, when `to` holds none of them yet; a
    // move cut off by a kill is finished by the next call. False when it cannot finish now: the
    // files in `from` are then still the container's. Opening in the default folder runs it
    // from the former folder first.
    static bool moveFromFormerFolder(const QString& name, const QString& from, const QString& to);
    // Called after each step of a move with its number from 1 (tests stop the process there).
    static void setMoveStepHookForTests(void (*hook)(int step));
    // Writes every container's pending change now (also run when the application quits).
    static void flushAll();
    // Forgets the open containers after flushing them, as if the process restarted (tests).
    static void closeAllForTests();

    ~KeyValueContainer() override;

    const QString& name() const { return name_; }
    QString filePath() const;
    QString backupPath() const;

    std::optional<QString> read(const QString& key) const;
    bool contains(const QString& key) const { return values_.contains(key); }
    QStringList keys() const { return values_.keys(); }
    const QHash<QString, QString>& values() const { return values_; }

    void write(const QString& key, const QString& value);
    void remove(const QString& key);

    // Writes the pending change now, if any. Returns false when the disk refused it.
    bool flush();
    bool hasPendingWrite() const { return pending_; }
    // The disk refuses what this container holds: changes made now are lost if the process
    // ends before a rewrite succeeds.
    bool isSaveFailing() const { return saveFailing_; }
    // How many rewrites reached the disk (tests).
    int rewriteCount() const { return rewriteCount_; }
    // Where the content came from when the container was opened.
    enum class Source { MainFile, Backup, Empty };
    Source loadedFrom() const { return source_; }

signals:
    void rewritten();
    // A rewrite failed where the last one had succeeded (rewritten() follows once one succeeds).
    void saveFailing();

private:
    KeyValueContainer(QString name, QString folder);
    void load();
    static QString folderFor(const QString& name, const QString& folder);
    static void remember(const QString& key, const std::shared_ptr<KeyValueContainer>& container);
    void schedule();
    bool rewrite();

    QString name_;
    QString folder_;
    QHash<QString, QString> values_;
    bool pending_ = false;
    bool saveFailing_ = false;
    int rewriteCount_ = 0;
    Source source_ = Source::Empty;
};

}  // namespace platform::storage
