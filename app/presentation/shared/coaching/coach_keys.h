#pragma once
// The names of the controls the roots and reader tours point at. The roots screens mark their
// controls with them (markCoachTarget); the tools tour's names are ToolTourKeys.

#include <QString>

namespace app {

struct RootKeys {
    static inline const QString searchKey = QStringLiteral("roots.tour.search-field");
    // No control carries it yet, so the index step never shows.
    static inline const QString indexKey = QStringLiteral("roots.tour.index-entry");
};

struct RootCoachKeys {
    static inline const QString statisticKey = QStringLiteral("root.tour.statistics-row");
    static inline const QString filterKey = QStringLiteral("root.tour.filter-button");
    static inline const QString ayahsKey = QStringLiteral("root.tour.first-surah");
};

// The reader's chrome already names these controls; the tour finds them by those names.
struct MushafKeys {
    static inline const QString menuKey = QStringLiteral("mushaf.chrome.menu");
    static inline const QString legendKey = QStringLiteral("mushaf.legend");
    static inline const QString playerKey = QStringLiteral("mushaf.player");
    static inline const QString minimapKey = QStringLiteral("mushaf.minimap");
};

}  // namespace app
