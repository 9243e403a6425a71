// The hovered and pinned dots, the search over the normalised root texts and the arrow walk
// across band ends.
#include "app/presentation/heatmap/controllers/heatmap.controller.h"

#include "app/infrastructure/text/arabic_fold.h"

#include <algorithm>

namespace app {

// Both indexes are checked against the current data_, so a cell kept from before a rebuild gives
// none when it no longer fits. The band pointer leads into data_ and holds only until
// applyProgress replaces it; the root is a copy. A position with no stored level reads as 0.
std::optional<ResolvedCell> HeatmapController::resolve(const std::optional<HeatmapCell>& cell) const {
    if (!cell || cell->band < 0 || cell->band >= data_.bands.size()) return std::nullopt;
    const HeatmapBand& band = data_.bands[cell->band];
    if (cell->index < 0 || cell->index >= band.roots.size()) return std::nullopt;
    return ResolvedCell{&band, cell->band, band.levels.value(cell->index), band.roots[cell->index]};
}

void HeatmapController::onHover(int band, std::optional<int> index) {
    if (index) {
        hovered = HeatmapCell{band, *index};
        return;
    }
    // Leaving one mosaic keeps a hover that already moved to another.
    if (hovered.peek() && hovered.peek()->band == band) hovered = std::nullopt;
}

void HeatmapController::pin(std::optional<HeatmapCell> cell, bool reveal) {
    // Read before the assignment, since a reveal is sent only when the band changes: steps within
    // one band do not scroll the view again.
    const std::optional<HeatmapCell> previous = pinned.peek();
    pinned = cell;
    hovered = std::nullopt;
    if (reveal && cell && (!previous || previous->band != cell->band)) revealBand(cell->band);
}

void HeatmapController::revealBand(int band) {
    if (band < 0 || band >= kHeatmapBandCount) return;
    emit revealRequested(band);
}

void HeatmapController::recordGeometry(int band, const MosaicGeometry& geometry) { geometries_.insert(band, geometry); }

std::optional<MosaicGeometry> HeatmapController::geometryOf(int band) const {
    const auto it = geometries_.constFind(band);
    if (it == geometries_.cend()) return std::nullopt;
    return *it;
}

const QString& HeatmapController::normalisedOf(const QString& text) { return normalised_.of(text); }

void HeatmapController::searchRoots(const QString& text) {
    const QString query = normalizeArabicForSearch(text.trimmed());
    if (query.isEmpty()) return;
    // An exact match ends the scan at once, while the first prefix and the first inner match are
    // only remembered, because a better one may follow. With the forms "cab", "abd", "ab" in that
    // order, "ab" pins the third.
    std::optional<HeatmapCell> starts, contains;
    for (int b = 0; b < data_.bands.size(); ++b) {
        const QList<RootModel>& roots = data_.bands[b].roots;
        for (int i = 0; i < roots.size(); ++i) {
            const QString root = roots[i].root.value_or(QString());
            if (root.isEmpty()) continue;
            const QString& form = normalisedOf(root);
            if (form == query) return pin(HeatmapCell{b, i}, true);
            if (!starts && form.startsWith(query)) starts = HeatmapCell{b, i};
            if (!contains && form.contains(query)) contains = HeatmapCell{b, i};
        }
    }
    if (starts) return pin(starts, true);
    if (contains) pin(contains, true);
}

void HeatmapController::stepCell(int dx, int dy) {
    if (data_.bands.isEmpty()) return;
    // The pinned dot leads the walk, and the hovered one serves as its start only when nothing is
    // pinned.
    const std::optional<HeatmapCell> current = pinned.peek() ? pinned.peek() : hovered.peek();
    if (!current) {
        if (!data_.bands.first().roots.isEmpty()) pin(HeatmapCell{0, 0}, true);
        return;
    }
    const int last = int(data_.bands.size()) - 1;
    const int b = std::clamp(current->band, 0, last);
    const std::optional<MosaicGeometry> geometry = geometryOf(b);
    const int columns = geometry ? geometry->columns : kDefaultColumns;
    const int size = int(data_.bands[b].roots.size());
    // Cells run row by row, so a vertical step adds a whole row: index 30 with 24 columns and dy 1
    // gives 54. In a band of 50 roots that is past the end and lands on the next band's first
    // cell; the column is not carried over.
    int n = current->index + dx + dy * columns;
    HeatmapCell next{b, n};
    if (n < 0) {
        next = b == 0 ? HeatmapCell{0, 0} : HeatmapCell{b - 1, int(data_.bands[b - 1].roots.size()) - 1};
    } else if (n >= size) {
        next = b == last ? HeatmapCell{b, size - 1} : HeatmapCell{b + 1, 0};
    }
    // An empty band yields index -1 from its end or 0 from its start, both out of range, and the
    // pin then stays where it was.
    if (next.index < 0 || next.index >= data_.bands[next.band].roots.size()) return;
    pin(next, true);
}

bool HeatmapController::activateCell() {
    const std::optional<ResolvedCell> cell = resolve(pinned.peek() ? pinned.peek() : hovered.peek());
    if (!cell) return false;
    actOnRoot(cell->root, cell->level);
    return true;
}

}  // namespace app
