#pragma once
// What the engine runs: the data folder with the app library and its assets, and the arguments of
// the app's entry point.

#include <QString>

#include <string>
#include <vector>

namespace engine {

class EngineProject {
public:
    // dataFolder is taken relative to the executable's folder unless it is absolute.
    explicit EngineProject(QString dataFolder);

    const QString& dataFolder() const { return dataFolder_; }
    QString assetsPath() const;
    QString icuDataPath() const;
    QString aotLibraryPath() const;
    // The data folder resolved against the executable's folder.
    QString resolvedDataFolder() const;
    QString resolvedAotLibraryPath() const;

    // Empty: the app's default entry point.
    const std::string& entrypoint() const { return entrypoint_; }
    void setEntrypoint(std::string name) { entrypoint_ = std::move(name); }

    const std::vector<std::string>& dartEntrypointArguments() const { return arguments_; }
    void setDartEntrypointArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

private:
    QString dataFolder_;
    std::string entrypoint_;
    std::vector<std::string> arguments_;
};

// The folder name of the app's asset bundle inside the data folder.
inline constexpr const char kAssetsFolderName[] = "assets";
inline constexpr const char kIcuDataFileName[] = "icudtl.dat";
inline constexpr const char kAppLibraryFileName[] = "app.so";

}  // namespace engine
