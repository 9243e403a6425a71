/*
 * Draws the roots as a scrolling grid of square tiles and turns clicks and keys into a selection
 * or a flip card. refresh copies the controller's filtered list, relayout derives the columns, the
 * tile side and the scroll range from it, and painting, hit-testing and keyboard moves all work
 * from those metrics. Marks and the selection are not stored here but read from the controller at
 * each paint. Laid-out names sit in one static cache shared by the grids.
 */
#include "app/presentation/practice/review/review_root_tile.h"

#include "app/data/services/needs_review_store.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/practice/review/review.controller.h"
#include "app/presentation/practice/review/review_flip.overlay.h"
#include "app/presentation/shared/roots/root_name.widget.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStaticText>

#include <cmath>

namespace app {

namespace {
// The tile
constexpr double kRadius = 16;
constexpr double kMarkedFill = 0.10;
constexpr double kSelectedFill = 0.16;
constexpr double kReviewRootTileIdleFill = 0.08;
constexpr double kSelectedBorder = 2;
constexpr double kBorder = 1;
constexpr double kMarkedBorderAlpha = 0.5;
constexpr double kIdleBorderAlpha = 0.25;
constexpr double kNamePadding = 8;
constexpr double kNameSize = 28;
constexpr double kDot = 14;
constexpr double kDotRing = 1.5;
constexpr double kDotInset = 6;
// The grid
constexpr double kGap = 12;
constexpr QMarginsF kGridMargins(16, 8, 16, 24);

// A root's name laid out once per text, font and width: shaping Arabic is the costly part of a
// tile, and a keystroke repaints every tile in view.
struct NameCache {
    // The width is cut to whole pixels, so 84.2 and 84.9 share one entry.
    struct Key {
        QString root;
        int pixelSize;
        int width;
        bool operator==(const Key&) const = default;
    };
    // The font is the one the text was prepared with, after shrinking. The painter must be given
    // this font before drawing, or the text is laid out again at another size.
    struct Entry {
        QStaticText text;
        QFont font;
    };
    friend size_t qHash(const Key& k, size_t seed) noexcept { return qHashMulti(seed, k.root, k.pixelSize, k.width); }
    QHash<Key, Entry> laid;
    QHash<QString, QString> spaced;
    // The returned reference points into the hash: use it before the next call, which may insert
    // or clear and so invalidate it.
    const Entry& of(const QString& root, const QFont& base, double width) {
        const Key key{root, base.pixelSize(), int(width)};
        auto it = laid.find(key);
        if (it != laid.end()) return *it;
        // Each new tile width adds a fresh entry per painted root, so resizing a window would grow
        // the cache without end. The spaced texts depend on the root alone and are kept.
        if (laid.size() > 20000) laid.clear();
        auto sp = spaced.find(root);
        if (sp == spaced.end()) sp = spaced.insert(root, RootNameWidget::shownText(root, true));
        QFont f = base;
        // One line, scaled down until it fits inside the padding.
        const double w = QFontMetricsF(f).horizontalAdvance(*sp);
        // A 28 px name measuring 120 in a width of 84 gets int(28 * 84 / 120) = 19 px. Rounding
        // down keeps it inside; below 6 px the size stops shrinking, so a very long name may run
        // over.
        if (w > width && w > 0) f.setPixelSize(std::max(6, int(f.pixelSize() * width / w)));
        Entry e{QStaticText(*sp), f};
        e.text.setTextFormat(Qt::PlainText);
        e.text.setPerformanceHint(QStaticText::AggressiveCaching);
        e.text.prepare(QTransform(), f);
        return *laid.insert(key, e);
    }
};
NameCache& names() {
    static NameCache cache;
    return cache;
}
}  // namespace

// Leaves focused false, as keyboard focus belongs to the grid, which sets it before painting.
// Where taps open the card, no tile shows as selected.
ReviewRootTile::State ReviewRootTile::stateOf(const ReviewController& controller, const QString& root, bool selects) {
    State s;
    s.marked = controller.isNeedsReview(root);
    s.selected = selects && controller.selectedRoot.get() == root;
    return s;
}

// The mark decides the fill and the selection decides the border, so a tile that is both has an
// amber fill inside a 2 px green border. The painter's state is saved and restored, so one tile's
// pen and font do not leak into the next.
void ReviewRootTile::paint(QPainter& p, const QRectF& box, const QString& root, State state, const ThemeData& theme,
                           bool rtl) {
    const QColor green = argb(kReviewGreen), amber = argb(kReviewAmber);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = state.marked ? withAlpha(amber, kMarkedFill) : withAlpha(green, state.selected ? kSelectedFill : kReviewRootTileIdleFill);
    QPen pen;
    if (state.selected) pen = QPen(green, kSelectedBorder);
    else pen = QPen(state.marked ? withAlpha(amber, kMarkedBorderAlpha) : withAlpha(green, kIdleBorderAlpha), kBorder);
    // A pen is centred on its path, so half its width is taken off each side to keep the border
    // inside the box.
    const double inset = pen.widthF() / 2;
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
    if (state.focused) {
        p.setPen(QPen(theme.colorScheme.primary, 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // The ring runs 3 px outside the tile and its 2 px pen reaches 4 px, which still fits in
        // the 12 px gap between tiles.
        p.drawRoundedRect(box.adjusted(-3, -3, 3, 3), kRadius + 3, kRadius + 3);
    }
    const QFont base = theme.textTheme.headlineSmall.withSize(kNameSize).withWeight(QFont::ExtraBold).font();
    const QRectF inner = box.adjusted(kNamePadding, kNamePadding, -kNamePadding, -kNamePadding);
    const NameCache::Entry& name = names().of(root, base, inner.width());
    p.setFont(name.font);
    p.setPen(theme.colorScheme.onSurface);
    const QSizeF size = name.text.size();
    p.drawStaticText(QPointF(inner.center().x() - size.width() / 2, inner.center().y() - size.height() / 2), name.text);
    if (state.marked) {
        // The dot sits in the top corner at the end side. Left to right, with the box ending at
        // 100, it starts at 100 - 6 - 14 = 80.
        const double x = rtl ? box.left() + kDotInset : box.right() - kDotInset - kDot;
        const QRectF dot(x, box.top() + kDotInset, kDot, kDot);
        p.setPen(QPen(theme.colorScheme.surface, kDotRing));
        p.setBrush(amber);
        p.drawEllipse(dot);
    }
    p.restore();
}

void ReviewRootTile::tap(ReviewController& controller, QWidget* source) const {
    // A QCoro task starts at once and runs on when the returned object is dropped, so nothing has
    // to wait for the card here.
    if (selects) controller.select(root);
    else openReviewFlip(root, source);
}

namespace {
// Opens the card from a stand-in laid over the painted tile, dropped once the card has closed.
QCoro::Task<> flipFrom(QPointer<QWidget> anchor, QString root) {
    QCoro::Task<> card = openReviewFlip(root, anchor.data());
    co_await std::move(card);
    delete anchor.data();
}
}  // namespace

// --- the grid --------------------------------------------------------------------------------

ReviewGrid::ReviewGrid(ReviewController* controller, bool selects, int fixedColumns, double maxTile, QWidget* parent)
    : QAbstractScrollArea(parent), controller_(controller), selects_(selects), fixedColumns_(fixedColumns), maxTile_(maxTile) {
    setObjectName(QStringLiteral("review.grid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the hand cursor would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("الجذور"));
    // The roots, the filter, the query and the marks change what is shown; the selection only
    // what is drawn.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &controller_->roots, &controller_->filter, &controller_->query, &controller_->marks().roots})
        platform::ever(*rx, this, [this] { refresh(); });
    platform::ever(controller_->selectedRoot, this, [this] { viewport()->update(); });
    onThemeChanged(this, [this] { viewport()->update(); });
    refresh();
}

// The cursor is an index, not a root: if it was 9 and the list shrinks to 4 roots it becomes 3,
// and with an empty list -1. relayout has to follow the new list, since the number of rows sets
// the scroll range.
void ReviewGrid::refresh() {
    shown_ = controller_->filteredRoots();
    if (cursor_ >= shown_.size()) cursor_ = int(shown_.size()) - 1;
    relayout();
    viewport()->update();
}

void ReviewGrid::relayout() {
    const double width = viewport()->width() - kGridMargins.left() - kGridMargins.right();
    Metrics m;
    m.gap = kGap;
    m.margins = kGridMargins;
    if (fixedColumns_ > 0) m.columns = fixedColumns_;
    else m.columns = std::max(1, int(std::ceil((width + kGap) / (maxTile_ + kGap))));
    m.tile = std::max(1.0, (width - (m.columns - 1) * kGap) / m.columns);
    metrics_ = m;
    // Rounds up so that a part-filled row counts: 10 roots in 4 columns make (10 + 3) / 4 = 3
    // rows.
    const int rows = (int(shown_.size()) + m.columns - 1) / m.columns;
    const double content = kGridMargins.top() + kGridMargins.bottom() + rows * m.tile + std::max(0, rows - 1) * kGap;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(int(m.tile / 2));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(content)) - viewport()->height()));
}

// Does no range check: an index outside the list or the view still gets the box it would have.
// Right to left the row is mirrored, so in a 432 px viewport a 91 px first tile starts at 432 - 16
// - 91 = 325.
QRectF ReviewGrid::tileRect(int index) const {
    const Metrics& m = metrics_;
    const int row = index / m.columns, col = index % m.columns;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The first tile of a row sits at the start side.
    const double xFromStart = m.margins.left() + col * (m.tile + m.gap);
    const double x = rtl ? viewport()->width() - xFromStart - m.tile : xFromStart;
    const double y = m.margins.top() + row * (m.tile + m.gap) - verticalScrollBar()->value();
    return {x, y, m.tile, m.tile};
}

// The inverse of tileRect. Dividing by tile plus gap finds a cell that includes the gap after the
// tile, so the last check against the real box turns clicks in a gap into -1. A column past the
// last is refused because its index would name a tile of the next row.
int ReviewGrid::tileAt(QPointF pos) const {
    const Metrics& m = metrics_;
    const double y = pos.y() + verticalScrollBar()->value() - m.margins.top();
    if (y < 0) return -1;
    const int row = int(y / (m.tile + m.gap));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double xFromStart = (rtl ? viewport()->width() - pos.x() : pos.x()) - m.margins.left();
    if (xFromStart < 0) return -1;
    const int col = int(xFromStart / (m.tile + m.gap));
    if (col >= m.columns) return -1;
    const int index = row * m.columns + col;
    if (index < 0 || index >= shown_.size()) return -1;
    return tileRect(index).contains(pos) ? index : -1;
}

void ReviewGrid::activate(int index) {
    if (index < 0 || index >= shown_.size()) return;
    if (selects_) return ReviewRootTile{shown_[index], true}.tap(*controller_, viewport());
    // The tile's own rectangle as the flip card's origin: a child placed over it for the moment.
    auto* anchor = new QWidget(viewport());
    anchor->setObjectName(QStringLiteral("review.flipAnchor"));
    anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor->setGeometry(tileRect(index).toAlignedRect());
    anchor->show();
    flipFrom(anchor, shown_[index]);
}

QSize ReviewGrid::sizeHint() const { return {400, 400}; }

// Visits just the rows that meet the viewport. With a 91 px tile and a 12 px gap a row takes 103
// px; scrolled to 200 in a 300 px view, the rows run from 192 / 103 = 1 to 492 / 103 = 4. The last
// row may lie past the end of the list, where the index check stops it.
void ReviewGrid::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const ThemeData& t = AppTheme::of(this);
    paintedTiles_ = 0;
    if (shown_.isEmpty()) {
        p.setPen(t.appColors.textMuted.isValid() ? t.appColors.textMuted : t.colorScheme.onSurfaceVariant);
        p.setFont(t.textTheme.bodyLarge.font());
        drawPageText(p, viewport()->rect(), Qt::AlignCenter, QStringLiteral("لا نتائج مطابقة"), layoutDirection());
        return;
    }
    const Metrics& m = metrics_;
    const double rowH = m.tile + m.gap;
    const int first = std::max(0, int((verticalScrollBar()->value() - m.margins.top()) / rowH));
    const int last = int((verticalScrollBar()->value() + viewport()->height() - m.margins.top()) / rowH);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int row = first; row <= last; ++row)
        for (int col = 0; col < m.columns; ++col) {
            const int i = row * m.columns + col;
            if (i >= shown_.size()) break;
            ReviewRootTile::State s = ReviewRootTile::stateOf(*controller_, shown_[i], selects_);
            // The ring needs keyboard use as well as focus, so a click does not draw it.
            s.focused = keyboardCursor_ && hasFocus() && i == cursor_;
            ReviewRootTile::paint(p, tileRect(i), shown_[i], s, t, rtl);
            ++paintedTiles_;
        }
}

