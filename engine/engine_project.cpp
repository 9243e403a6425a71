/*
 * Joins fixed file names to the data folder. The plain getters keep the folder as given, while the
 * resolved ones first make it absolute and clean.
 */
#include "engine/engine_project.h"

#include <QCoreApplication>
#include <QDir>

namespace engine {

namespace {
QString join(const QString& folder, const char* name) {
    return folder + QLatin1Char('/') + QLatin1String(name);
}
}  // namespace

EngineProject::EngineProject(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

QString EngineProject::assetsPath() const { return join(dataFolder_, kAssetsFolderName); }
QString EngineProject::icuDataPath() const { return join(dataFolder_, kIcuDataFileName); }
QString EngineProject::aotLibraryPath() const { return join(dataFolder_, kAppLibraryFileName); }

QString EngineProject::resolvedDataFolder() const {
    if (QDir::isAbsolutePath(dataFolder_)) return QDir::cleanPath(dataFolder_);
    // applicationDirPath needs an application object; until one exists the working directory
    // stands in. With the executable in /opt/app, "data" becomes /opt/app/data.
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::cleanPath(base + QLatin1Char('/') + dataFolder_);
}

QString EngineProject::resolvedAotLibraryPath() const { return join(resolvedDataFolder(), kAppLibraryFileName); }

}  // namespace engine
