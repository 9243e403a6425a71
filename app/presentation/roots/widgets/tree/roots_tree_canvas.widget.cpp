#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "platform/views/curves.h"

#include <QMap>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace app {

namespace {

// Leaf colours by level, light then dark.
constexpr QRgb kLevelLight[3] = {0xFF4363D8, 0xFFC9A227, 0xFF3CB44B};
constexpr QRgb kLevelDark[3] = {0xFF7FA0FF, 0xFFE3BE55, 0xFF5FD177};
constexpr QRgb kInkLight = 0xFF1F4A2C, kInkDark = 0xFFB9CDB3;
constexpr QRgb kShadeDeep = 0xFF10241B;
// Ground shadow.
constexpr double kShadowGrowth = 0.25, kShadowWidth = 104, kShadowHeight = 11, kRootsTreeCanvasShadowOpacity = 0.07;
// Branches.
constexpr double kBranchOpacity = 0.52, kBranchOpacityStep = 0.05, kBranchOpacityMin = 0.16;
// A branch that leaves the view is cut into pieces to stroke only those it shows: up to this
// many, one every so many pixels of its length on screen.
constexpr int kBranchPieces = 24;
constexpr double kBranchPiecePx = 48;
// A branch is stroked as a line with a corner every few pixels on screen (a chord of 12 px
// strays under half a pixel from a curve of 40 px radius).
constexpr double kBranchStepPx = 12;
constexpr double kRoundCapsFromPx = 3;
constexpr int kBranchMaxSteps = 64;
// A whole frame is painted by up to this many threads at once, in bands of about so many rows.
constexpr int kMaxPaintBands = 8;
constexpr int kBandRows = 96;
// How long a whole frame waits for a thread of the pool to take its bands before painting them
// itself.
constexpr int kPoolWaitMs = 50;
// Leaves.
constexpr double kRevealRamp = 0.06, kGrowIn = 0.16;
// A leaf is drawn when its blade (or the highlight's ring) reaches within this many pixels of
// the view: the margin is on screen, so a zoomed view does not draw the leaves far beyond it.
constexpr double kCullMarginPx = 3;
constexpr double kTwigOpacity = 0.34, kTwigWidth = 1.3;
constexpr double kBudOutline = 0.55, kBudFill = 0.14, kBudStroke = 1.5;
constexpr double kLeafOpacity = 0.95, kLightenBy = 0.38, kDeepenBy = 0.34;
constexpr double kBladeLength = 2.55;
// A blade's corners per curve by its length on screen.
constexpr int kBladeStepsSmall = 2, kBladeStepsMedium = 4, kBladeStepsLarge = 10;
constexpr double kBladeSmallPx = 6, kBladeMediumPx = 24;
constexpr double kHighlightScale = 1.3, kHighlightOutline = 1.8, kHighlightOutlineOpacity = 0.9;
constexpr double kRingWidth = 2.2, kRingRadius = 1.7, kRingGap = 5, kRingLift = 1.27;
// Hover.
constexpr double kHoverRing = 1.4, kHoverOpacity = 0.75, kHoverRadius = 1.9, kHoverGap = 4;
// Leaves converge to one size between these zooms.
constexpr double kPullFrom = 1.6, kPullSpan = 2.4;
// Wheel and pinch.
constexpr double kWheelStep = 1.2;

QColor mixed(QColor a, QColor b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF()));
}

