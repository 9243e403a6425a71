#pragma once
// The seven frequency bands of the roots heatmap and the pure arithmetic over them: which roots
// a band holds, the request item it sends, how the learner's levels fold into the three shown
// levels, the band records with their totals and the screen-wide counts behind the rings.
// A band's position in heatmapSections() is its identity everywhere on the screen.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/topic.model.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace app {

inline constexpr int kHeatmapBandCount = 7;

struct HeatmapSectionConfig {
    std::optional<qint64> equal;
    std::optional<qint64> greaterThan;
    std::optional<qint64> smallerThan;
    std::optional<bool> isRange;
    QString title;
    QString label;
    QRgb color = 0;

    // Exact for `equal`, inclusive at both ends for two bounds, strict for a lone bound.
    bool contains(qint64 count) const;
    RootsHeatmapSectionModel toRequestModel() const;
};

// The seven bands, most frequent first.
const QList<HeatmapSectionConfig>& heatmapSections();

// 0 new, 1 reading, 2 understanding, 3 mastery.
enum HeatmapLevel { kLevelNew = 0, kLevelReading = 1, kLevelUnderstanding = 2, kLevelMastery = 3 };

// One dot: a band's position and the root's position in that band.
struct HeatmapCell {
    int band = 0;
    int index = 0;
    bool operator==(const HeatmapCell&) const = default;
};

// One band as the screen shows it, rebuilt whenever levels are applied.
struct HeatmapBand {
    HeatmapSectionConfig config;
    QList<RootModel> roots;
    QList<int> levels;     // one shown level per root
    qint64 rootsCount = 0;  // the server's count when known, else roots.size()
    qint64 occurrences = 0;
    int learned = 0;
    // Of the local roots, not of rootsCount; 0 for an empty band.
    int learnedPercent() const;
};

// The screen-wide counts; the rings are cumulative (reading or above, understanding or above,
// mastery).
struct HeatmapTotals {
    int total = 0;
    int learned = 0;
    std::array<int, 3> levelCounts{0, 0, 0};
    std::array<double, 3> rings{0, 0, 0};
    bool operator==(const HeatmapTotals&) const = default;
    // Learned × 100 ÷ total, rounded; 0 without roots.
    int percent() const;
    static HeatmapTotals fromLevelCounts(std::array<int, 3> counts, int total);
};

struct HeatmapData {
    QList<HeatmapBand> bands;
    HeatmapTotals totals;
};

// The learner's levels by exact root text (a later entry replaces an earlier one).
QHash<QString, LearningLevel> levelsByRoot(const std::optional<QList<ProgressLevel>>& progress);

// Band records and totals from the roots (already sorted, most frequent first), the server's
// sections (matched by position only) and the progress list.
HeatmapData buildHeatmapData(const QList<RootModel>& roots,
                             const std::optional<QList<RootsHeatmapSectionModel>>& sections,
                             const std::optional<QList<ProgressLevel>>& progress);

// The roots by Quran count, highest first (equal counts keep their order).
QList<RootModel> sortedByCount(QList<RootModel> roots);

// The first band with a root still to learn.
std::optional<int> nextBandToLearn(const QList<HeatmapBand>& bands);

// The roots a band's learn action hands on: all, or only the new ones, in band order.
QList<RootModel> rootsToLearn(const HeatmapBand& band, bool unlearnedOnly);

// The short text of an occurrence total: 999, 1.5k, 12k.
QString compactNumber(qint64 n);

// The Arabic name of a shown level, "جديد عليك" for a new root.
QString heatmapLevelName(int level);

}  // namespace app
