#pragma once
// Where the shipped assets are found: the data folder that holds app.so and its "assets" folder.

#include <QString>

namespace app {

// $TAVREL_DATA_DIR when set; else "data" beside (or one level above) the executable.
QString assetsDir();
// An asset by its key, e.g. assetFile("assets/data/quran-v4.db").
QString assetFile(const QString& key);

}  // namespace app
