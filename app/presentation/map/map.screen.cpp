/*
 * Shows the relation map page: a header with the list of graph types, a canvas with the force
 * graph and its overlays, and on wide layouts a side panel with the details of a node. The screen
 * watches the current graph controller and answers its changes by rebuilding the canvas or the
 * panel, while taps, the wheel and keys go back to that controller. The canvas asks the screen for
 * the current graph at each use, so after a change of type the watchers are renewed first and both
 * views are rebuilt from the new graph.
 */
#include "app/presentation/map/map.screen.h"

#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/map/controllers/generic_graph.controller.h"
#include "app/presentation/map/controllers/map.controller.h"
#include "app/presentation/map/graph_providers/graph_data_provider.h"
#include "app/presentation/map/map_node_facts.h"
#include "app/presentation/map/map_viewport.h"
#include "app/presentation/map/widgets/map_canvas_state.h"
#include "app/presentation/map/widgets/map_node_details.h"
#include "app/presentation/map/widgets/map_zoom_controls.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"
#include "platform/views/force_graph.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStaticText>
#include <QTextOption>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// The frame
constexpr int kHeaderWideMax = 480;
constexpr int kHeaderNarrowMax = 600;
constexpr int kHeaderPadding = 12;
constexpr int kHeaderGap = 10;
constexpr int kInfoIcon = 20, kInfoBox = 36;
// The overlays
constexpr int kOverlaySide = 16;
constexpr int kOverlayBottom = 16;
constexpr int kOverlayGap = 8;
// The legend
constexpr int kLegendPadding = 10;
constexpr int kLegendRowHeight = 20;
constexpr int kLegendSwatch = 10;
constexpr int kLegendGap = 8;
constexpr int kLegendRadius = 12;
constexpr double kLegendOpacity = 0.88;
constexpr int kLegendFont = 12;
// The nodes
constexpr int kChipFont = 12;
constexpr double kChipPadX = 8, kChipPadY = 3;
constexpr double kChipRadius = 8;
constexpr double kChipGap = 4;
constexpr double kChipOpacity = 0.92;
constexpr double kOpenOutline = 2, kClosedOutline = 1;
constexpr double kSelectedOutline = 1.5;
// The box under the chip that holds the largest marker.
constexpr double kMarkerBox = 16;
// Room around a node's sprite for its outlines.
constexpr double kSpriteMargin = 2;
// The edges
constexpr double kEdgeWidth = 1;
constexpr double kEdgeOpacity = 0.5;
// The wheel: Qt's notch is 120, the zoom rule reads 100 logical pixels.
constexpr double kNotchAngle = 120, kNotchPixels = 100;
// The information sheet
constexpr double kInfoLineHeight = 1.8;
constexpr double kInfoDialogMax = 560;

const char* kTitle = "الارتباطات";
const char* kTypeCaption = "نوع الارتباطات";
const char* kHint = "اضغط على أي عقدة في الخريطة لعرض تفاصيلها";
const char* kNoData = "لا يوجد بيانات";

QFont chipFont() {
    QFont f = AppTheme::of(nullptr).font();
    f.setPixelSize(kChipFont);
    f.setWeight(QFont::DemiBold);
    return f;
}

// Null when the force node carries other data than a GraphNodeWrapper. The result points into that
// wrapper, so it must not be kept longer than the node's data.
const GraphNodePtr* nodeOf(const platform::ForceNode& n) {
    const auto* w = n.dataAs<GraphNodeWrapper>();
    return w ? &w->node : nullptr;
}

// Labels are laid out once and kept: shaping 200 Arabic labels on every frame of a settling
// layout costs more than the simulation itself. A label with a mark the UI face lacks keeps the
// face that has it.
struct ChipText {
    QStaticText text;
    QFont font;
    QSizeF size;
};
// The returned reference holds only until the next call, which may clear the table or make it
// grow. Copy what is needed, or finish with it first.
const ChipText& chipText(const QString& label) {
    static QHash<QString, ChipText> cache;
    // Taken once, so the kept sizes all rest on the same base font.
    static const QFont base = chipFont();
    constexpr qsizetype kMaxCached = 4000;
    auto it = cache.constFind(label);
    if (it != cache.cend()) return *it;
    // At the limit the whole table is dropped instead of single entries, and labels are shaped
    // again as they are asked for.
    if (cache.size() >= kMaxCached) cache.clear();
    ChipText t;
    t.font = mapLabelFont(base, label);
    const QFontMetricsF metrics(t.font);
    t.text = QStaticText(label);
    QTextOption option;
    // A fixed base direction keeps the order of a label that mixes Arabic with digits or Latin
    // letters independent of its first character.
    option.setTextDirection(Qt::RightToLeft);
    t.text.setTextOption(option);
    t.text.setTextFormat(Qt::PlainText);
    // Lays the text out now. drawNode sets the same font on its painter, since another font would
    // make Qt lay the text out again.
    t.text.prepare(QTransform(), t.font);
    // An empty label has no size, so no chip is drawn and the node's box shrinks to its marker.
    // Otherwise the padding adds 16 to the width and 6 to the height of the text.
    t.size = label.isEmpty() ? QSizeF() : QSizeF(metrics.horizontalAdvance(label) + 2 * kChipPadX, metrics.height() + 2 * kChipPadY);
    return *cache.insert(label, t);
}