QColor withOpacity(QColor c, double o) {
    c.setAlphaF(float(std::clamp(o, 0.0, 1.0) * c.alphaF()));
    return c;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The unit blade as a polygon of that many points per curve: a leaf is drawn with as many
// corners as its size on screen needs, and no curve is flattened again for every frame.
const QPolygonF& unitBladePolygon(int perCurve) {
    static const std::array<QPolygonF, 3> polygons = [] {
        // The blade's four quadratic curves (base at the origin, tip at (0, -1)).
        const QPointF pts[4][3] = {{{0, 0}, {0.44, -0.26}, {0.32, -0.62}},
                                   {{0.32, -0.62}, {0.2, -0.9}, {0, -1}},
                                   {{0, -1}, {-0.2, -0.9}, {-0.32, -0.62}},
                                   {{-0.32, -0.62}, {-0.44, -0.26}, {0, 0}}};
        std::array<QPolygonF, 3> out;
        const int steps[3] = {kBladeStepsSmall, kBladeStepsMedium, kBladeStepsLarge};
        for (int k = 0; k < 3; ++k)
            for (const auto& q : pts)
                for (int i = 0; i < steps[k]; ++i) {
                    const double t = double(i) / steps[k], u = 1 - t;
                    out[k] << q[0] * (u * u) + q[1] * (2 * u * t) + q[2] * (t * t);
                }
        return out;
    }();
    return polygons[perCurve <= kBladeStepsSmall ? 0 : perCurve <= kBladeStepsMedium ? 1 : 2];
}

// deviceScale: device pixels per design unit, for the level of detail.
void drawBlade(QPainter& p, const TreeLeaf& leaf, double size, const QPen& pen, const QBrush& brush, double deviceScale) {
    const QPointF d = leaf.position - leaf.anchor;
    const double angle = d.x() * d.x() + d.y() * d.y() >= 0.01 ? std::atan2(d.y(), d.x()) : double(leaf.hash % 628) / 100;
    const double turn = angle + M_PI / 2 + (double(int((leaf.hash / 128) % 100) - 50) / 100) * 0.5;
    const double length = size * kBladeLength;
    const double onScreen = length * deviceScale;
    const QTransform base = p.worldTransform();
    QTransform m = base;
    m.translate(leaf.position.x(), leaf.position.y());
    m.rotateRadians(turn);
    m.scale(length, length);
    p.setWorldTransform(m);
    p.setPen(pen);
    p.setBrush(brush);
    p.drawPolygon(unitBladePolygon(onScreen < kBladeSmallPx ? kBladeStepsSmall : onScreen < kBladeMediumPx ? kBladeStepsMedium : kBladeStepsLarge));
    p.setWorldTransform(base);
}

// A blade's picture: drawn once for a size on screen (device pixels along its length), its
// colour and its turn, then copied at the leaf's pixel while the size stays within 2 % of it.
struct LeafSprite {
    double length = 0;
    QRgb color = 0;
    QImage image;
    QPoint origin;  // the picture's top left from the leaf's pixel
};
constexpr double kSpriteSlack = 0.02;
// Larger blades are filled as they are: their pictures would cost more memory than time.
constexpr double kSpriteMaxLengthPx = 96;

// The point of a branch's curve at t.
QPointF curveAt(const TreeBranch& b, double t) {
    const double u = 1 - t;
    return b.start * (u * u) + b.control * (2 * u * t) + b.end * (t * t);
}

// The control point of the piece of a branch's curve from t0 to t1 (the curve's blossom there).
QPointF pieceControl(const TreeBranch& b, double t0, double t1) {
    return b.start * ((1 - t0) * (1 - t1)) + b.control * ((1 - t0) * t1 + t0 * (1 - t1)) + b.end * (t0 * t1);
}

// The branch's curve up to share `upTo` of its length (growing), cut into pieces, as lines through
// as many points as each piece's length on screen needs (deviceScale: device pixels per design
// unit); only the pieces that meet the rectangle (grown by the reach) when one is given: a zoomed
// view strokes the few hundred pixels it shows of a long branch, not the thousands beyond its
// edges. A piece has the same corners whatever the rectangle, so a strip painted alone matches
// the whole frame. map: where the points go (none: as they are).
void addVisiblePieces(QPainterPath& out, const TreeBranch& b, double upTo, const std::optional<QRectF>& visible, double reach,
                      double deviceScale, const QTransform* map) {
    auto at = [map](QPointF q) { return map ? map->map(q) : q; };
    const std::optional<QRectF> v = visible ? std::optional(visible->adjusted(-reach, -reach, reach, reach)) : std::nullopt;
    bool open = false;
    // A short branch is a piece or two: each piece costs the stroker a subpath however short.
    const double onScreen = (QLineF(b.start, b.control).length() + QLineF(b.control, b.end).length()) * upTo * deviceScale;
    const int pieces = std::clamp(int(std::ceil(onScreen / kBranchPiecePx)), 1, kBranchPieces);
    for (int i = 0; i < pieces; ++i) {
        const double t0 = upTo * i / pieces, t1 = upTo * (i + 1) / pieces;
        // A piece's hull: its ends and its control point. Compared by its edges: a straight
        // piece's hull has no width or no height, and an empty rectangle meets nothing.
        const QPointF a = curveAt(b, t0), c = curveAt(b, t1), k = pieceControl(b, t0, t1);
        if (v) {
            const bool meets = std::max({a.x(), c.x(), k.x()}) >= v->left() && std::min({a.x(), c.x(), k.x()}) <= v->right() &&
                               std::max({a.y(), c.y(), k.y()}) >= v->top() && std::min({a.y(), c.y(), k.y()}) <= v->bottom();
            if (!meets) {
                open = false;
                continue;
            }
        }
        if (!open) out.moveTo(at(a));
        open = true;
        const double length = (QLineF(a, k).length() + QLineF(k, c).length()) * deviceScale;
        const int steps = std::clamp(int(std::ceil(length / kBranchStepPx)), 1, kBranchMaxSteps);
        for (int s = 1; s <= steps; ++s) out.lineTo(at(curveAt(b, t0 + (t1 - t0) * s / steps)));
    }
}

// Moves an image's pixels by whole pixels; the rows and columns that come in from the edges keep
// what they held.
void scrollPixels(QImage& image, QPoint by) {
    const int w = image.width(), h = image.height(), dx = by.x(), dy = by.y();
    if (std::abs(dx) >= w || std::abs(dy) >= h || (dx == 0 && dy == 0)) return;
    constexpr int kBytes = 4;
    const size_t count = size_t(w - std::abs(dx)) * kBytes;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto moveRow = [&](int y) {
        std::memmove(bits + y * stride + std::max(dx, 0) * kBytes, bits + (y - dy) * stride + std::max(-dx, 0) * kBytes, count);
    };
    if (dy > 0)
        for (int y = h - 1; y >= dy; --y) moveRow(y);
    else
        for (int y = 0; y < h + dy; ++y) moveRow(y);
}

// A frame's bands, taken in turn by whichever threads run it; done counts the bands painted.
struct PaintBands {
    PaintBands(int count, std::function<void(int)> paint) : count(count), paint(std::move(paint)) {}
    void run() {
        begun.release();
        for (int i = next++; i < count; i = next++) {
            paint(i);
            done.release();
        }
    }
    const int count;
    const std::function<void(int)> paint;
    std::atomic<int> next = 0;
    QSemaphore begun, done;
};

}  // namespace

