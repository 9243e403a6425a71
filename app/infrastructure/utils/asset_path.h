#pragma once
// Where the app's data folder is (the folder that holds app.so and its assets).

#include <QString>

namespace app {

// The data folder: $TAVREL_DATA_DIR when set, else the folder of the loaded app library when it
// holds the assets, else "data" beside (or one level above) the executable.
QString dataDir();
// An asset inside the data folder, e.g. assetPath("assets/icons/x.svg").
QString assetPath(const QString& relative);

}  // namespace app
