/*
 * Turns a list of roots, the learner's progress and optional server figures into the band records
 * and totals behind the heatmap. buildHeatmapData() leads: it indexes the progress by root text,
 * filters the roots once per entry of the band table, and counts the totals in a separate pass.
 * Within a band, roots and levels run in parallel, and the learn helpers rely on that. The only
 * lasting state is the constant band table.
 */
#include "app/presentation/heatmap/heatmap_bands.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

HeatmapSectionConfig band(std::optional<qint64> equal, std::optional<qint64> greaterThan, std::optional<qint64> smallerThan,
                          bool isRange, const char* title, const char* label, QRgb color) {
    return HeatmapSectionConfig{equal, greaterThan, smallerThan, isRange, QString::fromUtf8(title), QString::fromUtf8(label), color};
}

}  // namespace

// The order of the tests matters: the pair must come before the lone bounds, or 11–40 would be
// read as "more than 11". With the table below, 40 falls in the 11–40 band and 41 in the +40 band,
// while 0 matches none.
bool HeatmapSectionConfig::contains(qint64 count) const {
    if (equal) return count == *equal;
    if (greaterThan && smallerThan) return *greaterThan <= count && count <= *smallerThan;
    if (greaterThan) return count > *greaterThan;
    if (smallerThan) return count < *smallerThan;
    return false;
}

RootsHeatmapSectionModel HeatmapSectionConfig::toRequestModel() const {
    return RootsHeatmapSectionModel::request(equal, greaterThan, smallerThan, isRange);
}

const QList<HeatmapSectionConfig>& heatmapSections() {
    // The ranges meet without gap or overlap from 1 upwards, so a root with a positive count lands
    // in exactly one band. The number of entries must stay equal to kHeatmapBandCount, which other
    // widgets loop over.
    static const QList<HeatmapSectionConfig> sections{
        band(std::nullopt, 40, std::nullopt, false, "الأكثر تكراراً", "+40", 0xFFE0A100),
        band(std::nullopt, 11, 40, true, "الشائعة", "11–40", 0xFF00A8D8),
        band(std::nullopt, 5, 10, true, "المتوسطة", "5–10", 0xFF3CB44B),
        band(4, std::nullopt, std::nullopt, false, "الأربعة تكرارات", "4", 0xFF7A5AF8),
        band(3, std::nullopt, std::nullopt, false, "الثلاثة تكرارات", "3", 0xFFE8721C),
        band(2, std::nullopt, std::nullopt, false, "التكرارين", "2", 0xFFC4256D),
        band(1, std::nullopt, std::nullopt, false, "المنفردة", "1", 0xFF00C8B3),
    };
    return sections;
}

int HeatmapBand::learnedPercent() const {
    if (roots.isEmpty()) return 0;
    // Rounding means 199 of 200 already gives 100, so this figure cannot tell whether a band is
    // finished; nextBandToLearn() compares the counts instead.
    return int(std::lround(double(learned) * 100.0 / double(roots.size())));
}

int HeatmapTotals::percent() const {
    if (total <= 0) return 0;
    return int(std::lround(double(learned) * 100.0 / double(total)));
}

// Each count holds the roots at exactly that level. For {30, 20, 10} of 200, learned is 60 and the
// rings are 0.30, 0.15 and 0.05.
HeatmapTotals HeatmapTotals::fromLevelCounts(std::array<int, 3> counts, int total) {
    HeatmapTotals t;
    t.total = total;
    t.levelCounts = counts;
    t.learned = counts[0] + counts[1] + counts[2];
    // Avoids a division by zero when there are no roots.
    const double base = total > 0 ? double(total) : 1.0;
    t.rings = {t.learned / base, (counts[1] + counts[2]) / base, counts[2] / base};
    return t;
}