QColor treeLevelColor(int leafLevel, bool dark) {
    const int i = std::clamp(leafLevel, 0, 2);
    return QColor::fromRgba(dark ? kLevelDark[i] : kLevelLight[i]);
}

QString treeLevelLabel(int leafLevel) {
    switch (leafLevel) {
        case 2: return QStringLiteral("فهمت جيدًا");
        case 1: return QStringLiteral("فهم بسيط");
        default: return QStringLiteral("قراءة");
    }
}

QColor treeInkColor(bool dark) { return QColor::fromRgba(dark ? kInkDark : kInkLight); }

QTransform TreeCamera::clamp(const QTransform& t, QSizeF view) {
    const double s = std::clamp(scaleOf(t), kMinScale, kMaxScale);
    const double w = view.width(), h = view.height();
    const double x = std::clamp(t.dx(), std::min(0.0, w * (1 - s)), 0.0);
    const double y = std::clamp(t.dy(), std::min(0.0, h * (1 - s)), 0.0);
    return QTransform(s, 0, 0, s, x, y);
}

struct TreeLeafSprites {
    QMutex lock;
    QHash<qsizetype, LeafSprite> byLeaf;  // by the leaf's index in the model
};

namespace {
// Copies the blade of a fully grown leaf from its picture (made now when its size or colour
// moved); false when the painter's transform turns or shears, or the blade is large: the caller
// fills it itself.
bool drawBladeSprite(QPainter& p, const TreeLeaf& leaf, qsizetype index, double size, QColor color,
                     TreeLeafSprites& sprites) {
    const QTransform device = p.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0) return false;
    const double length = size * kBladeLength * device.m11();
    if (length > kSpriteMaxLengthPx || length < 1) return false;
    const QRgb rgba = color.rgba();
    LeafSprite sprite;
    {
        QMutexLocker hold(&sprites.lock);
        const auto it = sprites.byLeaf.constFind(index);
        if (it != sprites.byLeaf.cend()) sprite = *it;
    }
    // In device pixels: the painter's own ratio scales a plain transform. The picture carries it from
    // when it is made; set at each copy, it would copy the shared picture first.
    const qreal dpr = p.device()->devicePixelRatioF();
    if (sprite.image.isNull() || std::abs(length / sprite.length - 1) > kSpriteSlack || sprite.color != rgba ||
        sprite.image.devicePixelRatio() != dpr) {
        const double drawn = length;
        const QPointF d = leaf.position - leaf.anchor;
        const double angle = d.x() * d.x() + d.y() * d.y() >= 0.01 ? std::atan2(d.y(), d.x()) : double(leaf.hash % 628) / 100;
        const double turn = angle + M_PI / 2 + (double(int((leaf.hash / 128) % 100) - 50) / 100) * 0.5;
        QTransform m;
        m.rotateRadians(turn);
        m.scale(drawn, drawn);
        const QPolygonF& blade =
            unitBladePolygon(drawn < kBladeSmallPx ? kBladeStepsSmall : drawn < kBladeMediumPx ? kBladeStepsMedium : kBladeStepsLarge);
        const QRect box = m.map(blade).boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.setTransform(m * QTransform::fromTranslate(-box.left(), -box.top()));
        ip.setPen(Qt::NoPen);
        ip.setBrush(color);
        ip.drawPolygon(blade);
        ip.end();
        image.setDevicePixelRatio(dpr);
        sprite = {drawn, rgba, image, box.topLeft()};
        QMutexLocker hold(&sprites.lock);
        sprites.byLeaf.insert(index, sprite);
    }
    const QPointF at = device.map(leaf.position);
    const QPoint pixel(int(std::lround(at.x())) + sprite.origin.x(), int(std::lround(at.y())) + sprite.origin.y());
    p.save();
    p.resetTransform();
    p.drawImage(QPointF(pixel) / dpr, sprite.image);
    p.restore();
    return true;
}
}  // namespace

