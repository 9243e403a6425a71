#pragma once
// What the roots heatmap knows and does apart from drawing: the load (every root of the root
// index, the learner's levels when signed in, then the server's band totals), the band records
// and the rings' counts, the learn and open actions, and the hovered and pinned dots with the
// search and the arrow walk of the wide desk.
//
// The screen owns it and closes it when it goes; the load checks after every wait that it is
// still open, so a late answer changes nothing. Loading lives in heatmap.controller.cpp, the
// cells, search and keyboard walk in heatmap.controller.cells.cpp.

#include "app/infrastructure/text/arabic_fold.h"
#include "app/presentation/heatmap/heatmap_bands.h"
#include "app/presentation/heatmap/widgets/mosaic_geometry.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QHash>

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

namespace app {

// A cell read out: its band, the root's shown level and the root.
struct ResolvedCell {
    const HeatmapBand* band = nullptr;
    int bandIndex = 0;
    int level = 0;
    RootModel root;
};

class HeatmapController : public platform::Controller {
    Q_OBJECT
public:
    // The column count the walk assumes for a band no mosaic has laid out yet.
    static constexpr int kDefaultColumns = 24;

    // With initial counts (reading, understanding, mastery) the rings show them until the first
    // levels are applied.
    explicit HeatmapController(std::optional<std::array<int, 3>> initialCounts = {}, QObject* parent = nullptr);
    ~HeatmapController() override;

    // Watches the learner's levels and starts the first load.
    void onInit() override;
    void onClose() override;

    platform::Rx<bool> loading{true};
    platform::Rx<bool> failed{false};
    // The learner's levels could not be fetched and none are held: the map stands on what the
    // device holds, without levels, and the screen says so with a retry.
    platform::Rx<std::optional<Failure>> progressFailure;
    // Raised each time the band records or totals were rebuilt.
    platform::Rx<quint64> revision{0};
    platform::Rx<std::optional<HeatmapCell>> hovered;
    platform::Rx<std::optional<HeatmapCell>> pinned;

    const QList<HeatmapBand>& bands() const { return data_.bands; }
    const HeatmapTotals& totals() const { return data_.totals; }
    const QList<RootModel>& roots() const { return roots_; }
    const std::optional<QList<RootsHeatmapSectionModel>>& serverSections() const { return sections_; }

    // Loads and applies everything; also the retry of the failure view.
    QCoro::Task<> loadData();
    void applyProgress(const std::optional<QList<ProgressLevel>>& progress);
    // Asks for the levels again (the progress failure's retry).
    QCoro::Task<> retryProgress();
    std::optional<int> nextBandToLearn() const;

    // Actions (none waits for the page or journey it opens).
    void learnBand(int band, bool unlearnedOnly = false);
    void learnNewRoots();
    // A new root opens a journey on it, a root at level 1 or more its page.
    void actOnRoot(const RootModel& root, int level);
    void learnRoot(const RootModel& root);
    void openRootPage(const QString& root);

    // Cells.
    std::optional<ResolvedCell> resolve(const std::optional<HeatmapCell>& cell) const;
    void onHover(int band, std::optional<int> index);
    void pin(std::optional<HeatmapCell> cell, bool reveal = false);
    void recordGeometry(int band, const MosaicGeometry& geometry);
    std::optional<MosaicGeometry> geometryOf(int band) const;
    // Pins the exact match, else the first that starts with the text, else the first that
    // contains it (over the normalised forms); an empty text changes nothing.
    void searchRoots(const QString& text);
    void stepCell(int dx, int dy);
    // Acts on the pinned, else the hovered root; false when there is none.
    bool activateCell();
    // How many root texts have been normalised since the last load.
    int normalisedCount() const { return normalised_.size(); }

signals:
    // A load began (the loading pulse restarts).
    void loadStarted();
    // A load ended with data (the intro plays when the screen has entered).
    void loaded();
    // A band should be scrolled into view.
    void revealRequested(int band);

private:
    void revealBand(int band);
    const QString& normalisedOf(const QString& text);

    std::optional<std::array<int, 3>> initialCounts_;
    QList<RootModel> roots_;
    std::optional<QList<RootsHeatmapSectionModel>> sections_;
    HeatmapData data_;
    QHash<int, MosaicGeometry> geometries_;
    SearchForms normalised_;
    QMetaObject::Connection progressWatcher_;
};

}  // namespace app
