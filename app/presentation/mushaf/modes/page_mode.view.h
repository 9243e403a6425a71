#pragma once
// The reader's page mode: whole mushaf pages in a right-to-left pager of single pages, two-page
// spreads or width-fitted pages, or a vertical list of all 604 pages with dividers. It follows and
// drives the reader's current page, owns the page raster cache and the scroll gate, and warms and
// records the pages around the current one in idle time (page_mode.view.warm.cpp).

#include "app/presentation/mushaf/layout/mushaf_reading.layout.h"
#include "app/presentation/mushaf/modes/mushaf_mode_view_handle.h"
#include "app/presentation/mushaf/modes/mushaf_scroll_gate.h"
#include "app/presentation/mushaf/widgets/mushaf_grid.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_highlight_fade.h"
#include "platform/views/page_view.h"
#include "platform/views/scrolling.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class MushafPageService;
class MushafFontService;
class MushafColorConfigService;
class MushafPageSlot;

class PageModeView : public QWidget, public MushafModeViewHandle {
    Q_OBJECT
public:
    struct Options {
        MushafPullSearchSink* search = nullptr;
        std::function<void()> onLabelTap;
        // The height the pull to search is measured against (the screen's, when 0).
        double screenHeight = 0;
        // Idle warm-up and recording (off only to measure what they save).
        bool warmUp = true;
        // The shown page's view prepares the lines of the pages a turn brings (off likewise).
        bool prepareNeighbours = true;
    };

    PageModeView(MushafModeHost* host, MushafOverlayInputs* inputs, Options options, QWidget* parent = nullptr);
    PageModeView(MushafModeHost* host, MushafOverlayInputs* inputs, QWidget* parent = nullptr)
        : PageModeView(host, inputs, Options{}, parent) {}
    ~PageModeView() override;

    // The layout the reader's page area resolved for its window; the view follows every change.
    void setReadingLayout(const MushafReadingLayout& layout);
    const MushafReadingLayout& readingLayout() const { return layout_; }

    QCoro::Task<> jumpToPage(int page, bool animate) override;
    std::optional<QCoro::Task<>> scrollScreenful(bool forward) override;
    int pageStep() const override { return spread() ? 2 : 1; }
    bool scrollIdle() const override { return gate_->scrollIdle(); }

    MushafScrollGate& gate() const { return *gate_; }
    MushafPageRasterCache& rasters() const { return *rasters_; }
    platform::PageView* pager() const { return pager_; }
    platform::IndexedList* list() const { return list_; }
    // The built slot that shows a page, if any.
    MushafPageSlot* slotFor(int page) const;
    bool forward() const { return forward_; }
    // Pages whose layouts the last idle warm-up asked for, in order (and those it settled).
    const QList<int>& lastWarmed() const { return lastWarmed_; }
    const QList<int>& lastSettled() const { return lastSettled_; }
    bool recordingPending() const { return rasterTimer_ != 0 || rasterScheduled_; }
    int rasterRetries() const { return rasterRetries_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool spread() const { return pagerSpread_ && layout_.arrangement != MushafPageArrangement::vertical; }
    void buildArrangement();
    platform::PageView* ensurePager(bool spread, bool widthFit);
    void releasePager();
    void ensureList();
    void syncListRows();
    void onListPositions();
    void onPageMoved(int page);
    QWidget* buildPagerItem(int index);
    // A pager's slot prepares the pages a turn brings (neighbourStep on and back); the list's rows
    // are built as they come near instead.
    MushafPageSlot* makeSlot(int page, bool scrollable, double sideInset, QWidget* parent, int neighbourStep = 0);
    double verticalPageHeight() const;
    void afterFrame(std::function<void()> fn);

    // Warm-up and recording.
    void warmAtIdle();
    QCoro::Task<> warmLayouts(int page);
    void beginRasterRound();
    void scheduleRasterFrame();
    void rasterFrame();
    void dropRasters();
    void beginStepWarm();
    void stepWarmFrame();
    bool recordDestination(int page);
    QList<int> rasterTargets(int page) const;
    void cancelRasterTimer();

    MushafModeHost* host_;
    MushafOverlayInputs* inputs_;
    Options options_;
    MushafPageService* pages_ = nullptr;
    MushafFontService* fonts_ = nullptr;
    MushafColorConfigService* config_ = nullptr;
    MushafScrollGate* gate_ = nullptr;
    std::unique_ptr<MushafPageRasterCache> rasters_;
    std::unique_ptr<MushafPullSearchHost> pull_;
    MushafReadingLayout layout_;
    bool layoutGiven_ = false;
    std::optional<QSizeF> lastSize_;
    bool forward_ = true;
    int lastPage_ = 1;

    QPointer<platform::PageView> pager_;
    QPointer<MushafWheelPageTurner> wheel_;
    bool pagerSpread_ = false;
    bool pagerWidthFit_ = false;
    QPointer<platform::IndexedList> list_;
    int listInitialIndex_ = 0;
    bool listPlaced_ = false;
    int lastReported_ = 0;
    double listPageHeight_ = 0;
    double listInset_ = -1;

    quint64 rasterTimer_ = 0;
    bool rasterScheduled_ = false;
    int rasterRetries_ = 0;
    bool stepWarming_ = false;
    int stepOrigin_ = 0;
    bool destinationDone_ = false;
    QList<int> lastWarmed_;
    QList<int> lastSettled_;
    bool disposed_ = false;
};

}  // namespace app