// Everything the tree layer's pixels depend on.
struct RootsTreeCanvas::FrameKey {
    double growth, detail, zoom;
    TreeFit fit;
    std::optional<QRectF> visible;
    const TreeModel* model;
    double labelFade;
    std::optional<QString> highlighted, hidden;
    QColor ink, backing, text;
    bool dark;
    QTransform camera;
    QSize size;
    qreal dpr;
    bool operator==(const FrameKey& o) const { return samePicture(o) && visible == o.visible && camera == o.camera; }
    // All but the camera and the visible rectangle.
    bool samePicture(const FrameKey& o) const {
        return growth == o.growth && detail == o.detail && zoom == o.zoom && fit == o.fit && model == o.model &&
               labelFade == o.labelFade && highlighted == o.highlighted && hidden == o.hidden && ink == o.ink &&
               backing == o.backing && text == o.text && dark == o.dark && size == o.size && dpr == o.dpr;
    }
    // When `next` is this frame panned by whole device pixels (the visible rectangle moved with
    // the camera), by how many.
    std::optional<QPoint> panTo(const FrameKey& next) const {
        if (!samePicture(next) || camera.m11() != next.camera.m11() || camera.m22() != next.camera.m22() ||
            camera.m12() != 0 || camera.m21() != 0 || next.camera.m12() != 0 || next.camera.m21() != 0 ||
            visible.has_value() != next.visible.has_value())
            return std::nullopt;
        const QPointF moved = QPointF(next.camera.dx() - camera.dx(), next.camera.dy() - camera.dy());
        const QPointF device = moved * dpr;
        const QPoint whole(int(std::lround(device.x())), int(std::lround(device.y())));
        constexpr double kEpsilon = 1e-6;
        if (std::abs(device.x() - whole.x()) > kEpsilon || std::abs(device.y() - whole.y()) > kEpsilon) return std::nullopt;
        if (visible) {
            const QPointF expected = visible->topLeft() - QPointF(moved.x() / camera.m11(), moved.y() / camera.m22());
            if (std::abs(next.visible->width() - visible->width()) > kEpsilon ||
                std::abs(next.visible->height() - visible->height()) > kEpsilon ||
                QLineF(expected, next.visible->topLeft()).length() > kEpsilon)
                return std::nullopt;
        }
        return whole;
    }
};

RootsTreeCanvas::RootsTreeCanvas(QWidget* parent) : QWidget(parent), sprites_(std::make_unique<TreeLeafSprites>()) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    onThemeChanged(this);
    connect(&hoveredRoot, &platform::RxBase::changed, this, [this] {
        setCursor(hoveredRoot.peek() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    });
}

RootsTreeCanvas::~RootsTreeCanvas() = default;

void RootsTreeCanvas::setRoots(QList<TreeRoot> roots) {
    if (roots == roots_) return;
    roots_ = std::move(roots);
    modelDirty_ = true;
    ensureModel();
    update();
}

void RootsTreeCanvas::setBuds(QStringList buds) {
    if (buds == buds_) return;
    buds_ = std::move(buds);
    modelDirty_ = true;
    ensureModel();
    update();
}

void RootsTreeCanvas::setGrowth(double growth) {
    if (growth == growth_) return;
    growth_ = growth;
    update();
}

void RootsTreeCanvas::setDetail(double detail) {
    if (detail == detail_) return;
    detail_ = detail;
    update();
}

void RootsTreeCanvas::setZoom(double zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    update();
}

void RootsTreeCanvas::setVisibleRect(std::optional<QRectF> rect) {
    if (rect == visible_) return;
    visible_ = rect;
    update();
}

void RootsTreeCanvas::setHighlightedRoot(std::optional<QString> root) {
    if (root == highlighted_) return;
    highlighted_ = std::move(root);
    update();
}

void RootsTreeCanvas::setHiddenRoot(std::optional<QString> root) {
    if (root == hidden_) return;
    hidden_ = std::move(root);
    update();
}

void RootsTreeCanvas::setInteractive(bool on) {
    interactive_ = on;
    setMouseTracking(on);
    if (!on) hoveredRoot.set(std::nullopt);
    update();
}

void RootsTreeCanvas::setOnLayout(LayoutReport report) {
    onLayout_ = std::move(report);
    lastReportedFit_.reset();
    ensureModel();
}

void RootsTreeCanvas::setCamera(const QTransform& camera) {
    if (camera == camera_) return;
    camera_ = camera;
    update();
}

std::shared_ptr<const TreeModel> RootsTreeCanvas::model() {
    ensureModel();
    return model_;
}

void RootsTreeCanvas::ensureModel() {
    const TreeFit fit = this->fit();
    if (modelDirty_) {
        // Roots hash by text and level, so a changed level is a new signature as well.
        inputSignature_ = qHashMulti(0, qHashRange(roots_.begin(), roots_.end()), qHashRange(buds_.begin(), buds_.end()));
        modelDirty_ = false;
    }
    if (!model_ || fit.design != modelDesign_ || inputSignature_ != modelSignature_) {
        model_ = TreeModel::build(fit.design, roots_, buds_);
        ++modelBuilds_;
        modelDesign_ = fit.design;
        modelSignature_ = inputSignature_;
        lastReportedFit_.reset();
        frameKey_.reset();
        sprites_->byLeaf.clear();
        labelsByLeaf_.clear();
    }
    scheduleLayoutReport();
}

void RootsTreeCanvas::scheduleLayoutReport() {
    if (!onLayout_ || !model_) return;
    const TreeFit fit = this->fit();
    if (lastReportedFit_ && *lastReportedFit_ == fit) return;
    lastReportedFit_ = fit;
    QHash<QString, QPointF> points;
    for (const TreeLeaf& leaf : model_->leaves) points.insert(leaf.root, leaf.position * fit.scale + fit.offset);
    // After the frame, never while the view is being laid out or painted.
    QTimer::singleShot(0, this, [this, points] {
        if (onLayout_) onLayout_(points);
    });
}

