#pragma once
// "خريطة الجذور": every root of the root index as one dot, in seven bands by how often it
// occurs in the Quran, coloured by the learner's level. Loading, failure with retry, the narrow
// list (bands that open and close, a word sheet per root) and, from 900 wide, the desk with the
// index column, the mosaics that answer hover, pin and keys, and from 1280 the inspector.
//
// The frame, states, narrow list, word sheet and entry live in full_heatmap.screen.cpp; the
// desk, search and keys in full_heatmap.screen.wide.cpp.

#include "app/presentation/heatmap/heatmap.open.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/heatmap/controllers/heatmap.controller.h"
#include "platform/views/ticker.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QScrollArea;
class QKeyEvent;

namespace app {

class BandPanel;
class BandIndexPanel;
class GlassButton;
class LegendChips;
class MapSearchField;
class RingsHero;
class RootsMapInspector;

// The lit background, drawn again only when the palette or the size changes.
class HeatmapBackground : public QWidget {
    Q_OBJECT
public:
    explicit HeatmapBackground(QWidget* parent);
    int rasterCount() const { return rasters_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap cache_;
    const void* drawnTheme_ = nullptr;
    int rasters_ = 0;
};

class FullHeatmap : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kInspectorFrom = 1280;

    enum class Body { loading, failed, narrow, wide, wideWithInspector };

    explicit FullHeatmap(std::optional<std::array<int, 3>> initialCounts = {}, QWidget* parent = nullptr);
    ~FullHeatmap() override;

    HeatmapController* controller() { return controller_.get(); }
    Body body() const { return body_; }
    std::optional<int> levelFilter() const { return filter_; }
    void toggleLevelFilter(int level);
    bool entered() const { return entered_; }
    double introValue() const { return intro_; }
    double pulseOpacity() const { return pulse_; }

    // What is on screen now (null when the current layout has none).
    BandPanel* bandPanel(int band) const;
    RingsHero* hero() const;
    LegendChips* legend() const;
    GlassButton* learnNewRootsControl() const;
    QWidget* retryButton() const;
    MapSearchField* searchField() const;
    RootsMapInspector* inspector() const;
    RootsMapInspector* pinnedInspector() const;
    BandIndexPanel* bandIndex() const;
    QScrollArea* bandList() const;
    QWidget* mapFocus() const;
    HeatmapBackground* background() const { return background_; }
    // The item's entry progress (0 to 1), as the stagger gives it.
    static double revealProgress(int item, double intro);

    // The desk's keys; true when handled.
    bool onMapKey(QKeyEvent* event);

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Frame and states (full_heatmap.screen.cpp).
    // A transparent scroll area in `parent` with its content widget already in place.
    static QScrollArea* clearScrollArea(QWidget* parent);
    Body bodyFor() const;
    void rebuild();
    void refreshData();
    void layoutFrame();
    QWidget* buildSkeleton();
    QWidget* buildError();
    QWidget* withLevelsFailure(QWidget* body);
    QWidget* buildNarrow();
    QWidget* buildBandList(bool wide, QWidget* parent);
    QWidget* reveal(int item, QWidget* view);
    // The reveal's box alone, made in `parent`, for a view to be made in it.
    QWidget* revealBox(int item, QWidget* parent);
    void applyIntro();
    void playIntro();
    void armAfterTransition();
    void onEntered();
    void startPulse();
    void stopPulse();
    void onPulse(qint64 ms);
    void showWordSheet(const RootModel& root, int level);
    void onCell(int band, int index);
    bool compact() const;

    // The desk (full_heatmap.screen.wide.cpp).
    QWidget* buildWide(bool withInspector);
    QWidget* buildIndexColumn(bool withInspector, QWidget* parent);
    QWidget* buildInspectorColumn(QWidget* parent);
    void refreshCells();
    void revealBand(int band);
    void focusSearch();
    void claimIdleFocus();
    void releaseIdleFocus();

    OwnedController<HeatmapController> owned_;
    std::shared_ptr<HeatmapController> controller_;
    HeatmapBackground* background_;
    QWidget* bar_;
    QWidget* host_;
    QPointer<QWidget> content_;
    Body body_ = Body::loading;
    bool levelsFailed_ = false;  // the body was built under the levels' failure
    std::optional<int> filter_;
    std::array<bool, kHeatmapBandCount> expanded_{};
    bool entered_ = false;
    int listScroll_ = 0;

    // Built parts of the current body.
    QPointer<QScrollArea> list_;
    std::array<QPointer<BandPanel>, kHeatmapBandCount> panels_{};
    QPointer<RingsHero> hero_;
    QPointer<LegendChips> legend_;
    QPointer<GlassButton> cta_;
    QPointer<QWidget> ctaHolder_;
    QPointer<QWidget> retry_;
    QPointer<MapSearchField> search_;
    // The same field as an object, for the event filter: it sees the field's own events while the
    // field is destroyed, when reading it as a MapSearchField is no longer allowed.
    QPointer<QObject> searchWatched_;
    QPointer<RootsMapInspector> inspector_;
    QPointer<RootsMapInspector> pinnedInspector_;
    QPointer<QScrollArea> indexArea_;
    std::optional<HeatmapCell> shownPin_;  // the pin the index column last brought into view
    QPointer<BandIndexPanel> bandIndex_;
    QPointer<GlassButton> learnNew_;
    QPointer<QWidget> mapFocus_;
    QList<QPointer<QWidget>> skeletonBones_;
    QList<std::pair<int, QPointer<QWidget>>> reveals_;

    double intro_ = 0;
    double pulse_ = 1;
    platform::TweenRunner introTween_{this};
    platform::Ticker pulseTicker_{this};
};

}  // namespace app