QSizeF chipSize(const QString& label) { return chipText(label).size; }

// A node drawn into its box: the label chip on top, the marker below it.
void drawNode(QPainter& p, const QRectF& box, const GraphNode& gn, const GraphNodeStyle& style, bool selected,
              const ThemeData& t) {
    const QString label = mapNodeLabel(gn.label);
    const QSizeF chip = chipSize(label);
    // The marker's centre lies 8 above the bottom of the box, whatever the style's size. nodeBox
    // puts the node's own position at that same point, which is where the edges end, so the two
    // must change together.
    const QPointF anchor(box.center().x(), box.bottom() - kMarkerBox / 2);
    if (!chip.isEmpty()) {
        const QRectF r(box.center().x() - chip.width() / 2, box.top(), chip.width(), chip.height());
        p.setPen(selected ? QPen(t.colorScheme.primary, kSelectedOutline) : QPen(withAlpha(t.colorScheme.outlineVariant, 0.9), 1));
        p.setBrush(withAlpha(t.colorScheme.surface, kChipOpacity));
        p.drawRoundedRect(r, kChipRadius, kChipRadius);
        const ChipText& ct = chipText(label);
        p.setFont(ct.font);
        p.setPen(t.colorScheme.onSurface);
        const QSizeF ts = ct.text.size();
        p.drawStaticText(QPointF(r.center().x() - ts.width() / 2, r.center().y() - ts.height() / 2), ct.text);
    }
    const double size = style.size;
    const QRectF marker(anchor.x() - size / 2, anchor.y() - size / 2, size, size);
    // Only a node with children has an outline round its marker, 2 wide when it is open and 1 when
    // closed. A leaf is a plain dot.
    if (gn.hasChildren)
        p.setPen(QPen(t.colorScheme.primary, gn.isExpanded ? kOpenOutline : kClosedOutline));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(style.color);
    p.drawEllipse(marker);
}

// Each look of a node is drawn once into a sprite and kept: a settling graph repaints every node
// on every frame, and a blit costs a small part of an antialiased chip with its shaped label.
const QImage& nodeSprite(const GraphNode& gn, const GraphNodeStyle& style, bool selected, QSizeF box, const ThemeData& t,
                         qreal dpr) {
    // Images rather than pixmaps: the cache may outlive the application object.
    static QHash<QString, QImage> sprites;
    constexpr qsizetype kMaxSprites = 3000;
    // What drawNode reads has to be part of the key, or an outdated picture would be drawn: the
    // label, the style, the state, the four theme colours and the pixel ratio. The state is packed
    // in bits, 1 for selected, 2 for having children and 4 for expanded, so a selected open node
    // gives 7. The box is left out because nodeBox derives it from the label.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                            .arg(gn.label)
                            .arg(style.color.rgba())
                            .arg(style.size)
                            .arg(int(selected) | int(gn.hasChildren) << 1 | int(gn.isExpanded) << 2)
                            .arg(t.colorScheme.primary.rgba())
                            .arg(t.colorScheme.surface.rgba())
                            .arg(t.colorScheme.onSurface.rgba())
                            .arg(t.colorScheme.outlineVariant.rgba())
                            .arg(dpr);
    auto it = sprites.constFind(key);
    if (it != sprites.cend()) return *it;
    if (sprites.size() >= kMaxSprites) sprites.clear();
    // Half of a pen's width falls outside the shape it outlines, hence a margin on each side of
    // the box.
    const QSizeF full = box + QSizeF(2 * kSpriteMargin, 2 * kSpriteMargin);
    // The extra pixel covers what rounding may cut off. A box of 60 by 40 at ratio 1.5 becomes 64
    // by 44 with its margins, then 96 by 66 pixels, and the image is 97 by 67.
    QImage pm((full * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before painting, drawNode works in logical units and need not know the
    // screen's density.
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        // The painter lives in this block so that it has finished before the image is copied into
        // the table.
        QPainter sp(&pm);
        sp.setRenderHint(QPainter::Antialiasing);
        drawNode(sp, QRectF(QPointF(kSpriteMargin, kSpriteMargin), box), gn, style, selected, t);
    }
    // As with chipText, the reference holds only until the next call.
    return *sprites.insert(key, pm);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

MapLegend::MapLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("map.legend"));
    // Mouse events pass through the legend to the widget under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    onThemeChanged(this);
}