double RootsTreeCanvas::labelFade() const { return clamp01((zoom_ - kLabelsFrom) / kLabelsSpan); }

double RootsTreeCanvas::leafRadius(double base, double mean, double zoom) {
    const double pull = clamp01((zoom - kPullFrom) / kPullSpan);
    const double z = zoom == 1 ? 1 : std::pow(zoom, 0.6);
    return (base + (mean - base) * pull) / z;
}

QPointF RootsTreeCanvas::toCanvas(QPointF widgetPoint) const { return camera_.inverted().map(widgetPoint); }

std::optional<TreeLeaf> RootsTreeCanvas::leafAt(QPointF point) {
    ensureModel();
    if (!model_) return std::nullopt;
    const TreeFit fit = this->fit();
    const QPointF q = fit.toDesign(point);
    const double tol = std::max(kMinTolerance, kTapTolerancePx / (zoom_ * fit.scale));
    std::optional<TreeLeaf> best;
    double bestD = 0;
    model_->leavesNear(q, tol, [&](const TreeLeaf& leaf) {
        if (leaf.reveal > detail_) return true;
        const QPointF d = leaf.position - q;
        const double d2 = d.x() * d.x() + d.y() * d.y();
        if (best && !(d2 < bestD)) return true;
        const double reach = leaf.radius + tol;
        if (d2 <= reach * reach) {
            best = leaf;
            bestD = d2;
        }
        return true;
    });
    return best;
}

void RootsTreeCanvas::paintEvent(QPaintEvent*) {
    ensureModel();
    const ThemeData& theme = AppTheme::of(this);
    const bool dark = theme.isDark();
    if (labelsDark_ != dark || labelInk_ != std::pair(theme.colorScheme.surface, theme.colorScheme.onSurface)) {
        labels_.clear();
        labelImages_.clear();
        labelsByLeaf_.clear();
        labelsDark_ = dark;
        labelInk_ = {theme.colorScheme.surface, theme.colorScheme.onSurface};
    }
    const TreeFit fit = this->fit();
    const qreal dpr = devicePixelRatioF();
    FrameKey key{growth_,
                 detail_,
                 zoom_,
                 fit,
                 visible_,
                 model_.get(),
                 labelFade(),
                 highlighted_,
                 hidden_,
                 treeInkColor(dark),
                 theme.colorScheme.surface,
                 theme.colorScheme.onSurface,
                 dark,
                 camera_,
                 size(),
                 dpr};
    if (!frameKey_ || !(*frameKey_ == key)) {
        // One buffer for every frame of a size: a new one is a few megabytes to map and touch.
        const QSize pixels = (QSizeF(size()) * dpr).toSize();
        std::optional<QPoint> pan;
        if (frameKey_ && frame_.size() == pixels) pan = frameKey_->panTo(key);
        if (frame_.size() != pixels) frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        frame_.setDevicePixelRatio(dpr);
        // A pan moves the last frame's pixels and paints only the strips that came into view.
        std::optional<QList<QRect>> parts;
        if (pan) {
            scrollPixels(frame_, *pan);
            const QRegion strips = QRegion(QRect(QPoint(0, 0), pixels)) - QRegion(QRect(*pan, pixels));
            parts.emplace(strips.begin(), strips.end());
        }
        paintParts(fit, parts);
        frameKey_ = std::make_unique<FrameKey>(key);
    }
    QPainter p(this);
    p.drawImage(0, 0, frame_);
    if (interactive_ && onLeafTap_) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(camera_);
        paintHover(p, fit);
    }
}

