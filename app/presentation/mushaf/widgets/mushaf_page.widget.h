#pragma once
// The view of one mushaf page: the frame (header, footer, paper) around the line grid, the line
// overlays with their fades, a cached picture while the pager moves or when a turn lands on a
// recorded page, the idle recording of the next pages, and word hit tests. A fitted page fills its
// slot; a width-fitted one is as tall as its lines and scrolls inside its slot.

#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/mushaf/widgets/mushaf_grid.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_highlight_fade.h"
#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class QScrollArea;

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace app {

class MushafPageService;
class MushafFontService;
class MushafColorConfigService;

class MushafPageWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool scrollable = false;
        double sideInset = 0;
        MushafPageRasterCache* rasterCache = nullptr;
        const platform::Rx<bool>* scrollActive = nullptr;
        std::function<void()> onLabelTap;
        // Reduced motion: every highlight change snaps.
        bool reduceMotion = false;
        // The khatma bookmark button after the surah label (needs the Quran service).
        bool khatmaButton = false;
        // Records the page and the pages a reader turns to next into the raster cache in idle
        // time, and shows a recorded page when a turn lands on it.
        bool idleRasters = false;
        // Once the page has painted, draws the line bitmaps of the pages a reader turns to next
        // (this many pages on, and back) on the line threads, so that a turn to one only copies
        // its lines; 0 prepares nothing. A fitted page only.
        int neighbourStep = 0;
    };

    MushafPageWidget(int page, MushafOverlayInputs* inputs, Options options, QWidget* parent = nullptr);
    ~MushafPageWidget() override;

    int page() const { return page_; }
    void setPage(int page);
    void setReduceMotion(bool reduce);

    // The word under a point in this view's coordinates.
    std::optional<MushafWordHit> hitTestWord(QPointF point) const;
    // Whether a press there is the page label's (the number or the header opens the navigation).
    bool labelAt(QPointF point) const;

    const PageRenderModelPtr& boundModel() const { return model_; }
    MushafPageOverlayState* overlayState() const { return overlay_.get(); }
    MushafFadeClock* fadeClock() const { return clock_; }
    const QList<QRectF>& lineRects() const { return lineRects_; }
    // The grid's rectangle in this view's coordinates (moves with the scroll of a width-fitted page).
    QRectF gridRect() const;
    // The header, grid and footer in this view's coordinates.
    MushafPageFrameLayout frameRects() const;
    // The vertical scroll of a width-fitted page; null for a fitted one.
    QScrollArea* scrollArea() const { return scroll_; }
    bool rasterQuiet() const;
    // Whether the last paint drew the cached picture instead of the live lines.
    bool lastPaintUsedRaster() const { return lastPaintUsedRaster_; }

    QSize sizeHint() const override { return {420, 800}; }

    // Off: a first paint draws every line's text itself (tests compare the two).
    static bool& parallelLineText();
    // Off: a live paint fills the whole paper before its lines, not a band of rows ahead of each
    // (tests compare the two); the paints that filled it in bands so far.
    static bool& paperInBands();
    static qint64 paintsWithPaperInBands();

    // The neighbour pages whose line bitmaps are drawn for the current placement, in the order
    // they were prepared; whether a round is still under way; rounds begun so far.
    QList<int> preparedNeighbours() const;
    bool preparingNeighbours() const { return prep_.running; }
    int neighbourRounds() const { return prep_.rounds; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Sets the scroll view between the chrome's rows as far as they show; `holdLines` keeps the
    // lines where they are on the screen while the rows slide.
    void placeScroll(bool holdLines);
    friend class MushafPageColumn;
    // The widget the page is painted on: the scrolled column, or this view.
    QWidget* surface() const;
    QPoint surfaceOffset() const;
    MushafPageFrameLayout frame() const;
    int columnHeightFor(int width) const;
    void paintPage(QPainter& p, const QRect& dirty);
    void refresh();
    void attach();
    void detach();
    void syncModel();
    void releaseLayouts();
    bool animates() const;
    void rebuildGeometry();
    QString nameFor(int surah) const;
    // The lines whose text bitmaps this paint lacks, each with its job.
    std::vector<std::pair<MushafLinePainter*, LineTextJob>> missingLineText(QPainter& p, const QRect& dirty,
                                                                            QPointF gridOrigin);
    void prepareLineOrnaments(const QTransform& gridPlacement, const QRect& dirty, QPointF gridOrigin,
                              const MushafLineTextBatch& batch);
    void forDirtyLines(QPainter& p, const QRect& dirty, QPointF gridOrigin,
                       const std::function<void(MushafLinePainter&)>& f);
    void prepareLineThreads();
    void scheduleIdleRasters();
    void stepIdleRasters();
    void scheduleNeighbours(const QTransform& gridPlacement, QSizeF gridSize);
    void stepNeighbours();
    void drawNeighbourLines();
    QCoro::Task<> loadNeighbour(int page, int token);
    void stopNeighbours();
    void releaseNeighbour(int page);

    int page_;
    MushafOverlayInputs* inputs_;
    Options options_;
    MushafPageService* pages_ = nullptr;
    MushafFontService* fonts_ = nullptr;
    MushafColorConfigService* config_ = nullptr;
    MushafFadeClock* clock_ = nullptr;
    std::unique_ptr<MushafPageOverlayState> overlay_;
    PageRenderModelPtr model_;
    const LineLayouts* layouts_ = nullptr;
    LineLayouts heldLayouts_;
    QList<QRectF> lineRects_;
    QList<std::optional<LineFit>> lineFits_;
    std::vector<std::unique_ptr<MushafLinePainter>> painters_;
    QSizeF geometrySize_;
    std::vector<QMetaObject::Connection> pageConnections_;
    std::vector<QMetaObject::Connection> lineConnections_;
    bool lastPaintUsedRaster_ = false;
    class MushafKhatmaButton* khatma_ = nullptr;
    // Idle recording: the targets of the current page, the retries left while one is not ready,
    // and the page whose targets all have rasters.
    class QTimer* idleTimer_ = nullptr;
    QList<int> idleTargets_;
    int idleRetries_ = 0;
    int idleSettledPage_ = 0;
    bool forward_ = true;
    // A turn landed on this page and nothing has been painted live since.
    bool turnLanded_ = false;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    // Neighbour preparation. Each held page keeps its shaped lines (retained in the layout cache)
    // and its model (watched); its bitmaps live in the line painter's shared store, in its budget.
    struct HeldNeighbour {
        int page = 0;
        PageRenderModelPtr model;
        bool ready = false;
        qint64 bytes = 0;
    };
    struct Neighbours {
        int page = 0;  // the page the round is for
        QTransform placement;
        QSizeF gridSize;
        QList<int> queue;
        int current = 0;  // the page being shaped or drawn
        std::vector<HeldNeighbour> held;
        std::shared_ptr<std::atomic<bool>> cancelled;
        int token = 0;
        int rounds = 0;
        bool running = false;
    } prep_;
    class QTimer* prepTimer_ = nullptr;
};

}  // namespace app