void MapLegend::setProvider(const GenericGraphController* controller) {
    rows_.clear();
    if (controller)
        for (const auto& [key, style] : controller->provider().getNodeStyles()) rows_.append({style.color, style.label});
    // A provider without styles has nothing to explain, so its legend is hidden. Without a
    // controller there are no rows either.
    setVisible(!rows_.isEmpty());
    resize(sizeHint());
    update();
}

QStringList MapLegend::labels() const {
    QStringList out;
    for (const Row& r : rows_) out << r.label;
    return out;
}

QSize MapLegend::sizeHint() const {
    QFont f = AppTheme::of(this).font();
    f.setPixelSize(kLegendFont);
    const QFontMetricsF m(f);
    double w = 0;
    for (const Row& r : rows_) w = std::max(w, m.horizontalAdvance(r.label));
    // The widest label sets the width. Three rows with a longest label of 70 give 70 + 10 + 8 + 20
    // = 108 wide and 3 * 20 + 20 = 80 high.
    return QSize(int(std::ceil(w + kLegendSwatch + kLegendGap + 2 * kLegendPadding)),
                 int(rows_.size() * kLegendRowHeight + 2 * kLegendPadding));
}

void MapLegend::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(t.colorScheme.outlineVariant, 0.8), 1));
    p.setBrush(withAlpha(t.colorScheme.surface, kLegendOpacity));
    // The inset of half a pixel keeps the 1 wide outline wholly inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kLegendRadius, kLegendRadius);
    QFont f = t.font();
    f.setPixelSize(kLegendFont);
    p.setFont(f);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < rows_.size(); ++i) {
        const double y = kLegendPadding + i * kLegendRowHeight;
        // The swatch stands at the start edge and the text fills the rest. In a legend 108 wide
        // the swatch is at 88 from right to left, with the text from 10 to 80; from left to right
        // it is at 10, with the text from 28 to 98.
        const double swatchX = rtl ? width() - kLegendPadding - kLegendSwatch : kLegendPadding;
        p.setPen(Qt::NoPen);
        p.setBrush(rows_[i].color);
        p.drawEllipse(QRectF(swatchX, y + (kLegendRowHeight - kLegendSwatch) / 2.0, kLegendSwatch, kLegendSwatch));
        p.setPen(t.colorScheme.onSurface);
        const QRectF text = rtl ? QRectF(kLegendPadding, y, swatchX - kLegendGap - kLegendPadding, kLegendRowHeight)
                                : QRectF(swatchX + kLegendSwatch + kLegendGap, y,
                                         width() - swatchX - kLegendSwatch - kLegendGap - kLegendPadding, kLegendRowHeight);
        drawPageText(p, text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), rows_[i].label, layoutDirection());
    }
}

// ---------------------------------------------------------------------------------------------

MapCanvas::MapCanvas(MapScreen* screen, QWidget* parent) : QWidget(parent), screen_(screen) {
    setObjectName(QStringLiteral("map.canvas"));
    empty_ = textLabel(QString::fromUtf8(kNoData), AppTheme::of(this).textTheme.bodyLarge, TextTone::onSurfaceVariant,
                       Qt::AlignCenter);
    empty_->setParent(this);
    empty_->setObjectName(QStringLiteral("map.noData"));
    // The buttons look the graph up at each click, so they serve whichever type is current and do
    // nothing when there is no graph.
    zoom_ = new MapZoomControls(
        [this] {
            if (auto* g = screen_->currentGraph()) g->zoomBy(MapScreen::kZoomStep);
        },
        [this] {
            if (auto* g = screen_->currentGraph()) g->zoomBy(MapScreen::kZoomOutStep);
        },
        [this] {
            if (auto* g = screen_->currentGraph()) g->fitToView(QSizeF(size()));
        },
        this);
    legend_ = new MapLegend(this);
    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("map.cardColumn"));
    // The column is shown only while it holds a card, since otherwise it would cover part of the
    // graph.
    column_->hide();
    state_ = new MapCanvasState(
        [this] {
            if (auto* g = screen_->currentGraph()) g->retry();
        },
        this);
}

// This goes by the canvas's own width and is separate from the screen's wide flag, so a narrow
// layout may still have a canvas that is not compact.
bool MapCanvas::isCompact() const { return width() < MapScreen::kCompactBelow; }

// Cheap enough to run on each change, as the view and the card are kept while they still fit the
// graph. The view comes first because the overlays are placed and raised over it.
void MapCanvas::rebuild() {
    rebuildView();
    rebuildOverlays();
    refreshState();
}

