#pragma once
// The sections of the download manager, in their order (the order is the section's index); the
// argument of the route "/download-manager/section".

#include <QMetaType>

namespace app {

enum class DownloadSection { definitions, books, indexes, quranAudio };

}  // namespace app

Q_DECLARE_METATYPE(app::DownloadSection)
