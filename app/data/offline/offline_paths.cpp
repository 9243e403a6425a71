/*
 * Works out where the offline store lives on disk and checks that paths stay inside it. The
 * support folder and the asset root each come from a process-wide override when one is set,
 * otherwise from Qt's standard locations; one mutex guards both overrides. The relative paths are
 * plain text built from their parts, and resolveInsideOffline turns such a path into a real one
 * only after links are resolved and the result is found below "offline".
 */
#include "app/data/offline/offline_paths.h"

#include "app/infrastructure/errors/offline_errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

namespace app {
namespace {

QMutex& overrideMutex() {
    static QMutex m;
    return m;
}
// The reference points at shared text, so it may only be read or assigned while overrideMutex is
// held.
QString& supportOverride() {
    static QString s;
    return s;
}
QString& assetOverride() {
    static QString s;
    return s;
}

// Canonical form of a path that may not exist yet: the deepest existing ancestor is
// canonicalised (links resolved) and the rest appended.
QString canonicalOrCleaned(const QString& absolute) {
    QString path = QDir::cleanPath(absolute);
    QStringList tail;
    QFileInfo info(path);
    // Climbs until something exists, keeping the names it passed. If only /s/offline exists,
    // /s/offline/a/b leaves the tail [a, b] and the base /s/offline.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        // At the root the parent is the path itself; without this stop the loop would not end when
        // even the root is missing.
        if (parent == info.absoluteFilePath()) break;
        tail.prepend(info.fileName());
        info = QFileInfo(parent);
    }
    QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (const QString& part : tail) base += QLatin1Char('/') + part;
    return QDir::cleanPath(base);
}

}  // namespace

QString appSupportDirectory() {
    {
        QMutexLocker lock(&overrideMutex());
        if (!supportOverride().isEmpty()) return supportOverride();
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setAppSupportDirectoryOverride(const QString& path) {
    QMutexLocker lock(&overrideMutex());
    supportOverride() = path;
}

QString offlineAssetRoot() {
    {
        QMutexLocker lock(&overrideMutex());
        if (!assetOverride().isEmpty()) return assetOverride();
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
}

void setOfflineAssetRootOverride(const QString& path) {
    QMutexLocker lock(&overrideMutex());
    assetOverride() = path;
}

QByteArray loadOfflineAsset(const QString& relativePath) {
    QFile file(QDir(offlineAssetRoot()).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        throw OfflineError(QStringLiteral("cannot read asset %1: %2").arg(relativePath, file.errorString()));
    return file.readAll();
}

QString OfflinePaths::offlineRootDirectorySync() {
    const QString dir = QDir(appSupportDirectory()).filePath(QStringLiteral("offline"));
    QDir().mkpath(dir);
    return dir;
}

QCoro::Task<QString> OfflinePaths::offlineRootDirectory() { co_return offlineRootDirectorySync(); }

QString OfflinePaths::relativeIncomingDir() { return QStringLiteral("offline/incoming"); }

QCoro::Task<QString> OfflinePaths::absoluteIncomingPath(const QString& fileName) {
    co_return QDir(appSupportDirectory()).filePath(relativeIncomingDir() + QLatin1Char('/') + fileName);
}

QString OfflinePaths::relativeAudioDir(const QString& reciterDir, const QString& subFolder) {
    return QStringLiteral("offline/audio/%1/%2").arg(reciterDir, subFolder);
}

QString OfflinePaths::relativeAudioFile(const QString& reciterDir, const QString& baseName, const QString& ext) {
    return QStringLiteral("offline/audio/%1/%2.%3").arg(reciterDir, baseName, ext);
}

bool OfflinePaths::isValidReciterDir(const QString& name) {
    static const QRegularExpression form(QStringLiteral("^(qf|everyayah|mp3quran)_[A-Za-z0-9_.-]{1,120}$"));
    // The character class allows dots, so ".." has to be refused separately: "qf_a.b" passes and
    // "qf_a..b" does not.
    return form.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

std::optional<QString> OfflinePaths::resolveInsideOffline(const QString& path, bool allowAbsolute) {
    if (path.trimmed().isEmpty() || path.contains(QChar(0))) return std::nullopt;
    // A leading backslash counts as absolute on all platforms, also where Qt would take it for a
    // plain file name.
    const bool absolute = QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char('\\'));
    if (absolute && !allowAbsolute) return std::nullopt;
    const QString support = appSupportDirectory();
    const QString joined = absolute ? path : QDir(support).filePath(path);
    const QString resolved = canonicalOrCleaned(joined);
    // The root gets the same treatment as the path. If the support folder is reached through a
    // link, comparing a resolved path with an unresolved root would refuse valid files.
    const QString root = canonicalOrCleaned(QDir(support).filePath(QStringLiteral("offline")));
    // The added slash keeps out a sibling such as "offline2/x" and also the "offline" folder
    // itself.
    if (!resolved.startsWith(root + QLatin1Char('/'))) return std::nullopt;
    return resolved;
}

void OfflinePaths::removeQuietly(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // asked about too.
    if (!info.exists() && !info.isSymLink()) return;
    // A link to a folder is removed as a link; removeRecursively is kept for real folders so that
    // the contents behind a link are left alone.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

}  // namespace app