void MapCanvas::refreshState() {
    using Mode = MapCanvasState::Mode;
    using Load = GenericGraphController::LoadState;
    const GenericGraphController* g = screen_->currentGraph();
    // Without a graph the mode stays none, and the label set visible by rebuildView stands in the
    // canvas instead.
    Mode mode = Mode::none;
    bool busy = false;
    if (g) {
        // A drawn graph stays on screen whatever a newer load does; the states stand in for none.
        const bool drawn = g->rootNode.peek() != nullptr;
        switch (g->loadState.peek()) {
        case Load::loading: mode = drawn ? Mode::none : Mode::loading; break;
        case Load::empty: mode = drawn ? Mode::none : Mode::empty; break;
        case Load::failed: mode = drawn ? Mode::none : Mode::failed; break;
        default: break;
        }
        // A load over a drawn graph is told by this flag alone: the mode stays none, so the graph
        // is not covered.
        busy = drawn && g->isLoading.peek();
    }
    state_->show(mode, busy);
    state_->place(rect());
}

void MapCanvas::rebuildView() {
    GenericGraphController* g = screen_->currentGraph();
    empty_->setVisible(!g);
    if (!g) {
        if (view_) view_->deleteLater();
        view_ = nullptr;
        drawnController_ = nullptr;
        return;
    }
    platform::ForceGraphController* controller = g->graphViewController();
    // Revisions and selections lead here as well, so a view already bound to this layout
    // controller is kept and not built anew.
    if (view_ && controller == drawnController_) return;
    // Deleted later, since a rebuild may be reached from an event that the view is still handling.
    if (view_) view_->deleteLater();
    // The builders hold the graph weakly because the view may outlive it and still be painted or
    // tapped.
    QPointer<GenericGraphController> graph(g);
    platform::ForceGraphView::Builders b;
    b.nodeBox = [](const platform::ForceNode& n) {
        const GraphNodePtr* node = nodeOf(n);
        // A node without a wrapper still needs a box, a square of 16 around its position, though
        // paintNode draws nothing in it.
        if (!node) return QRectF(-8, -8, 16, 16);
        const QSizeF chip = chipSize(mapNodeLabel((*node)->label));
        const double marker = kMarkerBox;  // the largest marker; the exact size is painted
        const double w = std::max(chip.width(), marker);
        // The box is relative to the node's position, which is the marker's centre. A chip of 60
        // by 22 gives a top of 22 + 4 + 8 = 34, so the box starts at (-30, -34) and is 60 by 42.
        const double top = chip.isEmpty() ? marker / 2 : chip.height() + kChipGap + marker / 2;
        return QRectF(-w / 2, -top, w, top + marker / 2);
    };
    b.paintNode = [graph, this](QPainter& p, const platform::ForceNode& n, const QRectF& box) {
        const GraphNodePtr* node = nodeOf(n);
        if (!node || !graph) return;
        const GraphNode& gn = **node;
        const bool selected = sameNode(*node, graph->selectedNode.peek());
        const QImage& sprite = nodeSprite(gn, graph->getNodeStyle(gn.type), selected, box.size(), AppTheme::of(this),
                                          p.device()->devicePixelRatioF());
        // The sprite has its margin around the box, so it starts 2 further up and to the left.
        p.drawImage(box.topLeft() - QPointF(kSpriteMargin, kSpriteMargin), sprite);
    };
    // The anchors are the markers' centres.
    b.edgePen = [this] { return QPen(withAlpha(AppTheme::of(this).colorScheme.outline, kEdgeOpacity), kEdgeWidth); };
    b.onNodeTap = [graph](const platform::ForceNodePtr& n) {
        const GraphNodePtr* node = nodeOf(*n);
        if (node && graph) graph->tapNode(*node);
    };
    b.isSelected = [graph](const platform::ForceNode& n) {
        const GraphNodePtr* node = nodeOf(n);
        return node && graph && sameNode(*node, graph->selectedNode.peek());
    };
    auto* view = new platform::ForceGraphView(controller, std::move(b), this);
    view->setObjectName(QStringLiteral("map.graphView"));
    view->setAccessibleName(QStringLiteral("عقد الارتباطات"));
    view->setGeometry(rect());
    view->installEventFilter(this);
    // The overlays were made earlier and are siblings of the view, so without this the new view
    // would lie over them. It must also be shown explicitly, as a child added to a visible parent
    // starts hidden.
    view->lower();
    view->show();
    view_ = view;
    drawnController_ = controller;
    // A fresh view is nudged once after the next frame.
    QPointer<platform::ForceGraphController> poke(controller);
    // The type may change before the next frame comes, so the controller is held weakly here too.
    platform::afterNextFrame(this, [poke] {
        if (poke) poke->notifyListeners();
    });
}

