/*
 * Lays out a band's roots as a grid of dots, paints them in stacked layers and turns pointer
 * positions into dot indices. A resize or a change of the compact flag recomputes geometry_, which
 * the dots, the rings, hit testing and the accessible cells all share. The layers let mouse events
 * through to the grid, which reports hover to the controller; changes of hover or pin come back
 * through refreshHighlight and leave the dots alone. Without a controller there are no rings and
 * no hover, but a click still calls onCell_.
 */
#include "app/presentation/heatmap/widgets/mosaic_grid.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/heatmap/controllers/heatmap.controller.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/backdrop_group.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace app {

namespace {

// The empty band
const QString kEmptyText = QStringLiteral("لا توجد جذور بهالمجموعة");
constexpr int kEmptyHeight = 28;
constexpr double kEmptyTextSize = 12.5;
// The rings
constexpr double kHoverInkOpacity = 0.55;

}  // namespace

// ---- dots

MosaicDotsLayer::MosaicDotsLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MosaicDotsLayer::setPainter(MosaicPainter painter) {
    // stale_ starts true, so the first painter is accepted even if it matches the default one. It
    // stays true until a paint, so several changes in between cost one raster.
    if (!painter.shouldRepaint(painter_) && !stale_) return;
    painter_ = std::move(painter);
    stale_ = true;
    update();
}

void MosaicDotsLayer::paintEvent(QPaintEvent*) {
    if (platform::BackdropGroup::capturing()) return;  // the glass behind never blurs its own dots
    const qreal dpr = devicePixelRatioF();
    const QSize px = (QSizeF(size()) * dpr).toSize();
    // A new size or device pixel ratio also invalidates the pixmap, even with an unchanged
    // painter.
    if (stale_ || cache_.size() != px) {
        cache_ = QPixmap(px.expandedTo({1, 1}));
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(Qt::transparent);
        QPainter c(&cache_);
        painter_.paint(c);
        stale_ = false;
        ++rasters_;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, cache_);
}

// ---- rings

MosaicHighlightLayer::MosaicHighlightLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MosaicHighlightLayer::setPainter(MosaicHighlightPainter painter) {
    const bool changed = painter.shouldRepaint(painter_);
    // The old painter counts too: when the last ring goes away the new one has none, yet a repaint
    // must erase it. This has to be worked out before painter_ is replaced.
    const bool visible = painter.ringCount() > 0 || painter_.ringCount() > 0;
    painter_ = std::move(painter);
    if (changed && visible) update();
}

void MosaicHighlightLayer::paintEvent(QPaintEvent*) {
    if (platform::BackdropGroup::capturing()) return;
    ++paints_;
    QPainter p(this);
    painter_.paint(p);
}

// ---- the grid

MosaicGrid::MosaicGrid(int band, HeatmapController* interaction, std::function<void(int)> onCell, QWidget* parent)
    : QWidget(parent), band_(band), interaction_(interaction), onCell_(std::move(onCell)) {
    setObjectName(QStringLiteral("heatmap.mosaic.%1").arg(band));
    setLayoutDirection(Qt::LeftToRight);  // dots run left to right whatever the app's direction
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    dots_ = new MosaicDotsLayer(this);
    if (interaction_) {
        highlight_ = new MosaicHighlightLayer(this);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        auto refresh = [this] { refreshHighlight(); };
        platform::ever(interaction_->hovered, this, refresh);
        platform::ever(interaction_->pinned, this, refresh);
    }
    // A table of the band's roots, one cell a dot in the dots' rows; the pinned one is selected,
    // and pressing a cell opens it as a tap does.
    platform::declareSemantics(
        this, platform::Semantics::grid([this] { return count(); }, [this] { return geometry_.columns; },
                                        [this](int i) {
                                            platform::Semantics::Part cell;
                                            cell.name = names_.value(i);
                                            std::optional<HeatmapCell> pinned;
                                            if (interaction_) pinned = interaction_->pinned.peek();
                                            cell.selected = pinned && pinned->band == band_ && pinned->index == i;
                                            // Rounded outward to whole pixels, so the accessible
                                            // cell covers the whole dot.
                                            cell.rect = geometry_.rectOf(i).toAlignedRect();
                                            cell.press = [this, i] {
                                                if (onCell_) onCell_(i);
                                            };
                                            return cell;
                                        },
                                        [this] { return title_; }).walked());
    onThemeChanged(this, [this] {
        refreshDots();
        refreshHighlight();
    });
}