void RootsTreeCanvas::paintParts(const TreeFit& fit, const std::optional<QList<QRect>>& parts) {
    const qreal dpr = frame_.devicePixelRatio();
    const bool dark = AppTheme::of(this).isDark();
    const QTransform toCanvas = camera_.inverted();
    // Each part in the canvas's own coordinates (what it shows of the tree), within the visible
    // rectangle; none: the whole frame.
    struct Part {
        std::optional<QRectF> device, cull;
    };
    QList<Part> todo;
    if (!parts) {
        ++wholeFrames_;
        frame_.fill(Qt::transparent);
        todo.append({std::nullopt, visible_});
    } else {
        for (const QRect& r : *parts) {
            const QRectF logical(QPointF(r.topLeft()) / dpr, QSizeF(r.size()) / dpr);
            QRectF cull = toCanvas.mapRect(logical);
            if (visible_) cull &= *visible_;
            todo.append({logical, cull});
        }
    }
    for (const Part& part : todo) {
        if (part.device) {
            QPainter clear(&frame_);
            clear.setCompositionMode(QPainter::CompositionMode_Source);
            clear.fillRect(*part.device, Qt::transparent);
        }
        if (part.cull && part.cull->isEmpty()) continue;
        const QRect rows = part.device ? QRectF(part.device->topLeft() * dpr, part.device->size() * dpr).toAlignedRect() & frame_.rect()
                                       : frame_.rect();
        if (rows.isEmpty()) continue;
        // A whole frame is cut into bands of rows, each culled to what it shows, painted by the
        // pool's threads as each takes the next: most of the work lies in the crown, and a thread
        // given half the rows would wait on the one given the crown. A strip that came into view
        // is one band, and so is a frame when the pool has one thread. Painted from a pool thread,
        // the raster engine blends each span batch in place instead of handing it to the pool and
        // waiting. The UI thread waits, so nothing changes meanwhile.
        const int threads = part.device ? 1 : std::clamp(QThreadPool::globalInstance()->maxThreadCount(), 1, kMaxPaintBands);
        const int bands = threads == 1 ? 1 : std::max(threads, (rows.height() + kBandRows - 1) / kBandRows);
        uchar* bits = frame_.bits();
        const qsizetype stride = frame_.bytesPerLine();
        auto paintBand = [this, &fit, &part, &toCanvas, &rows, bands, dark, dpr, bits, stride, w = frame_.width(),
                          format = frame_.format()](int i) {
            const int y0 = rows.top() + rows.height() * i / bands, y1 = rows.top() + rows.height() * (i + 1) / bands;
            if (y1 <= y0) return;
            // The band's rows of the frame, as a picture of their own.
            QImage band(bits + y0 * stride, w, y1 - y0, stride, format);
            band.setDevicePixelRatio(dpr);
            const QRectF logical(0, y0 / dpr, w / dpr, (y1 - y0) / dpr);
            std::optional<QRectF> cull = toCanvas.mapRect(logical);
            if (part.cull) *cull &= *part.cull;
            if (cull->isEmpty()) return;
            QPainter fp(&band);
            fp.setRenderHint(QPainter::Antialiasing);
            if (part.device) fp.setClipRect(part.device->translated(0, -y0 / dpr));
            fp.setTransform(camera_ * QTransform::fromTranslate(0, -y0 / dpr));
            paintTree(fp, fit, cull, dark);
        };
        // A thread of the pool may still be finishing the last frame's blending when this one
        // starts: it is queued for, not skipped (the UI thread's own fills go through the pool and
        // would wait on the bands). Shared, so that a thread that comes late, once every band is
        // taken, finds nothing left and touches nothing of this frame.
        const auto work = std::make_shared<PaintBands>(bands, paintBand);
        for (int t = 0; t < std::min(threads, bands); ++t) QThreadPool::globalInstance()->start([work] { work->run(); });
        // Labels are laid out and drawn here, with the fonts of the UI thread: while they fade in,
        // into their own layer as the bands are painted.
        std::optional<QRectF> V;
        if (part.cull) V = fit.toDesignRect(*part.cull);
        const double fade = labelFade();
        if (fade > 0 && fade < 1) paintLabelLayer(fit, V, part.device, dpr);
        // A pool kept busy by other work: this thread paints the bands itself.
        if (!work->begun.tryAcquire(1, kPoolWaitMs)) work->run();
        work->done.acquire(bands);
        if (fade > 0) {
            QPainter fp(&frame_);
            fp.setRenderHint(QPainter::Antialiasing);
            if (part.device) fp.setClipRect(*part.device);
            if (fade < 1) {
                fp.setOpacity(fade);
                fp.drawImage(QPointF(0, 0), labelLayer_);
            } else {
                fp.setTransform(camera_);
                paintLabels(fp, fit, V);
            }
        }
    }
}