void MapCanvas::rebuildOverlays() {
    GenericGraphController* g = screen_->currentGraph();
    const GraphNodePtr selected = g ? g->selectedNode.peek() : nullptr;
    const bool wide = screen_->isWide();
    legend_->setProvider(g);
    // The card of the selected node, narrow layouts only; the same node keeps its card.
    const bool wantCard = g && selected && !wide;
    // The card's own close button can lead here by clearing the selection, so the card is hidden
    // now and deleted only after control has left it.
    if (card_ && (!wantCard || !sameNode(card_->node(), selected))) {
        card_->hide();
        card_->deleteLater();
        card_ = nullptr;
    }
    if (wantCard && !card_) {
        MapNodeDetails::Options o;
        o.controller = g;
        o.node = selected;
        o.compact = true;
        QPointer<GenericGraphController> graph(g);
        o.onClose = [graph] {
            if (graph) graph->clearSelection();
        };
        card_ = new MapNodeDetails(o, column_);
        // The card grows when its glance has loaded.
        card_->installEventFilter(this);
        card_->show();
    }
    // A new selection alone leaves the view in place, so it has to be asked to repaint its nodes.
    if (view_) view_->update();
    placeOverlays();
}

void MapCanvas::placeOverlays() {
    if (view_) view_->setGeometry(rect());
    empty_->setGeometry(rect());
    state_->place(rect());
    const GenericGraphController* g = screen_->currentGraph();
    const bool compact = isCompact();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double bottom = kOverlayBottom;
    // Where the shell reports a top inset, its dock distance takes the place of the usual 16.
    if (const auto insets = ShellInsets::maybeOf(this); insets && insets->top > 0) bottom = insets->dockBottom;
    const int w = width(), h = height();
    // The zoom buttons at the start edge.
    zoom_->setVisible(g && !compact);
    // The start edge is the right one here when the layout runs from right to left: buttons 40
    // wide on a canvas of 800 go to 800 - 16 - 40 = 744. The legend and the card use the opposite
    // edge through atEnd.
    zoom_->move(rtl ? w - kOverlaySide - zoom_->width() : kOverlaySide, int(h - bottom - zoom_->height()));
    zoom_->raise();
    // The legend shows unless the card spans a compact canvas.
    const bool showLegend = g && legend_->labels().size() > 0 && !(card_ && compact);
    const QSize legendSize = legend_->sizeHint();
    legend_->resize(legendSize);
    const auto atEnd = [&](int width) { return rtl ? kOverlaySide : w - kOverlaySide - width; };
    if (card_) {
        // Compact: across the canvas; otherwise a column at the end edge, the legend above.
        const int cw = compact ? w - 2 * kOverlaySide : int(std::min<double>(w - 2 * kOverlaySide, MapScreen::kCardColumnMax));
        // The card's height depends on its width because its text wraps, so the width has to be
        // settled first.
        const int ch = card_->heightForWidth(cw);
        const int legendH = showLegend ? legendSize.height() + kOverlayGap : 0;
        // A legend of 80 with its gap of 8 above a card of 200 makes a column of 288, which grows
        // upwards from the bottom margin.
        const int columnH = ch + legendH;
        column_->setGeometry(compact ? kOverlaySide : atEnd(cw), int(h - bottom - columnH), cw, columnH);
        card_->setGeometry(0, legendH, cw, ch);
        column_->show();
        column_->raise();
        if (showLegend) {
            // Changing the parent hides a widget in Qt, so the legend must be shown again after
            // it, and its position now counts from the column.
            legend_->setParent(column_);
            legend_->move(rtl ? 0 : cw - legendSize.width(), 0);
            legend_->show();
        } else {
            legend_->hide();
        }
    } else {
        column_->hide();
        // The legend has to leave the column, which has just been hidden and would keep it hidden
        // as well.
        if (legend_->parentWidget() != this) legend_->setParent(this);
        legend_->setVisible(showLegend);
        legend_->move(atEnd(legendSize.width()), int(h - bottom - legendSize.height()));
        legend_->raise();
    }
}

void MapCanvas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // No layout manages the children of the canvas, so each resize places them by hand.
    placeOverlays();
    screen_->reportCanvasSize(QSizeF(size()));
}

void MapCanvas::wheelEvent(QWheelEvent* e) {
    GenericGraphController* g = screen_->currentGraph();
    double dy = 0;
    // Exact pixels are used when the device gives them, as touchpads may. Otherwise one notch
    // upwards, an angle of 120, gives -120 * 100 / 120 = -100.
    if (!e->pixelDelta().isNull()) dy = -e->pixelDelta().y();
    else dy = -e->angleDelta().y() * kNotchPixels / kNotchAngle;
    // Without a graph, or with a purely horizontal movement, the event is left to the parents.
    if (!g || dy == 0) return e->ignore();
    // The focal point is counted from the middle of the canvas: a pointer at (500, 200) on 800 by
    // 600 gives (100, -100).
    const QPointF focal = e->position() - QPointF(width() / 2.0, height() / 2.0);
    g->zoomBy(MapViewport::wheelZoomFactor(e, dy), focal);
    e->accept();
}

void MapCanvas::mousePressEvent(QMouseEvent* e) {
    // The screen handles the zoom keys, so a press on the canvas gives it the focus, also taking
    // it away from a text field.
    screen_->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(e);
}

