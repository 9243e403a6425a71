/*
 * Locates the data folder and builds asset paths below it. dataDir reads TAVREL_DATA_DIR at every
 * call, and without it keeps the first answer of resolve for the rest of the process.
 */
#include "app/infrastructure/utils/asset_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace app {

namespace {

// dladdr finds the loaded module that contains this very function; a failed lookup gives an empty
// string, which holdsAssets rejects.
QString libraryDir() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryDir), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return {};
}

bool holdsAssets(const QString& dir) { return !dir.isEmpty() && QFileInfo(dir + "/assets").isDir(); }

QString resolve() {
    const QString env = qEnvironmentVariable("TAVREL_DATA_DIR");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    const QString lib = libraryDir();
    if (holdsAssets(lib)) return lib;
    const QString exe = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {exe + "/data", exe + "/../data", lib + "/data"}) {
        if (holdsAssets(candidate)) return QDir(candidate).absolutePath();
    }
    // Returned even though no assets were found there, so a missing folder shows only when a file
    // is opened.
    return exe + "/data";
}

}  // namespace

QString dataDir() {
    // The environment may change between tests, so only the fallback search is cached.
    const QString env = qEnvironmentVariable("TAVREL_DATA_DIR");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    static const QString cached = resolve();
    return cached;
}

QString assetPath(const QString& relative) { return dataDir() + QLatin1Char('/') + relative; }

}  // namespace app