void RootsTreeCanvas::paintTree(QPainter& p, const TreeFit& fit, const std::optional<QRectF>& cull, bool dark) {
    if (!model_) return;
    const QColor ink = treeInkColor(dark);
    const double g = growth_, z = zoom_;
    // Device pixels per design unit under the camera.
    const double zs = fit.scale * TreeCamera::scaleOf(camera_);
    std::optional<QRectF> V;
    if (cull) V = fit.toDesignRect(*cull);

    p.save();
    p.translate(fit.offset);
    p.scale(fit.scale, fit.scale);

    // Ground shadow.
    const double t = platform::Curves::easeOut.transform(clamp01(g / kShadowGrowth));
    if (t > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(ink, kRootsTreeCanvasShadowOpacity * t));
        p.drawEllipse(QPointF(fit.design.width() / 2, model_->groundY), kShadowWidth * t / 2, kShadowHeight / 2);
    }

    // Branches: only their visible pieces, laid out in the view's pixels when the painter only
    // scales and moves: the stroke's outline is then filled as it is, not mapped point by point.
    p.setBrush(Qt::NoBrush);
    const QTransform world = p.transform();
    const bool plain = world.type() <= QTransform::TxScale && world.m11() == world.m22() && world.m11() > 0;
    if (plain) {
        p.save();
        p.resetTransform();
    }
    for (const TreeBranch& b : model_->branches) {
        const double l = clamp01((g - b.growStart) / (b.growEnd - b.growStart));
        if (l <= 0) continue;
        if (V && !b.bounds().intersects(*V)) continue;
        QPen pen(withOpacity(ink, std::clamp(kBranchOpacity - kBranchOpacityStep * b.depth, kBranchOpacityMin, kBranchOpacity)));
        pen.setWidthF(b.thickness / z * (plain ? world.m11() : 1));
        // Round ends where they show (they close the joints of thick branches); flat on thin ones.
        pen.setCapStyle(b.thickness * fit.scale >= kRoundCapsFromPx ? Qt::RoundCap : Qt::FlatCap);
        p.setPen(pen);
        QPainterPath shown;
        addVisiblePieces(shown, b, l >= 1 ? 1.0 : platform::Curves::easeOutCubic.transform(l), V, b.thickness / z, zs,
                         plain ? &world : nullptr);
        if (!shown.isEmpty()) p.drawPath(shown);
    }
    if (plain) p.restore();

    // Leaves.
    const double twig = clamp01((z - kTwigsFrom) / kTwigsSpan);
    const QColor white(255, 255, 255);
    const QColor deep = QColor::fromRgba(kShadeDeep);
    const double mean = model_->meanLeafRadius;
    QMap<int, QList<QLineF>> twigs;
    auto flushTwigs = [&] {
        for (auto it = twigs.cbegin(); it != twigs.cend(); ++it) {
            QColor c = ink;
            c.setAlpha(std::clamp(it.key(), 0, 255) * c.alpha() / 255);
            QPen pen(c);
            pen.setWidthF(kTwigWidth / z);
            // Flat ends: a twig is a few pixels wide, and a round end is a curve to flatten per twig.
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLines(it.value());
        }
        twigs.clear();
    };
    const TreeLeaf* highlightedLeaf = nullptr;
    double highlightedSize = 0;
    struct Shown {
        const TreeLeaf* leaf;
        double k, h, u;
    };
    QList<Shown> shown;
    shown.reserve(model_->leaves.size());
    for (const TreeLeaf& leaf : model_->leaves) {
        if (hidden_ && leaf.root == *hidden_) continue;
        const double h = clamp01((detail_ - leaf.reveal) / kRevealRamp);
        if (h <= 0) continue;
        double k = clamp01((g - leaf.growthDelay) / kGrowIn);
        if (k <= 0) continue;
        const double u = leafRadius(leaf.radius, mean, z);
        const bool highlighted = highlighted_ && leaf.root == *highlighted_;
        const double bladeReach = (highlighted ? u * kHighlightScale * (kRingLift + kRingRadius) + (kRingGap + kRingWidth) / z
                                               : u * kBladeLength) +
                                  kCullMarginPx / zs;
        const bool bladeSeen = !V || V->adjusted(-bladeReach, -bladeReach, bladeReach, bladeReach).contains(leaf.position);
        // A twig reaches from its anchor, which may be in view while its leaf is not.
        const double reach = kTwigWidth / z;
        const bool twigSeen = twig > 0 && (bladeSeen || QRectF(leaf.anchor, leaf.position).normalized()
                                                             .adjusted(-reach, -reach, reach, reach)
                                                             .intersects(*V));
        if (!bladeSeen && !twigSeen) continue;
        if (k < 1) k = platform::Curves::easeOutCubic.transform(k);
        if (twigSeen) {
            // Twigs of one opacity go in one stroke (most share it once grown and revealed), all
            // under the blades.
            const int alpha = int(std::round(twig * kTwigOpacity * k * h * 255));
            twigs[alpha].append(QLineF(leaf.anchor, leaf.position));
        }
        if (bladeSeen) shown.append({&leaf, k, h, u * k});
    }
    flushTwigs();
    for (const Shown& s : shown) {
        const TreeLeaf& leaf = *s.leaf;
        const double k = s.k, h = s.h, u = s.u;
        const QColor base = treeLevelColor(leaf.level, dark);
        if (leaf.bud) {
            QPen outline(withOpacity(treeLevelColor(0, dark), kBudOutline * k));
            outline.setWidthF(kBudStroke / z / std::max(u * kBladeLength, 0.001));
            drawBlade(p, leaf, u, outline, Qt::NoBrush, zs);
            drawBlade(p, leaf, u, Qt::NoPen, withOpacity(treeLevelColor(0, dark), kBudFill * k), zs);
        } else {
            const double w = double((leaf.hash / 16) % 100) / 100;
            const QColor tone = w >= 0.5 ? mixed(base, white, (w - 0.5) * kLightenBy) : mixed(base, deep, (0.5 - w) * kDeepenBy);
            const QColor fill = withOpacity(tone, k * kLeafOpacity * h);
            // A growing or revealing leaf changes every frame: filled as it is.
            const bool still = k >= 1 && h >= 1 && sprites_;
            if (!still || !drawBladeSprite(p, leaf, &leaf - model_->leaves.data(), u * (0.4 + 0.6 * h), fill, *sprites_))
                drawBlade(p, leaf, u * (0.4 + 0.6 * h), Qt::NoPen, fill, zs);
        }
        if (highlighted_ && leaf.root == *highlighted_) {
            highlightedLeaf = &leaf;
            highlightedSize = u;
        }
    }
    // The highlighted leaf on top of every other.
    if (highlightedLeaf) {
        const TreeLeaf& leaf = *highlightedLeaf;
        const QColor base = treeLevelColor(leaf.level, dark);
        const double hu = kHighlightScale * highlightedSize;
        drawBlade(p, leaf, hu, Qt::NoPen, base, zs);
        QPen outline(withOpacity(white, kHighlightOutlineOpacity));
        outline.setWidthF(kHighlightOutline / z / std::max(hu * kBladeLength, 0.001));
        drawBlade(p, leaf, hu, outline, Qt::NoBrush, zs);
        QPointF centre = leaf.position;
        const QPointF d = leaf.position - leaf.anchor;
        const double len = std::hypot(d.x(), d.y());
        if (len >= 0.1) centre += d / len * (hu * kRingLift);
        QPen ring(base);
        ring.setWidthF(kRingWidth / z);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        const double radius = hu * kRingRadius + kRingGap / z;
        p.drawEllipse(centre, radius, radius);
    }
    p.restore();
}

