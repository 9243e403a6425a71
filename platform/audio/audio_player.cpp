/*
 * Decides whether a source URL may be played, by its scheme: a remote URL by its host, a local one
 * by its folder and then its first bytes. Nothing is cached, so each call looks at the disk again.
 */
#include "platform/audio/audio_player.h"

#include "platform/audio/audio_container.h"

#include <QDir>
#include <QFileInfo>

namespace platform::audio {

namespace {

// Resolves links and ".." so that file and root compare in one form; canonicalFilePath is empty
// for a missing path, which is therefore only cleaned as text.
QString canonicalPath(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
}

}  // namespace

bool SourcePolicy::accepts(const QUrl& url, QString* why) const {
    auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!url.isValid()) return refuse(QStringLiteral("invalid url"));
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || (allowPlainHttp && scheme == u"http")) {
        // An exact match against a lower-cased host, so the entries of allowedHosts must be lower
        // case.
        if (!allowedHosts.contains(url.host().toLower())) return refuse(QStringLiteral("host not allowed: ") + url.host());
        return true;
    }
    if (url.isLocalFile()) {
        const QString local = url.toLocalFile();
        if (!QDir::isAbsolutePath(local) || local.startsWith(QStringLiteral("//"))) return refuse(QStringLiteral("not an absolute local path"));
        const QString path = canonicalPath(local);
        for (const QString& root : allowedRoots) {
            const QString r = canonicalPath(root);
            // The added slash keeps sibling folders out: root "/data/audio" does not match
            // "/data/audio2/1.mp3".
            if (r.isEmpty() || (path != r && !path.startsWith(r + u'/'))) continue;
            // The engine follows what the bytes say: a playlist or an EDL named "001.mp3" would
            // open other hosts or files.
            if (QFileInfo(path).isFile() && !fileLooksLikeAudio(path)) return refuse(QStringLiteral("file is not audio"));
            return true;
        }
        return refuse(QStringLiteral("file outside the app's folders"));
    }
    return refuse(QStringLiteral("scheme not allowed: ") + scheme);
}

}  // namespace platform::audio