bool MapCanvas::eventFilter(QObject* watched, QEvent* event) {
    // The press is only observed: it still goes on to the view, which needs it for its own
    // handling.
    if (watched == view_ && event->type() == QEvent::MouseButtonPress) screen_->setFocus(Qt::MouseFocusReason);
    if (watched == card_ && event->type() == QEvent::LayoutRequest) placeOverlays();
    // The wheel over the graph zooms it; the view itself does not scroll.
    if (watched == view_ && event->type() == QEvent::Wheel) {
        // The event's position is in the view's coordinates, which agree with the canvas's because
        // the view fills it.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return event->isAccepted();
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

MapScreen::MapScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screen:/map"));
    // The children inherit this direction, and the canvas and its legend read it to tell the start
    // edge from the end edge.
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    auto& registry = platform::Registry::instance();
    // Without a registered controller the page still builds, with an empty type list and the
    // no-data label.
    if (registry.isRegistered<MapController>()) controller_ = registry.findShared<MapController>();

    auto* root = cardColumn(this, {0, 0, 0, 0}, 0);
    root->addWidget(new SimpleAppBar(QString::fromUtf8(kTitle)));
    auto* body = cardRow(nullptr, {0, 0, 0, 0}, 0);
    root->addLayout(body, 1);

    // The header-and-canvas column (at the right in this layout), the divider, the panel.
    auto* column = new QWidget;
    headerColumn_ = cardColumn(column, {0, 0, 0, 0}, 0);
    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("map.header"));
    headerRow_ = new QHBoxLayout(header_);
    headerRow_->setContentsMargins(kHeaderPadding, kHeaderPadding / 2, kHeaderPadding, kHeaderPadding / 2);
    typeRow_ = new QWidget;
    typeRow_->setObjectName(QStringLiteral("map.typeRow"));
    auto* row = cardRow(typeRow_, {0, 0, 0, 0}, kHeaderGap);
    row->addWidget(textLabel(QString::fromUtf8(kTypeCaption), AppTheme::of(this).textTheme.titleSmall, TextTone::onSurface,
                             {}, false));
    types_ = new QComboBox;
    types_->setObjectName(QStringLiteral("map.typeList"));
    // The items follow the order of providers(), which chooseType relies on when it turns an index
    // into a provider.
    if (controller_)
        for (const auto& p : controller_->providers()) types_->addItem(p->displayName(), p->typeId());
    // This signal comes only from a choice by the user, so syncTypeList can set the index without
    // leading back to chooseType.
    connect(types_, &QComboBox::activated, this, [this](int index) { chooseType(index); });
    row->addWidget(types_, 1);
    info_ = new IconButton(QStringLiteral("info"), kInfoIcon, kInfoBox);
    info_->setObjectName(QStringLiteral("map.typeInfo"));
    info_->setToolTip(QStringLiteral("عن هذا النوع"));
    connect(info_, &QAbstractButton::clicked, this, [this] { showTypeInfo(); });
    row->addWidget(info_);
    headerColumn_->addWidget(header_);
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("map.headerDivider"));
    line->setFixedHeight(1);
    line->setProperty("role", "divider");
    headerColumn_->addWidget(line);
    canvas_ = new MapCanvas(this);
    headerColumn_->addWidget(canvas_, 1);
    body->addWidget(column, 1);
    divider_ = new QWidget;
    divider_->setObjectName(QStringLiteral("map.divider"));
    divider_->setFixedWidth(1);
    body->addWidget(divider_);
    panel_ = new QWidget;
    panel_->setObjectName(QStringLiteral("map.panel"));
    // rebuildPanel casts this layout back to QVBoxLayout, so its type must stay the same.
    new QVBoxLayout(panel_);
    panel_->layout()->setContentsMargins(0, 0, 0, 0);
    body->addWidget(panel_);

    if (controller_) platform::ever(controller_->graphType, this, [this] { onTypeChanged(); });
    onThemeChanged(this, [this] { update(); });
    // Brings the list, the watchers and both views in line with the type that is already set.
    onTypeChanged();
    relayout();

    // After the first frame: the root another screen published, if any.
    QPointer<MapScreen> self(this);
    platform::afterNextFrame(this, [self] {
        if (!self || !self->controller_ || self->askedPublished_) return;
        // Asked at most once in the life of a screen.
        self->askedPublished_ = true;
        self->controller_->showPublishedRoot();
    });
}

MapScreen::~MapScreen() = default;

GenericGraphController* MapScreen::currentGraph() const { return controller_ ? controller_->currentGraphController() : nullptr; }

double MapScreen::panelWidthFor(double width) { return std::clamp(kPanelFraction * width, kPanelMin, kPanelMax); }

// Qt counts a widget as invisible while a parent is hidden, so this is also 0 before the screen
// itself is shown.
int MapScreen::panelWidth() const { return panel_->isVisible() ? panel_->width() : 0; }