void ReviewGrid::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    relayout();
}

// Acts on release, at the place of release. The cursor moves to the clicked tile so that later
// arrow keys go on from there.
void ReviewGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int i = tileAt(e->position());
    if (i < 0) return;
    keyboardCursor_ = false;
    cursor_ = i;
    activate(i);
}

void ReviewGrid::mouseMoveEvent(QMouseEvent* e) {
    viewport()->setCursor(tileAt(e->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool ReviewGrid::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::MouseMove) {
        mouseMoveEvent(static_cast<QMouseEvent*>(e));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// Scrolls by the hidden part plus one gap, rounded outward so that no sliver stays cut off. A top
// at -30.5 moves the bar by -31 - 12 = -43 and lands at 12.5; the bar itself clamps at its ends.
void ReviewGrid::ensureVisible(int index) {
    const QRectF r = tileRect(index);
    QScrollBar* bar = verticalScrollBar();
    if (r.top() < 0) bar->setValue(bar->value() + int(std::floor(r.top())) - int(metrics_.gap));
    else if (r.bottom() > viewport()->height())
        bar->setValue(bar->value() + int(std::ceil(r.bottom() - viewport()->height())) + int(metrics_.gap));
}

// Moves the cursor and scrolls to it; activation and unhandled keys return before that. Left and
// Right swap with the layout direction because the indexes run from the start side. The result is
// clamped: Down from 8 in a list of 10 with 4 columns gives 12, which becomes 9. With no cursor
// yet, moves count from tile 0.
void ReviewGrid::keyPressEvent(QKeyEvent* e) {
    if (shown_.isEmpty()) return QAbstractScrollArea::keyPressEvent(e);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int n = int(shown_.size()), cols = metrics_.columns;
    int next = cursor_ < 0 ? 0 : cursor_;
    switch (e->key()) {
    case Qt::Key_Left: next += rtl ? 1 : -1; break;
    case Qt::Key_Right: next += rtl ? -1 : 1; break;
    case Qt::Key_Up: next -= cols; break;
    case Qt::Key_Down: next += cols; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = n - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (cursor_ >= 0) activate(cursor_);
        return;
    default: return QAbstractScrollArea::keyPressEvent(e);
    }
    keyboardCursor_ = true;
    cursor_ = std::clamp(next, 0, n - 1);
    ensureVisible(cursor_);
    viewport()->update();
}

void ReviewGrid::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // Arriving by Tab shows the ring and picks a first tile, so Enter works at once. Other ways of
    // gaining focus leave the cursor as it was.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) {
        keyboardCursor_ = true;
        if (cursor_ < 0 && !shown_.isEmpty()) cursor_ = 0;
    }
    viewport()->update();
}

void ReviewGrid::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    // The ring depends on hasFocus, so it has to be painted away here.
    viewport()->update();
}

}  // namespace app
