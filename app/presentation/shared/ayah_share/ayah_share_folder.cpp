/*
 * Keeps one private folder and hands out file paths inside it. path() creates and checks the
 * folder on each call, fileIn() builds on it and admits bare file names only, and prune() gives up
 * quietly when path() throws, so a failed clean-up does not stop an export. The base folder is one
 * static string without a lock, so it must be set before other threads use the folder.
 */
#include "app/presentation/shared/ayah_share/ayah_share_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace app::ShareFolder {

namespace {

constexpr const char kFolderName[] = "tavrel-share";
QString& base() {
    static QString b;
    return b;
}

}  // namespace

void setBaseForTests(const QString& b) { base() = b; }

namespace {
QString folderUnusable(const QString& dir) {
    return QStringLiteral("تعذّر استعمال مجلد الحفظ ") + QDir::toNativeSeparators(dir);
}
}  // namespace

QString path() {
    const QString root = base().isEmpty() ? QDir::tempPath() : base();
    const QString dir = QDir(root).filePath(QString::fromLatin1(kFolderName));
    QFileInfo info(dir);
    if (!info.exists() && !QDir().mkpath(dir)) throw ShareExportError(QStringLiteral("Could not create the share folder"), folderUnusable(dir));
    // QFileInfo caches what it read; without this, a folder just made could still count as
    // missing.
    info.refresh();
    if (info.isSymLink() || !info.isDir()) throw ShareExportError(QStringLiteral("The share folder is not a plain folder"), folderUnusable(dir));
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid()) throw ShareExportError(QStringLiteral("The share folder belongs to another user"), folderUnusable(dir));
#endif
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Canonical, so that fileIn can compare folders as plain text.
    return QFileInfo(dir).canonicalFilePath();
}

QString safeName(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')) out.append(c);
    // Sixteen hex digits, the first 8 bytes of the hash, so the name is never empty and the same
    // text gives the same name.
    if (out.isEmpty()) out = QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    return out;
}

QString fileIn(const QString& name) {
    const QString dir = path();
    const QString file = QDir::cleanPath(QDir(dir).absoluteFilePath(name));
    // "." and ".." hold no separator, yet clean to a path whose parent is not the folder, so the
    // last test rejects them.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || QFileInfo(file).absolutePath() != dir)
        throw ShareExportError(QStringLiteral("A share file must stay inside the share folder"));
    if (QFileInfo(file).isSymLink()) QFile::remove(file);  // never write through a planted link
    return file;
}

void prune(const QDateTime& now, qint64 recitationLimit) {
    QString dir;
    try {
        dir = path();
    } catch (const ShareExportError&) {
        return;
    }
    QFileInfoList recitations;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::System)) {
        const QString n = f.fileName();
        if (n.startsWith(QLatin1String("ayah-audio-"))) {
            if (n.endsWith(QLatin1String(".mp3"))) recitations << f;
            else if (n.endsWith(QLatin1String(".part")) && f.lastModified().secsTo(now) > kExportMaxAgeSecs) QFile::remove(f.filePath());
            continue;
        }
        if ((n.endsWith(QLatin1String(".png")) || n.endsWith(QLatin1String(".mp4"))) && f.lastModified().secsTo(now) > kExportMaxAgeSecs)
            QFile::remove(f.filePath());
    }
    // Newest first, so the running total below keeps the latest. With a limit of 64 and sizes 40,
    // 30 and 10, the totals are 40, 70 and 80: the last two go, although the 10 alone would have
    // fitted.
    std::sort(recitations.begin(), recitations.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    qint64 total = 0;
    for (const QFileInfo& f : recitations) {
        total += f.size();
        if (total > recitationLimit) QFile::remove(f.filePath());
    }
}

}  // namespace app::ShareFolder