void MapScreen::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), t.scaffoldBackground.isValid() ? t.scaffoldBackground : t.colorScheme.surface);
    // The dividers.
    const QColor line = withAlpha(t.colorScheme.outlineVariant, 0.8);
    // The screen fills the lines itself at the places of the divider widgets, mapped into its own
    // coordinates.
    if (divider_->isVisible()) p.fillRect(QRect(divider_->mapTo(this, QPoint(0, 0)), divider_->size()), line);
    if (auto* hl = findChild<QWidget*>(QStringLiteral("map.headerDivider")))
        p.fillRect(QRect(hl->mapTo(this, QPoint(0, 0)), hl->size()), line);
}

void MapScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void MapScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Gives the screen the keyboard at once, so its keys work before the first click.
    setFocus(Qt::OtherFocusReason);
}

void MapScreen::relayout() {
    const bool wide = WindowClasses::isWide(WindowClasses::fromConstraints(width()));
    // Only crossing the bound between narrow and wide needs a rebuild, since that moves the
    // details between the card and the panel. Any other resize just adjusts widths.
    const bool changed = wide != wide_;
    wide_ = wide;
    panel_->setVisible(wide_);
    divider_->setVisible(wide_);
    if (wide_) panel_->setFixedWidth(int(panelWidthFor(width())));
    // The type row: at the start edge up to 480 wide, or centred within 600.
    while (headerRow_->count()) delete headerRow_->takeAt(0);
    // Emptying the row deleted only its layout items, so typeRow_ lives on and is added again
    // below.
    typeRow_->setMaximumWidth(wide_ ? kHeaderWideMax : kHeaderNarrowMax);
    // Stretches of 1, 10 and 1 centre the row on narrow layouts and give it most of the width, up
    // to its maximum. On wide ones there is no leading stretch, so it stays at the start edge.
    if (!wide_) headerRow_->addStretch(1);
    headerRow_->addWidget(typeRow_, wide_ ? 0 : 10);
    headerRow_->addStretch(1);
    if (changed) {
        rebuildPanel();
        canvas_->rebuild();
    }
}

void MapScreen::syncTypeList() {
    if (!controller_) return;
    // A type that is not in the list gives -1, and the list then stays as it is.
    const int i = types_->findData(controller_->graphType.peek());
    if (i >= 0 && types_->currentIndex() != i) types_->setCurrentIndex(i);
}

void MapScreen::chooseType(int index) {
    if (!controller_ || index < 0 || index >= controller_->providers().size()) return;
    const QString key = controller_->providers().at(index)->typeId();
    if (!MapController::allowType(key)) {
        syncTypeList();  // the list keeps the previous type
        return;
    }
    // The watcher set in the constructor answers this change with onTypeChanged, so nothing is
    // rebuilt here. An empty key falls back to kLemmas.
    controller_->graphType = key.isEmpty() ? QString::fromLatin1(MapController::kLemmas) : key;
}

void MapScreen::onTypeChanged() {
    syncTypeList();
    watchCurrentGraph();
    canvas_->rebuild();
    rebuildPanel();
}

void MapScreen::watchCurrentGraph() {
    // The watchers are tied to this object, so replacing it ends those of the former graph, whose
    // later changes must not touch the views.
    delete graphScope_;
    graphScope_ = new QObject(this);
    GenericGraphController* g = currentGraph();
    if (!g) return;
    platform::ever(g->graphRevision, graphScope_, [this] { canvas_->rebuild(); });
    // The selection shows both in the panel and on the canvas, as an outline and on narrow layouts
    // as the card.
    platform::ever(g->selectedNode, graphScope_, [this] {
        canvas_->rebuild();
        rebuildPanel();
    });
    // The panel falls back on the first node when nothing is selected, so a new one matters to it
    // too.
    platform::ever(g->rootNode, graphScope_, [this] {
        rebuildPanel();
        canvas_->refreshState();
    });
    platform::ever(g->loadState, graphScope_, [this] { canvas_->refreshState(); });
    platform::ever(g->isLoading, graphScope_, [this] { canvas_->refreshState(); });
    // A repaint is enough for the outline that marks an open node; rebuilding is left to
    // graphRevision.
    platform::ever(g->expandedNodes, graphScope_, [this] {
        if (auto* v = canvas_->graphView()) v->update();
    });
}

