#pragma once
// One band's mosaic: a dot per root in a grid that fills the width, with the hover and pin
// rings on a layer of their own over the dots. The dots keep their last drawing and draw again
// only when the levels, the filter, the grid or the palette change; a hover repaints only the
// ring layer of the bands it touches.

#include "app/presentation/heatmap/heatmap_bands.h"
#include "app/presentation/heatmap/widgets/heatmap_painters.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

class HeatmapController;

class MosaicDotsLayer : public QWidget {
    Q_OBJECT
public:
    explicit MosaicDotsLayer(QWidget* parent);
    void setPainter(MosaicPainter painter);
    const MosaicPainter& painter() const { return painter_; }
    // How many times the dots were drawn afresh.
    int rasterCount() const { return rasters_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MosaicPainter painter_;
    QPixmap cache_;
    bool stale_ = true;
    int rasters_ = 0;
};

class MosaicHighlightLayer : public QWidget {
    Q_OBJECT
public:
    explicit MosaicHighlightLayer(QWidget* parent);
    void setPainter(MosaicHighlightPainter painter);
    const MosaicHighlightPainter& painter() const { return painter_; }
    int paintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MosaicHighlightPainter painter_;
    int paints_ = 0;
};

class MosaicGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinColumns = 24;
    static constexpr double kTargetStep = 22.5;

    // With a controller the mosaic is interactive: it reports hover and its grid, and draws the
    // hover and pin rings.
    MosaicGrid(int band, HeatmapController* interaction, std::function<void(int index)> onCell, QWidget* parent = nullptr);

    void setBand(const HeatmapBand& band, std::optional<int> filter, bool compact);
    static int columnsFor(double width, bool compact);
    MosaicGeometry geometry() const { return geometry_; }
    int count() const { return int(levels_.size()); }
    MosaicDotsLayer* dots() const { return dots_; }
    MosaicHighlightLayer* highlight() const { return highlight_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void relayout();
    void refreshDots();
    void refreshHighlight();

    int band_;
    HeatmapController* interaction_;
    std::function<void(int)> onCell_;
    QList<int> levels_;
    QStringList names_;  // the roots, one per dot
    QString title_;
    QRgb bandColor_ = 0;
    std::optional<int> filter_;
    bool compact_ = false;
    MosaicGeometry geometry_;
    MosaicDotsLayer* dots_;
    MosaicHighlightLayer* highlight_ = nullptr;
};

}  // namespace app
