/*
 * Finds the data folder anew at every call, without caching, and joins asset keys onto it.
 */
#include "app/infrastructure/helpers/assets_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace app {

QString assetsDir() {
    const QString env = qEnvironmentVariable("TAVREL_DATA_DIR");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    const QString exe = QCoreApplication::applicationDirPath();
    // A candidate counts only when it contains an assets folder; if neither does, the first path
    // is returned without any check.
    for (const QString& candidate : {exe + QStringLiteral("/data"), exe + QStringLiteral("/../data")}) {
        if (QFileInfo(candidate + QStringLiteral("/assets")).isDir()) return QDir(candidate).absolutePath();
    }
    return exe + QStringLiteral("/data");
}

QString assetFile(const QString& key) { return assetsDir() + QLatin1Char('/') + key; }

}  // namespace app