void MapScreen::rebuildPanel() {
    auto* column = static_cast<QVBoxLayout*>(panel_->layout());
    // Narrow layouts count as having no graph here, because the card on the canvas shows the
    // details instead.
    GenericGraphController* g = wide_ ? currentGraph() : nullptr;
    GraphNodePtr node;
    bool hinted = false;
    if (g) {
        node = g->selectedNode.peek();
        // With nothing selected, the first node stands in, provided it has a label, and is marked
        // as hinted.
        if (!node) {
            const GraphNodePtr first = g->rootNode.peek();
            if (first && !first->label.trimmed().isEmpty()) {
                node = first;
                hinted = true;
            }
        }
    }
    // Each view is identified by its node's id.
    const QString id = !wide_ ? QStringLiteral("-") : node ? (hinted ? QStringLiteral("hint:") : QString()) + node->id : QString();
    // The prefix tells the first node shown by default from the same node when selected: "hint:x"
    // differs from "x", so the panel is rebuilt with a close button in place of the hint. The
    // count lets the first fill through, when the id for no node may equal the initial one.
    if (id == panelNodeId_ && column->count() > 0) return;
    panelNodeId_ = id;
    clearLayout(column);
    panelDetails_ = nullptr;
    // The old contents are already gone by now, so the panel stays empty on narrow layouts and
    // without a graph.
    if (!wide_ || !g) return;
    if (node) {
        MapNodeDetails::Options o;
        o.controller = g;
        o.node = node;
        if (hinted) {
            o.hint = QString::fromUtf8(kHint);
        } else {
            QPointer<GenericGraphController> graph(g);
            o.onClose = [graph] {
                if (graph) graph->clearSelection();
            };
        }
        panelDetails_ = new MapNodeDetails(o);
        column->addWidget(panelDetails_);
    } else {
        auto* hint = textLabel(QString::fromUtf8(kHint), AppTheme::of(this).textTheme.bodyMedium, TextTone::onSurfaceVariant,
                               Qt::AlignCenter);
        hint->setObjectName(QStringLiteral("map.panelHint"));
        hint->setContentsMargins(24, 0, 24, 0);
        column->addWidget(hint);
    }
}

void MapScreen::reportCanvasSize(QSizeF size) {
    // A canvas with no area yet gives nothing to fit a graph into, so such a size is neither kept
    // nor passed on.
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.isEmpty()) return;
    if (reported_ && *reported_ == size) return;
    // Kept at once, as it also stops repeats of the same size and serves the key that fits the
    // graph.
    reported_ = size;
    // Passed on after the next frame, outside the resize event that is still being handled.
    platform::afterNextFrame(this, [this, size] {
        if (controller_) controller_->updateCanvasSize(size);
    });
}

bool MapScreen::textFieldHasFocus() const {
    // The parents are checked as well, since the focus may rest on a widget inside an editor.
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
            qobject_cast<const QAbstractSpinBox*>(w))
            return true;
    return false;
}

// Has to agree with keyPressEvent on the keys it names: one claimed here but ignored there would
// be withheld from the surrounding shortcuts and still do nothing.
bool MapScreen::handlesKey(const QKeyEvent& e) const {
    GenericGraphController* g = currentGraph();
    if (!g || textFieldHasFocus()) return false;
    // Escape is claimed only while a node is selected; otherwise it stays with the shortcuts
    // around the screen.
    if (e.key() == Qt::Key_Escape) return !e.isAutoRepeat() && g->selectedNode.peek();
    // Either modifier will do, as Qt on macOS reports Command as Control and the Control key as
    // Meta.
    if (!(e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    const std::optional<PhysicalKey> key = physicalKeyOf(e);
    if (!key) return false;
    switch (*key) {
    case PhysicalKey::equal:
    case PhysicalKey::keypadPlus:
    case PhysicalKey::minus:
    case PhysicalKey::keypadMinus: return true;
    // Fitting needs a canvas size, so zero is claimed only after one has been reported.
    case PhysicalKey::digit0:
    case PhysicalKey::keypad0: return reported_.has_value();
    default: return false;
    }
}

bool MapScreen::event(QEvent* e) {
    // The keys this screen handles go past the shortcuts around it (Escape pops pages).
    if (e->type() == QEvent::ShortcutOverride && handlesKey(*static_cast<QKeyEvent*>(e))) {
        // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
        // keyPressEvent, instead of firing a shortcut.
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void MapScreen::keyPressEvent(QKeyEvent* e) {
    GenericGraphController* g = currentGraph();
    // The conditions of handlesKey are tested again because presses it did not claim arrive here
    // too. Those are ignored, which hands them to the parent widget.
    if (!g || textFieldHasFocus()) return e->ignore();
    if (e->key() == Qt::Key_Escape) {
        if (e->isAutoRepeat() || !g->selectedNode.peek()) return e->ignore();
        g->clearSelection();
        return e->accept();
    }
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return e->ignore();
    const std::optional<PhysicalKey> key = physicalKeyOf(*e);
    if (!key) return e->ignore();
    switch (*key) {
    case PhysicalKey::equal:
    case PhysicalKey::keypadPlus: g->zoomBy(kZoomStep); break;
    case PhysicalKey::minus:
    case PhysicalKey::keypadMinus: g->zoomBy(kZoomOutStep); break;
    case PhysicalKey::digit0:
    case PhysicalKey::keypad0:
        if (!reported_) return e->ignore();
        // Uses the last reported size, which is that of the canvas and not of the whole screen.
        g->fitToView(*reported_);
        break;
    default: return e->ignore();
    }
    e->accept();
}

}  // namespace app
