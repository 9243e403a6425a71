#pragma once
// The strip of miniature pages in the reader's bottom row: the neighbourhood of the current page
// as small tiles (or two-page spreads) with their numbers, the nearest one enlarged and tinted.
// A tap steps to a tile, a horizontal drag moves the strip item by item and settles on release,
// a long press scrubs the whole mushaf (the strip dims and a track with a page bubble comes up),
// and the arrow, Page and Home/End keys step it while it has the focus. The minimap controller
// owns the position and the pages; the bar draws it and eases the strip onto new items.

#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class TweenRunner;
}

namespace app {

class MushafController;
class MushafViewController;

struct MushafStripMetrics {
    bool paired = false;
    double numberBand = 12;
    double numberFont = 9.6;
    double tileHeight = 30;
    double pageWidth = 26;
    double unitWidth = 26;
    MinimapPitch pitch;

    static MushafStripMetrics of(bool paired, double height);
    bool operator==(const MushafStripMetrics& o) const {
        return paired == o.paired && numberBand == o.numberBand && numberFont == o.numberFont &&
               tileHeight == o.tileHeight && pageWidth == o.pageWidth && unitWidth == o.unitWidth && pitch == o.pitch;
    }
};

class MushafMinimapBar : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSettleMs = 220;
    static constexpr double kSettleMinMs = 150;
    static constexpr double kSettlePerItemMs = 60;
    static constexpr double kSettleMaxMs = 420;
    static constexpr double kSettleEpsilon = 0.004;
    static constexpr double kScrubDim = 0.42;
    static constexpr qint64 kScrubFadeMs = 160;
    static constexpr double kScrubEdge = 26;
    static constexpr qint64 kLongPressMs = 500;
    static constexpr double kDragSlop = 8;
    static constexpr double kFocusRing = 2;
    static constexpr double kFocusRadius = 14;

    explicit MushafMinimapBar(QWidget* parent = nullptr);
    ~MushafMinimapBar() override;

    // What the painter draws: a fractional item index.
    double drawnOffset() const { return drawn_; }
    const MushafStripMetrics& metrics() const { return metrics_; }
    bool settleRunning() const;
    bool hasPendingThen() const { return bool(then_); }
    // 0 idle .. 1 scrubbing, as drawn.
    double scrubShown() const { return scrubShown_; }

    // The fraction of the whole mushaf at strip x: 0 at the right end, 1 at the left.
    static double scrubFractionAt(double x, double width);
    // The left edge of the scrub bubble for a page in a strip of this width.
    static double bubbleLeft(int page, double width);

    // The bar's intents (the gestures and keys call these).
    void stepBy(int items);
    void stepTo(int item);
    void animateTo(double target, std::function<void()> then = {});

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void declareSemantics();
    void syncMetrics();
    bool wantsPaired() const;
    void onOffset();
    void stopSettle();
    void followScrub();
    void longPress();
    void cancelLongPress();
    void paintStrip(QPainter& p, double opacity);
    void paintScrub(QPainter& p);

    MushafMinimapController* minimap_ = nullptr;
    MushafController* reader_ = nullptr;
    MushafViewController* view_ = nullptr;
    MushafStripMetrics metrics_;
    double drawn_ = 0;
    double settleFrom_ = 0, settleTo_ = 0;
    std::function<void()> then_;
    platform::TweenRunner* settle_ = nullptr;
    platform::TweenRunner* scrubFade_ = nullptr;
    double scrubShown_ = 0;
    bool focusRing_ = false;
    bool scopeWatched_ = false;
    // Pointer
    std::optional<QPointF> downAt_;
    bool dragging_ = false;
    bool scrubbing_ = false;
    std::optional<quint64> longPressTimer_;
    double lastX_ = 0;
    qint64 lastMoveMs_ = 0;
    double velocity_ = 0;
};

}  // namespace app
