#pragma once
// The roots tree's drawing surface, used by the small tree of the roots home and by the tree
// screen: fits the design space into its size, keeps the model until the design size or the
// roots change, paints the tree (culled to the visible rectangle, labels faded in with the
// zoom), and turns hover and taps into leaves. On the tree screen it also carries the camera
// (a pan-and-zoom transform) and reports the user's drags, wheel turns and pinches as camera
// requests, kept within the tree's edges.

#include "app/presentation/roots/widgets/tree/tree.model.h"
#include "platform/registry/rx.h"

#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace app {

// The three leaf colour levels: "قراءة", "فهم بسيط", "فهمت جيدًا".
QColor treeLevelColor(int leafLevel, bool dark);
QString treeLevelLabel(int leafLevel);
// Branches, twigs and the ground shadow.
QColor treeInkColor(bool dark);

struct TreeLeafSprites;

// The camera kept within the tree: scale 1..10 and no margin beyond the view's edges.
struct TreeCamera {
    static constexpr double kMinScale = 1, kMaxScale = 10;
    static QTransform clamp(const QTransform& t, QSizeF view);
    static double scaleOf(const QTransform& t) { return std::max(std::abs(t.m11()), std::abs(t.m22())); }
};

class RootsTreeCanvas : public QWidget {
    Q_OBJECT
public:
    using LeafTap = std::function<void(const QString&)>;
    using LayoutReport = std::function<void(const QHash<QString, QPointF>&)>;
    using CameraRequest = std::function<void(const QTransform&)>;

    // The label layer fades in between these zooms; twigs show from kTwigsFrom.
    static constexpr double kLabelsFrom = 3.2, kLabelsSpan = 1.2;
    static constexpr double kTwigsFrom = 1.4, kTwigsSpan = 1.1;
    static constexpr double kTapTolerancePx = 22, kMinTolerance = 10;
    static constexpr double kTapSlopPx = 6;

    explicit RootsTreeCanvas(QWidget* parent = nullptr);
    ~RootsTreeCanvas() override;

    void setRoots(QList<TreeRoot> roots);
    void setBuds(QStringList buds);
    void setGrowth(double growth);
    void setDetail(double detail);
    void setZoom(double zoom);
    // In the canvas's own (untransformed) coordinates; none draws everything.
    void setVisibleRect(std::optional<QRectF> rect);
    void setHighlightedRoot(std::optional<QString> root);
    void setHiddenRoot(std::optional<QString> root);
    void setInteractive(bool on);
    void setOnLeafTap(LeafTap tap) { onLeafTap_ = std::move(tap); }
    void setOnLayout(LayoutReport report);
    // The pan-and-zoom camera applied to the whole drawing; with a request handler the canvas
    // turns drags, wheel turns and pinches into new (clamped) cameras.
    void setCamera(const QTransform& camera);
    void setOnCameraRequest(CameraRequest request) { onCameraRequest_ = std::move(request); }

    const QList<TreeRoot>& roots() const { return roots_; }
    const QStringList& buds() const { return buds_; }
    double growth() const { return growth_; }
    double detail() const { return detail_; }
    double zoom() const { return zoom_; }
    QTransform camera() const { return camera_; }
    std::optional<QString> highlightedRoot() const { return highlighted_; }
    std::optional<QString> hiddenRoot() const { return hidden_; }
    TreeFit fit() const { return TreeFit::of(QSizeF(size())); }
    // The model for the current size and roots (built now when due).
    std::shared_ptr<const TreeModel> model();
    int modelBuilds() const { return modelBuilds_; }
    // How many frames were painted whole: a pan moves the last frame and paints what came in.
    int wholeFrames() const { return wholeFrames_; }

    // The leaf at a point of the canvas's own coordinates, or none.
    std::optional<TreeLeaf> leafAt(QPointF point);
    platform::Rx<std::optional<QString>> hoveredRoot;
    double labelFade() const;
    // The leaf's radius in design units at the current zoom.
    static double leafRadius(double base, double mean, double zoom);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool event(QEvent*) override;

private:
    struct FrameKey;
    void ensureModel();
    void scheduleLayoutReport();
    // The frame, or only these parts of it (device pixels) after a pan moved its pixels.
    void paintParts(const TreeFit& fit, const std::optional<QList<QRect>>& parts);
    // cull: what to draw, in the canvas's own coordinates (none: everything). Safe from a pool
    // thread while the UI thread waits.
    void paintTree(QPainter& p, const TreeFit& fit, const std::optional<QRectF>& cull, bool dark);
    void paintLabels(QPainter& p, const TreeFit& fit, std::optional<QRectF> visible);
    // The labels' layer while they fade in; area: the part of the view painted now, in its
    // pixels (none: the whole view).
    void paintLabelLayer(const TreeFit& fit, std::optional<QRectF> visible, std::optional<QRectF> area, qreal dpr);
    void paintLabel(QPainter& p, const TreeLeaf& leaf, const TreeFit& fit, bool highlighted);
    // A label's picture under a leaf the camera places; the painter draws in the view's pixels.
    void drawLabelPicture(QPainter& p, const QTransform& camera, const TreeLeaf& leaf, const TreeFit& fit);
    void paintHover(QPainter& p, const TreeFit& fit);
    const QStaticText& labelFor(const QString& root);
    QFont labelFont() const;
    QPointF toCanvas(QPointF widgetPoint) const;
    void requestCamera(const QTransform& t);
    void zoomAround(QPointF widgetPoint, double factor);

    QList<TreeRoot> roots_;
    QStringList buds_;
    double growth_ = 1, detail_ = 1, zoom_ = 1;
    std::optional<QRectF> visible_;
    std::optional<QString> highlighted_, hidden_;
    bool interactive_ = false;
    LeafTap onLeafTap_;
    LayoutReport onLayout_;
    CameraRequest onCameraRequest_;
    QTransform camera_;

    std::shared_ptr<const TreeModel> model_;
    QSizeF modelDesign_;
    size_t modelSignature_ = 0, inputSignature_ = 0;
    bool modelDirty_ = true;
    int modelBuilds_ = 0;
    int wholeFrames_ = 0;
    std::optional<TreeFit> lastReportedFit_;

    QHash<QString, QStaticText> labels_;
    // Each label's picture (its backing and text), made on first use for the theme's colours.
    QHash<QString, QImage> labelImages_;
    // The same pictures by leaf (the model's order) with where each starts left of its leaf:
    // a frame of many labels then looks none of them up by its text.
    struct LabelPicture {
        double left = 0;
        QImage image;
    };
    const LabelPicture& labelPicture(const TreeLeaf& leaf, qreal dpr);
    std::vector<std::optional<LabelPicture>> labelsByLeaf_;
    std::optional<bool> labelsDark_;
    std::pair<QColor, QColor> labelInk_;

    // The tree layer of the last frame, reused while only the hover changes, and the labels'
    // layer while they fade in (buffers kept for the next frame of the same size).
    QImage frame_, labelLayer_;
    std::unique_ptr<FrameKey> frameKey_;

    // Each grown leaf's blade as drawn at its size of the moment (device pixels, rounded to a
    // fine step), copied into the frames while that size holds: a zoom's frames then fill few
    // blades again. Shared by the bands that paint a frame.
    std::unique_ptr<TreeLeafSprites> sprites_;

    std::optional<QPointF> pressAt_;
    QTransform pressCamera_;
    bool dragging_ = false;
};

}  // namespace app
