#include "platform/storage/whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace platform::storage {

namespace {

bool write(const QString& path, const QByteArray& bytes, QString* error, bool ownerOnly) {
    QSaveFile file(path);
    auto fail = [&] {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail();
    // Set on the temporary before any byte is in it; the rename keeps it.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return fail();
    // The flush is checked on its own: the commit's own flush misses a write cut short.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) return fail();
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

bool writeFileWhole(const QString& path, const QByteArray& bytes, QString* error) {
    return write(path, bytes, error, false);
}

bool writePrivateFileWhole(const QString& path, const QByteArray& bytes, QString* error) {
    return write(path, bytes, error, true);
}

bool makePrivateFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QString leaf = QDir::cleanPath(QDir(path).absolutePath());
    // The folders that do not exist yet, deepest last.
    QStringList missing;
    for (QString p = leaf; !QFileInfo::exists(p); p = QFileInfo(p).absolutePath()) {
        missing.prepend(p);
        if (QFileInfo(p).absolutePath() == p) break;
    }
    if (!QDir().mkpath(leaf)) return false;
    if (missing.isEmpty() || missing.last() != leaf) missing << leaf;
    constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& p : std::as_const(missing)) QFile::setPermissions(p, kOwnerOnly);
    return QFileInfo(leaf).isDir();
}

}  // namespace platform::storage
