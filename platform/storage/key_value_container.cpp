#include "platform/storage/key_value_container.h"
#include "platform/storage/whole_file.h"
#include "platform/time/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QJsonArray>

#include <algorithm>

namespace platform::storage {

namespace {

// A rewrite the disk refused is tried again this much later.
constexpr qint64 kRetryMs = 1000;

struct OpenTable {
    QHash<QString, std::shared_ptr<KeyValueContainer>> byPath;
    bool quitHooked = false;
};

OpenTable& openTable() {
    static OpenTable table;
    return table;
}

// Decodes a container file: a JSON object whose values are strings. Anything else is nullopt.
std::optional<QHash<QString, QString>> decode(const QByteArray& bytes) {
    if (bytes.trimmed().isEmpty()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    QHash<QString, QString> out;
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        // Every value is written as a string; keep other scalars readable rather than losing them.
        const QJsonValue v = it.value();
        if (v.isString()) out.insert(it.key(), v.toString());
        else if (v.isBool()) out.insert(it.key(), v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (v.isDouble()) out.insert(it.key(), QString::number(v.toDouble(), 'g', 17));
        else if (v.isNull()) continue;
        else out.insert(it.key(), QString::fromUtf8(QJsonDocument(v.isArray() ? QJsonDocument(v.toArray())
                                                                              : QJsonDocument(v.toObject()))
                                                        .toJson(QJsonDocument::Compact)));
    }
    return out;
}

QByteArray encode(const QHash<QString, QString>& values) {
    QJsonObject obj;
    for (auto it = values.begin(); it != values.end(); ++it) obj.insert(it.key(), it.value());
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}

std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.exists()) return QByteArray();
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Temporary file, flush, rename over the target: the target is always whole, and the user's alone.
bool writeAtomically(const QString& path, const QByteArray& bytes) { return writePrivateFileWhole(path, bytes); }

// The files of a container, the main one first.
QStringList containerFiles(const QString& name) {
    return {name + QStringLiteral(".gs"), name + QStringLiteral(".bak"), name + QStringLiteral(".gs.broken")};
}

void (*moveStepHook)(int) = nullptr;
int moveStep = 0;
void passMoveStep() {
    if (moveStepHook) moveStepHook(++moveStep);
}

// A process killed mid-rewrite leaves the save file's temporary ("<name>.gs.Ab3xY9"); nothing
// else writes these names while the container is closed, so any found at open are stale.
void removeStaleTemporaries(const QString& folder, const QString& name) {
    static const QRegularExpression form(QStringLiteral("^\\.(gs|bak)\\.[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    for (const QString& entry : dir.entryList({name + QStringLiteral(".*.*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString rest = entry.mid(name.size());
        if (rest == QStringLiteral(".gs.broken") || !form.match(rest).hasMatch()) continue;
        QFile::remove(dir.filePath(entry));
    }
}

}  // namespace

QString KeyValueContainer::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString KeyValueContainer::formerFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// A marker in the new folder says a move is under way: while it is there, the old folder holds
// the truth, and every old file still there is copied again (whole, by rename) before it goes.
// A kill at any step leaves each file in the old folder, in both, or moved.
bool KeyValueContainer::moveFromFormerFolder(const QString& name, const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty()) return true;
    const QDir source(from);
    const QDir target(to);
    if (QDir::cleanPath(source.absolutePath()) == QDir::cleanPath(target.absolutePath())) return true;
    const QStringList files = containerFiles(name);
    const QString marker = target.filePath(name + QStringLiteral(".move"));
    if (!QFileInfo::exists(marker)) {
        const bool anyOld = std::any_of(files.begin(), files.end(), [&](const QString& f) { return QFileInfo::exists(source.filePath(f)); });
        if (!anyOld) return true;
        // Moved before (the old files are another copy, left as they are), or begun afresh here.
        if (QFileInfo::exists(target.filePath(files[0])) || QFileInfo::exists(target.filePath(files[1]))) return true;
        if (!makePrivateFolder(to) || !writePrivateFileWhole(marker, {})) return false;
        passMoveStep();
    }
    for (const QString& f : files) {
        const QString old = source.filePath(f);
        if (!QFileInfo::exists(old)) continue;
        const std::optional<QByteArray> bytes = readWhole(old);
        if (!bytes || !writePrivateFileWhole(target.filePath(f), *bytes)) {
            qWarning("KeyValueContainer: cannot move %s to %s; it stays where it is for now", qPrintable(old), qPrintable(to));
            return false;
        }
        passMoveStep();
    }
    // Every file is whole in the new folder: from here on nothing can be lost.
    for (const QString& f : files) {
        const QString old = source.filePath(f);
        if (QFileInfo::exists(old) && !QFile::remove(old))
            qWarning("KeyValueContainer: %s was moved but cannot be removed", qPrintable(old));
        passMoveStep();
    }
    QFile::remove(marker);
    passMoveStep();
    return true;
}

void KeyValueContainer::setMoveStepHookForTests(void (*hook)(int step)) {
    moveStepHook = hook;
    moveStep = 0;
}

QString KeyValueContainer::folderFor(const QString& name, const QString& folder) {
    if (!folder.isEmpty()) return QDir(folder).absolutePath();
    const QString to = defaultFolder();
    const QString from = formerFolder();
    // A move that cannot finish leaves the container where it was, for this run.
    const QString dir = moveFromFormerFolder(name, from, to) ? to : from;
    return dir.isEmpty() ? dir : QDir(dir).absolutePath();
}

std::shared_ptr<KeyValueContainer> KeyValueContainer::open(const QString& name, const QString& folder) {
    const QString dir = folderFor(name, folder);
    if (dir.isEmpty()) throw StorageError(QStringLiteral("no data folder for container ") + name);
    const QString key = QDir(dir).filePath(name);
    auto& table = openTable();
    if (auto it = table.byPath.find(key); it != table.byPath.end()) return *it;

    // The documents folder (where a move that cannot finish leaves a container) is the user's
    // to set; any other folder of a container is owner-only.
    const bool documents = QDir::cleanPath(dir) == QDir::cleanPath(QDir(formerFolder()).absolutePath());
    if (!(documents ? QDir().mkpath(dir) : makePrivateFolder(dir)))
        throw StorageError(QStringLiteral("cannot create folder ") + dir);
    std::shared_ptr<KeyValueContainer> container(new KeyValueContainer(name, dir));
    container->load();
    remember(key, container);
    return container;
}

std::shared_ptr<KeyValueContainer> KeyValueContainer::openOrKeepInMemory(const QString& name, const QString& folder) {
    const QString dir = folderFor(name, folder);
    try {
        return open(name, dir);
    } catch (const StorageError& e) {
        qWarning("KeyValueContainer: %s; changes stay in memory until the disk takes them", e.what());
    }
    std::shared_ptr<KeyValueContainer> container(new KeyValueContainer(name, dir));
    // What is stored stays as it is: read, never rewritten until a change is made.
    for (const QString& path : {container->filePath(), container->backupPath()}) {
        const std::optional<QByteArray> bytes = readWhole(path);
        if (!bytes) continue;
        if (auto decoded = decode(*bytes)) {
            container->values_ = std::move(*decoded);
            container->source_ = path == container->filePath() ? Source::MainFile : Source::Backup;
            break;
        }
    }
    container->saveFailing_ = true;
    remember(QDir(dir).filePath(name), container);
    return container;
}

void KeyValueContainer::remember(const QString& key, const std::shared_ptr<KeyValueContainer>& container) {
    auto& table = openTable();
    table.byPath.insert(key, container);
    if (!table.quitHooked && QCoreApplication::instance()) {
        table.quitHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { flushAll(); });
    }
}