int MosaicGrid::columnsFor(double width, bool compact) {
    if (compact) return kMinColumns;
    // One gap is added because n cells have n - 1 gaps. A width of 600 gives 602.5 / 22.5, so 26
    // columns; a width of 400 would give 17 and is raised to 24, with smaller cells instead.
    return std::max(kMinColumns, int(std::floor((width + MosaicGeometry::kGap) / kTargetStep)));
}

void MosaicGrid::setBand(const HeatmapBand& band, std::optional<int> filter, bool compact) {
    levels_ = band.levels;
    names_.clear();
    // A root without text still adds an empty name, so the indices of names_ match those of
    // band.roots.
    for (const RootModel& r : band.roots) names_ << r.root.value_or(QString());
    title_ = band.config.title;
    bandColor_ = band.config.color;
    filter_ = filter;
    const bool relayoutNeeded = compact != compact_;
    // Has to be stored before relayout, which reads it for both the column count and the height.
    compact_ = compact;
    if (relayoutNeeded) relayout();
    refreshDots();
    refreshHighlight();
    updateGeometry();
    update();
}

int MosaicGrid::heightForWidth(int width) const {
    if (levels_.isEmpty()) return kEmptyHeight;
    // Computed from the width asked about and not from geometry_, since a layout may query widths
    // the grid does not have yet.
    const MosaicGeometry g = MosaicGeometry::fit(columnsFor(width, compact_), width);
    // Rounded up so the last row is not cut: 48 dots at a width of 600 make two rows, 43.85 high,
    // which becomes 44.
    return int(std::ceil(g.sizeFor(int(levels_.size())).height()));
}

QSize MosaicGrid::sizeHint() const {
    // 300 stands in until the grid has a width of its own.
    const int w = width() > 0 ? width() : 300;
    return {w, heightForWidth(w)};
}

void MosaicGrid::resizeEvent(QResizeEvent*) { relayout(); }

void MosaicGrid::relayout() {
    const int w = width();
    // Without a width the previous geometry stays in use.
    if (w <= 0) return;
    geometry_ = MosaicGeometry::fit(columnsFor(w, compact_), w);
    if (interaction_) interaction_->recordGeometry(band_, geometry_);
    const int h = heightForWidth(w);
    // setFixedHeight can raise a resize event that calls relayout again; the comparison ends that
    // loop once the height is right.
    if (height() != h) setFixedHeight(h);
    const QRect area(0, 0, w, h);
    dots_->setGeometry(area);
    if (highlight_) highlight_->setGeometry(area);
    refreshDots();
    refreshHighlight();
}

void MosaicGrid::refreshDots() {
    // With no levels the dots layer is hidden and paintEvent writes the empty text in its place.
    dots_->setVisible(!levels_.isEmpty());
    dots_->setPainter(MosaicPainter{&LiquidTheme::of(this), levels_, filter_, geometry_});
}

void MosaicGrid::refreshHighlight() {
    if (!highlight_ || !interaction_) return;
    const LiquidTheme& t = LiquidTheme::of(this);
    // Each interactive grid gets here on a change of hover or pin, whichever band it concerns; the
    // layer then skips the repaint if it had no ring and gets none.
    highlight_->setPainter(MosaicHighlightPainter{band_, geometry_, int(levels_.size()), interaction_->hovered.peek(),
                                                  interaction_->pinned.peek(), withAlpha(t.ink, kHoverInkOpacity),
                                                  QColor::fromRgba(bandColor_)});
}

void MosaicGrid::paintEvent(QPaintEvent*) {
    if (!levels_.isEmpty() || platform::BackdropGroup::capturing()) return;
    QPainter p(this);
    p.setFont(heatmapFont(this, kEmptyTextSize, 500));
    p.setPen(LiquidTheme::of(this).inkMuted);
    drawPageText(p, rect(), Qt::AlignCenter, kEmptyText, layoutDirection());
}

void MosaicGrid::mouseMoveEvent(QMouseEvent* e) {
    // Past the last dot indexAt gives no index, so the empty end of the last row is reported as no
    // hover.
    if (interaction_) interaction_->onHover(band_, geometry_.indexAt(e->position(), count()));
    QWidget::mouseMoveEvent(e);
}

void MosaicGrid::leaveEvent(QEvent* e) {
    if (interaction_) interaction_->onHover(band_, std::nullopt);
    QWidget::leaveEvent(e);
}

void MosaicGrid::mouseReleaseEvent(QMouseEvent* e) {
    // A release can arrive from outside the grid after a press inside it; the rect test keeps that
    // from opening a cell.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        if (const std::optional<int> i = geometry_.indexAt(e->position(), count()); i && onCell_) onCell_(*i);
    }
    QWidget::mouseReleaseEvent(e);
}

}  // namespace app