void RootsTreeCanvas::paintHover(QPainter& p, const TreeFit& fit) {
    const std::optional<QString>& hovered = hoveredRoot.peek();
    if (!hovered || labelFade() >= 1 || !model_) return;
    const TreeLeaf* leaf = nullptr;
    for (const TreeLeaf& l : model_->leaves)
        if (l.root == *hovered) {
            leaf = &l;
            break;
        }
    if (!leaf || (hidden_ && leaf->root == *hidden_) || leaf->reveal > detail_) return;
    const bool dark = AppTheme::of(this).isDark();
    const double zs = zoom_ * fit.scale;
    p.save();
    p.translate(fit.offset);
    p.scale(fit.scale, fit.scale);
    QPen ring(withOpacity(treeLevelColor(leaf->level, dark), kHoverOpacity));
    ring.setWidthF(kHoverRing / zs);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    const double radius = leafRadius(leaf->radius, model_->meanLeafRadius, zoom_) * kHoverRadius + kHoverGap / zs;
    p.drawEllipse(leaf->position, radius, radius);
    p.restore();
    paintLabel(p, *leaf, fit, false);
}

void RootsTreeCanvas::resizeEvent(QResizeEvent*) {
    ensureModel();
    update();
}

void RootsTreeCanvas::requestCamera(const QTransform& t) {
    if (onCameraRequest_) onCameraRequest_(TreeCamera::clamp(t, QSizeF(size())));
}

void RootsTreeCanvas::zoomAround(QPointF widgetPoint, double factor) {
    const double s = TreeCamera::scaleOf(camera_);
    const double next = std::clamp(s * factor, TreeCamera::kMinScale, TreeCamera::kMaxScale);
    if (std::abs(next - s) < 1e-9) return;
    const QPointF treePoint = (widgetPoint - QPointF(camera_.dx(), camera_.dy())) / s;
    const QPointF t = widgetPoint - treePoint * next;
    requestCamera(QTransform(next, 0, 0, next, t.x(), t.y()));
}

void RootsTreeCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressAt_ = e->position();
    pressCamera_ = camera_;
    dragging_ = false;
}

void RootsTreeCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (pressAt_ && (e->buttons() & Qt::LeftButton)) {
        const QPointF delta = e->position() - *pressAt_;
        if (!dragging_ && std::hypot(delta.x(), delta.y()) >= kTapSlopPx && onCameraRequest_) dragging_ = true;
        if (dragging_) {
            QTransform t = pressCamera_;
            t = QTransform(t.m11(), 0, 0, t.m22(), t.dx() + delta.x(), t.dy() + delta.y());
            requestCamera(t);
            return;
        }
    }
    if (interactive_ && onLeafTap_) {
        const std::optional<TreeLeaf> leaf = leafAt(toCanvas(e->position()));
        hoveredRoot.set(leaf ? std::optional<QString>(leaf->root) : std::nullopt);
    }
}

void RootsTreeCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    const bool wasDrag = dragging_;
    pressAt_.reset();
    dragging_ = false;
    if (wasDrag || !onLeafTap_) return;
    if (const std::optional<TreeLeaf> leaf = leafAt(toCanvas(e->position()))) onLeafTap_(leaf->root);
}

void RootsTreeCanvas::leaveEvent(QEvent*) { hoveredRoot.set(std::nullopt); }

void RootsTreeCanvas::wheelEvent(QWheelEvent* e) {
    if (!onCameraRequest_) return QWidget::wheelEvent(e);
    const bool zoomKey = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!e->pixelDelta().isNull() && !zoomKey) {
        // A touchpad's two-finger scroll pans.
        requestCamera(QTransform(camera_.m11(), 0, 0, camera_.m22(), camera_.dx() + e->pixelDelta().x(),
                                 camera_.dy() + e->pixelDelta().y()));
    } else {
        const double notches = e->angleDelta().y() / 120.0;
        if (notches != 0) zoomAround(e->position(), std::pow(kWheelStep, notches));
    }
    e->accept();
}

bool RootsTreeCanvas::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture && onCameraRequest_) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            zoomAround(mapFromGlobal(g->globalPosition()), 1 + g->value());
            return true;
        }
    }
    return QWidget::event(e);
}

}  // namespace app