QHash<QString, LearningLevel> levelsByRoot(const std::optional<QList<ProgressLevel>>& progress) {
    QHash<QString, LearningLevel> out;
    if (!progress) return out;
    for (const ProgressLevel& p : *progress) {
        // An entry without a root text has no key to be found by.
        if (!p.root) continue;
        out.insert(*p.root, p.level);
    }
    return out;
}

QList<RootModel> sortedByCount(QList<RootModel> roots) {
    std::stable_sort(roots.begin(), roots.end(), [](const RootModel& a, const RootModel& b) { return a.count > b.count; });
    return roots;
}

HeatmapData buildHeatmapData(const QList<RootModel>& roots, const std::optional<QList<RootsHeatmapSectionModel>>& sections,
                             const std::optional<QList<ProgressLevel>>& progress) {
    const QHash<QString, LearningLevel> levels = levelsByRoot(progress);
    // A root without a text or without progress counts as new. The result must stay within 0 to 3,
    // because the totals below use level - 1 as an index into three counts.
    auto levelOf = [&](const RootModel& r) {
        if (!r.root) return 0;
        const auto it = levels.constFind(*r.root);
        return it == levels.cend() ? 0 : ladderBucket(*it);
    };
    HeatmapData data;
    const QList<HeatmapSectionConfig>& table = heatmapSections();
    for (int b = 0; b < table.size(); ++b) {
        HeatmapBand band;
        band.config = table[b];
        qint64 localOccurrences = 0;
        // Root and level are appended together, which keeps the two lists parallel, and the roots
        // keep the order they came in.
        for (const RootModel& r : roots) {
            if (!band.config.contains(r.count)) continue;
            band.roots << r;
            const int level = levelOf(r);
            band.levels << level;
            if (level > 0) ++band.learned;
            localOccurrences += r.count;
        }
        // The server's list may be absent or shorter than the table, and either figure may be
        // missing; each then falls back to the local value on its own.
        const RootsHeatmapSectionModel* server = sections && b < sections->size() ? &(*sections)[b] : nullptr;
        band.rootsCount = server && server->rootsCount ? *server->rootsCount : band.roots.size();
        band.occurrences = server && server->occurrencesSum ? *server->occurrencesSum : localOccurrences;
        data.bands << band;
    }
    std::array<int, 3> counts{0, 0, 0};
    // Counted over all the roots rather than summed from the bands, so a root that fits no band
    // still counts.
    for (const RootModel& r : roots) {
        const int level = levelOf(r);
        if (level > 0) ++counts[level - 1];
    }
    data.totals = HeatmapTotals::fromLevelCounts(counts, int(roots.size()));
    return data;
}

// Bands are tried in table order, most frequent first. An empty band is passed over, since 0 < 0
// fails; no result means nothing is left to learn.
std::optional<int> nextBandToLearn(const QList<HeatmapBand>& bands) {
    for (int b = 0; b < bands.size(); ++b)
        if (bands[b].learned < bands[b].roots.size()) return b;
    return std::nullopt;
}

QList<RootModel> rootsToLearn(const HeatmapBand& band, bool unlearnedOnly) {
    if (!unlearnedOnly) return band.roots;
    QList<RootModel> out;
    // value() gives 0 past the end of the list, so a root without a level counts as new.
    for (qsizetype i = 0; i < band.roots.size(); ++i)
        if (band.levels.value(i) == 0) out << band.roots[i];
    return out;
}

QString compactNumber(qint64 n) {
    if (n < 1000) return QString::number(n);
    const double k = double(n) / 1000.0;
    // The decimal is chosen before rounding: 1500 gives 1.5k, 12345 gives 12k, and 9960 gives
    // 10.0k.
    return QString::number(k, 'f', k < 10 ? 1 : 0) + QLatin1Char('k');
}

QString heatmapLevelName(int level) {
    switch (level) {
    case kLevelReading: return QStringLiteral("قراءة");
    case kLevelUnderstanding: return QStringLiteral("فهم");
    case kLevelMastery: return QStringLiteral("تمكّن");
    default: return QStringLiteral("جديد عليك");
    }
}

}  // namespace app