void KeyValueContainer::flushAll() {
    for (const auto& c : std::as_const(openTable().byPath)) c->flush();
}

void KeyValueContainer::closeAllForTests() {
    flushAll();
    openTable().byPath.clear();
}

KeyValueContainer::KeyValueContainer(QString name, QString folder)
    : name_(std::move(name)), folder_(std::move(folder)) {}

KeyValueContainer::~KeyValueContainer() {
    // The last chance to write: nothing can retry for a container that goes away (the static
    // table lets the last ones go after the application, when no timer can start any more).
    if (pending_ && !rewrite()) qWarning("KeyValueContainer: the last change of %s could not be written", qPrintable(filePath()));
    pending_ = false;
}

QString KeyValueContainer::filePath() const { return QDir(folder_).filePath(name_ + QStringLiteral(".gs")); }

QString KeyValueContainer::backupPath() const { return QDir(folder_).filePath(name_ + QStringLiteral(".bak")); }

void KeyValueContainer::load() {
    removeStaleTemporaries(folder_, name_);
    const QString main = filePath();
    // The main file must be reachable; creating it here also proves the folder is writable.
    {
        QFile file(main);
        if (!file.exists()) {
            if (!file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw StorageError(QStringLiteral("cannot create ") + main);
        } else if (!file.open(QIODevice::ReadOnly)) {
            throw StorageError(QStringLiteral("cannot open ") + main);
        }
    }
    // Files an older build left readable by others become the user's alone.
    for (const QString& path : {main, backupPath()})
        if (QFileInfo::exists(path)) QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::optional<QByteArray> mainBytes = readWhole(main);
    if (!mainBytes) throw StorageError(QStringLiteral("cannot read ") + main);
    if (auto decoded = decode(*mainBytes)) {
        values_ = std::move(*decoded);
        source_ = Source::MainFile;
        return;
    }
    // Empty or broken main file: the backup decides before anything is overwritten.
    const std::optional<QByteArray> backupBytes = readWhole(backupPath());
    if (backupBytes) {
        if (auto decoded = decode(*backupBytes)) {
            values_ = std::move(*decoded);
            source_ = Source::Backup;
        }
    }
    if (source_ == Source::Backup) {
        // Restore the main file only; the backup already holds this content.
        if (writeAtomically(main, encode(values_))) ++rewriteCount_;
        return;
    }
    // Nothing recoverable. Keep a broken main file's bytes aside rather than destroying them.
    if (!mainBytes->trimmed().isEmpty()) {
        const QString aside = main + QStringLiteral(".broken");
        QFile::remove(aside);
        QFile::copy(main, aside);
    }
    if (!rewrite()) throw StorageError(QStringLiteral("cannot write ") + main);
}

std::optional<QString> KeyValueContainer::read(const QString& key) const {
    auto it = values_.constFind(key);
    if (it == values_.cend()) return std::nullopt;
    return *it;
}

void KeyValueContainer::write(const QString& key, const QString& value) {
    values_.insert(key, value);
    schedule();
}

void KeyValueContainer::remove(const QString& key) {
    if (values_.remove(key) == 0) return;
    schedule();
}

void KeyValueContainer::schedule() {
    if (pending_) return;
    pending_ = true;
    // One rewrite for every change of this turn.
    QTimer::singleShot(0, this, [this] { flush(); });
}

bool KeyValueContainer::flush() {
    if (!pending_) return true;
    pending_ = false;
    if (rewrite()) return true;
    qWarning("KeyValueContainer: rewrite of %s failed; will retry", qPrintable(filePath()));
    pending_ = true;
    if (!saveFailing_) {
        saveFailing_ = true;
        emit saveFailing();
    }
    Clock::current().singleShot(kRetryMs, this, [this] { flush(); });
    return false;
}

bool KeyValueContainer::rewrite() {
    const QByteArray bytes = encode(values_);
    if (!writeAtomically(filePath(), bytes)) return false;
    // The backup follows the main file, so one of the two is always whole and current or one
    // turn behind.
    writeAtomically(backupPath(), bytes);
    ++rewriteCount_;
    saveFailing_ = false;
    emit rewritten();
    return true;
}

}  // namespace platform::storage
