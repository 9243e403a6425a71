// The picker's rows and tiles: painted as they scroll into view, each pick followed by one
// observer of the view and animated on the frame clock.
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/theme/tabular_figures.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/learning_path.screen.parts.h"
#include "platform/registry/rx.h"
#include "platform/time/clock.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The list card.
constexpr int kSidePad = 2;
// contentHeight, itemRect, indexAt and the first-row skip in paintEvent multiply or divide by this
// one height, so rows cannot differ in height without changing all four.
constexpr int kRowHeight = 50;
constexpr int kTopicPickerCollectionCardRadius = 16;
constexpr int kRowPadH = 14;
constexpr int kBadgeSize = 26;
constexpr int kBadgeGap = 12;
constexpr int kNameSize = 14;
constexpr int kTrailingSize = 12;
constexpr double kPickedNameAlpha = 0.55;
constexpr double kHairlineAlpha = 0.08;
// The grid.
constexpr int kGridGap = 8;
constexpr double kTileAspect = 1.22;  // width over height
constexpr int kTileRadius = 14;
constexpr int kTileLabelSize = 17;
constexpr int kTileNameSize = 12;
constexpr int kTileSubSize = 11;
// Both.
constexpr int kPickAnimMs = 200;
constexpr QRgb kTopicPickerCollectionTeal = 0xFF14B8A6;
constexpr int kBottomRoom = 16;

// Figures in equal cells (tabular), centred in the box or at its top, in the page's direction (the
// painter's is the application's).
void drawFigures(QPainter& p, const QRectF& box, const QString& text, Qt::LayoutDirection page, Qt::Alignment alignment = Qt::AlignCenter) {
    QTextOption o(alignment);
    o.setTextDirection(page);
    drawTabularText(p, box, text, o);
}

}  // namespace

// Matches by substring after folding both the query and the topic with the same normalizer, so
// spellings that fold alike find each other. The input order is kept.
QList<RootTopicItemModel> filterTopicsByName(const QList<RootTopicItemModel>& topics, const QString& query) {
    const QString q = normalizeArabicForSearch(query.trimmed());
    // Tested after trimming and folding, so a query of blanks returns the whole list rather than
    // an empty one.
    if (q.isEmpty()) return topics;
    QList<RootTopicItemModel> out;
    for (const RootTopicItemModel& t : topics)
        if (normalizeArabicForSearch(t.topic).contains(q)) out.append(t);
    return out;
}

QString shortIndexName(const QString& name) {
    // Compiled once and kept. The pattern demands white space after the word, so "فهرس الجذور"
    // becomes "الجذور", while a name that is just "فهرس", or merely starts with those letters,
    // stays whole.
    static const QRegularExpression prefix(QStringLiteral("^\\s*فهرس\\s+"));
    QString out = name;
    out.remove(prefix);
    return out.trimmed();
}

TopicCollectionView::TopicCollectionView(Kind kind, TopicPickerCallbacks callbacks, QWidget* parent)
    : QAbstractScrollArea(parent), kind_(kind), callbacks_(std::move(callbacks)), ticker_(new platform::Ticker(this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and hover would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    verticalScrollBar()->setSingleStep(kRowHeight / 2);
    // Each tick queues a repaint and then looks for a pick change younger than kPickAnimMs. The
    // paint runs after this handler, so on the last tick it already sees changedAt_ empty,
    // animationOf returns 1 and the final frame is the settled state.
    connect(ticker_, &platform::Ticker::tick, this, [this] {
        viewport()->update();
        const qint64 now = platform::Clock::current().elapsedMs();
        bool running = false;
        for (qint64 at : std::as_const(changedAt_)) running = running || now - at < kPickAnimMs;
        if (!running) {
            changedAt_.clear();
            ticker_->stop();
        }
    });
    onThemeChanged(this);
}

void TopicCollectionView::setTopics(QList<RootTopicItemModel> topics) {
    topics_ = std::move(topics);
    // Emptying the old picks makes the size check in observePicks fail for a non-empty list, so
    // new topics show their badges settled instead of animating from another list's state.
    picks_.clear();
    changedAt_.clear();
    // Keeps the keyboard position inside the new list: 5 becomes 2 for three topics, and any
    // position becomes -1 for none. It is an index, so it may now stand on a different topic.
    current_ = std::min(current_, int(topics_.size()) - 1);
    hovered_ = -1;
    // Has to follow the assignments above, because the observer's callback walks topics_ and
    // compares against picks_.
    observePicks();
    updateScroll();
    viewport()->update();
}

void TopicCollectionView::setColumns(int columns) {
    // columns_ is a divisor in contentHeight and itemRect, so it must not fall below one.
    columns_ = std::max(1, columns);
    updateScroll();
    viewport()->update();
}

void TopicCollectionView::observePicks() {
    // One observer per list of topics: it re-reads every pick when one it read changes.
    delete observer_.data();
    observer_ = new QObject(this);
    platform::observe(observer_, [this] {
        QList<TopicPick> next;
        next.reserve(topics_.size());
        for (const RootTopicItemModel& t : topics_) {
            TopicPick p;
            // A missing isPicked callback counts as not picked, and the order is asked for picked
            // topics alone.
            p.picked = callbacks_.isPicked && callbacks_.isPicked(t);
            if (p.picked && callbacks_.orderOf) p.order = callbacks_.orderOf(t);
            next.append(p);
        }
        // Animation needs an old pick for each new one, which also keeps picks_[i] below in range.
        // With reduced motion nothing is stamped, and the change shows at once.
        const bool animate = !AppTheme::instance().reduceMotion.peek() && picks_.size() == next.size();
        const qint64 now = platform::Clock::current().elapsedMs();
        // A flip of the picked state is stamped under the topic's id. A change of order alone, as
        // when an earlier pick is removed, gets no stamp and is just repainted with its new
        // number.
        for (int i = 0; animate && i < next.size(); ++i)
            if (picks_[i].picked != next[i].picked) changedAt_.insert(topics_[i].id, now);
        // Replaced after the loop, which still needs the old picks to see what changed.
        picks_ = std::move(next);
        if (!changedAt_.isEmpty() && !ticker_->isActive()) ticker_->start();
        viewport()->update();
    });
}

// An index without a pick, as while picks_ is empty after setTopics, reads as a default TopicPick,
// so painting and tapping need no check of their own.
TopicPick TopicCollectionView::pickAt(int index) const {
    return index >= 0 && index < picks_.size() ? picks_[index] : TopicPick{};
}

QString TopicCollectionView::tileLabel(const RootTopicItemModel& topic) {
    const std::optional<qint64> n = LearningPathBuilderController::numToken(topic.topic);
    return n ? QString::number(*n) : topic.topic;
}

// Height of the whole scrolled content. Seven topics in a list give 7 * 50 + 16 = 366. In a
// three-column grid on a 360-wide viewport, w is 356, a tile is (356 - 16) / 3 = 113.33 wide and
// 93 high, and three rows give 3 * 93 + 2 * 8 + 16 = 311.
int TopicCollectionView::contentHeight() const {
    const int n = int(topics_.size());
    if (n == 0) return 0;
    if (kind_ == Kind::list) return n * kRowHeight + kBottomRoom;
    const int w = viewport()->width() - 2 * kSidePad;
    const double tileW = double(w - (columns_ - 1) * kGridGap) / columns_;
    const int tileH = int(std::round(tileW / kTileAspect));
    // Rounds up so a part-filled last row counts: 7 topics in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (n + columns_ - 1) / columns_;
    return rows * tileH + (rows - 1) * kGridGap + kBottomRoom;
}

// Must run after whatever changes the content height or the viewport: new topics, new columns, a
// resize. Content that fits gives the range 0 to 0, and the scroll bar pulls an out-of-range value
// back in itself.
void TopicCollectionView::updateScroll() {
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

void TopicCollectionView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScroll();
}

// The item's place in viewport coordinates, already shifted by the scroll value, so painting, hit
// testing and keyboard scrolling share one geometry. The index is not checked against the list.
QRect TopicCollectionView::itemRect(int index) const {
    const int top = -verticalScrollBar()->value();
    const int w = viewport()->width() - 2 * kSidePad;
    if (kind_ == Kind::list) return QRect(kSidePad, top + index * kRowHeight, w, kRowHeight);
    // The tile size must be worked out as in contentHeight, or the scroll range would no longer
    // end at the last row.
    const double tileW = double(w - (columns_ - 1) * kGridGap) / columns_;
    const int tileH = int(std::round(tileW / kTileAspect));
    const int row = index / columns_;
    int col = index % columns_;
    if (layoutDirection() == Qt::RightToLeft) col = columns_ - 1 - col;  // the first tile at the start
    // The fractional pitch is multiplied before rounding, so the error does not add up across
    // columns. With 113.33-wide tiles, right to left, index 0 moves to column 2 and x = 2 +
    // round(242.67) = 245; its 113 pixels then end at the right side pad.
    const int x = kSidePad + int(std::round(col * (tileW + kGridGap)));
    return QRect(x, top + row * (tileH + kGridGap), int(std::round(tileW)), tileH);
}

int TopicCollectionView::indexAt(const QPoint& pos) const {
    if (topics_.isEmpty()) return -1;
    // Turns the viewport position into a content position, so the division below gives a row of
    // the whole list, not of the visible part.
    const int y = pos.y() + verticalScrollBar()->value();
    if (kind_ == Kind::list) {
        // A list row is hit across the full viewport width, side pads included. The room below the
        // last row divides to an index past the end and gives -1.
        const int i = y / kRowHeight;
        return i >= 0 && i < topics_.size() ? i : -1;
    }
    const QRect first = itemRect(0);
    const int rowH = first.height() + kGridGap;
    // The row comes from the height of a tile plus its gap, then its tiles are tested one by one.
    // With 93-high tiles, y = 150 gives 150 / 101 = row 1, so indexes 3 to 5 are tried in three
    // columns; a point in a gap lies in none of them and gives -1.
    const int row = y / rowH;
    for (int c = 0; c < columns_; ++c) {
        const int i = row * columns_ + c;
        if (i < topics_.size() && itemRect(i).contains(pos)) return i;
    }
    return -1;
}

// Reports the wish to add or remove and changes no pick here. The new state comes back through the
// observer, which stamps the animation and repaints.
void TopicCollectionView::tap(int index) {
    if (index < 0 || index >= topics_.size()) return;
    // A copy, so the topic handed to the callback stays valid even if the callback ends in
    // setTopics and replaces the list.
    const RootTopicItemModel topic = topics_[index];
    const bool picked = pickAt(index).picked;
    Haptics::selectionClick();
    if (picked) {
        if (callbacks_.onRemove) callbacks_.onRemove(topic);
    } else if (callbacks_.onAdd) {
        callbacks_.onAdd(topic);
    }
}

// Eased progress from 0 to 1 since the topic's last flip, and 1 when no flip is stamped. After 50
// ms the raw share is 50 / 200 = 0.25 before easing. The index must be valid, since topics_ is
// read unchecked.
double TopicCollectionView::animationOf(int index) const {
    const auto it = changedAt_.constFind(topics_[index].id);
    if (it == changedAt_.cend()) return 1;
    const double t = std::clamp(double(platform::Clock::current().elapsedMs() - *it) / kPickAnimMs, 0.0, 1.0);
    return platform::Curves::easeOut.transform(t);
}

QSize TopicCollectionView::sizeHint() const { return {360, 400}; }

void TopicCollectionView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    // Texts that start with a number ("8 جذر") take the view's direction, not their first character's.
    p.setLayoutDirection(layoutDirection());
    painted_ = 0;
    if (topics_.isEmpty()) return;
    const ThemeData& t = AppTheme::of(this);
    const QRect view = viewport()->rect();
    // The card spans from the first row to the last, including rows scrolled out of view, so its
    // rounded corners show just at the real ends of the list.
    if (kind_ == Kind::list) {
        // The one card behind the rows.
        const QRect card = itemRect(0).united(itemRect(int(topics_.size()) - 1));
        QPainterPath path;
        path.addRoundedRect(QRectF(card), kTopicPickerCollectionCardRadius, kTopicPickerCollectionCardRadius);
        p.fillPath(path, t.colorScheme.surface);
        p.setPen(QPen(withAlpha(t.colorScheme.onSurface, kHairlineAlpha), 1));
        p.drawPath(path);
        // Rows fill plain rectangles for hover and focus; the clip keeps those of the first and
        // last row inside the card's rounded corners.
        p.setClipPath(path);
        // Starts at the row crossing the top edge: a scroll of 130 gives 130 / 50 = 2, whose top
        // lies at -30.
        const int first = std::max(0, verticalScrollBar()->value() / kRowHeight);
        for (int i = first; i < topics_.size(); ++i) {
            const QRect r = itemRect(i);
            if (r.top() > view.bottom()) break;
            paintRow(p, i, r);
            ++painted_;
        }
        return;
    }
    for (int i = 0; i < topics_.size(); ++i) {
        const QRect r = itemRect(i);
        if (r.bottom() < view.top()) {
            // Moves to the row's last index, and the loop's own increment then lands on the next
            // row: in three columns 3 becomes 5, then 6.
            i += columns_ - 1 - (i % columns_);  // skip the rest of the row
            continue;
        }
        if (r.top() > view.bottom()) break;
        paintTile(p, i, r);
        ++painted_;
    }
}

void TopicCollectionView::paintRow(QPainter& p, int index, const QRect& r) {
    const ThemeData& t = AppTheme::of(this);
    const RootTopicItemModel& topic = topics_[index];
    const TopicPick pick = pickAt(index);
    const double a = animationOf(index);
    // The same progress runs both ways: at a = 0.25 a fresh pick is a quarter filled and a fresh
    // removal still three quarters. They settle at 1 and 0.
    const double on = pick.picked ? a : 1 - a;  // how far the badge is filled
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The keyboard row gets the stronger tint, and just while the view has focus; if it is hovered
    // as well, the stronger tint wins.
    if (index == hovered_ || (index == current_ && hasFocus()))
        p.fillRect(r, withAlpha(t.colorScheme.primary, index == current_ && hasFocus() ? 0.08 : 0.04));
    if (index > 0) {
        p.setPen(QPen(withAlpha(t.colorScheme.onSurface, kHairlineAlpha), 1));
        p.drawLine(QPointF(r.left() + kRowPadH, r.top() + 0.5), QPointF(r.right() - kRowPadH, r.top() + 0.5));
    }
    const int badgeX = rtl ? r.right() - kRowPadH - kBadgeSize : r.left() + kRowPadH;
    const QRectF badge(badgeX, r.center().y() - kBadgeSize / 2.0 + 0.5, kBadgeSize, kBadgeSize);
    const QColor teal = argb(kTopicPickerCollectionTeal);
    p.setPen(QPen(withAlpha(t.colorScheme.outline, 0.7 * (1 - on)), 1.4));
    p.setBrush(withAlpha(teal, on));
    p.drawEllipse(badge.adjusted(0.7, 0.7, -0.7, -0.7));
    p.setFont(pathFont(this, 12, QFont::Bold));
    // The mark switches to the new state at once and fades in, as both alphas come to the
    // animation's progress. A picked topic without an order shows a check mark instead of a
    // number.
    if (pick.picked) {
        p.setPen(withAlpha(Qt::white, on));
        drawFigures(p, badge, pick.order ? QString::number(*pick.order) : QStringLiteral("✓"), layoutDirection());
    } else {
        p.setPen(withAlpha(t.colorScheme.onSurfaceVariant, 1 - on));
        p.setFont(pathFont(this, 16, QFont::Normal));
        drawPageText(p, badge, Qt::TextDontClip | Qt::AlignCenter, QStringLiteral("+"), layoutDirection());
    }
    // The trailing text at the end edge, the name between.
    const QString trailing = pick.picked ? QStringLiteral("مضافة") : arabicCount(topic.rootsCount, nouns::root());
    const QFont small = pathFont(this, kTrailingSize, QFont::DemiBold);
    // Measured before the name is laid out, because the name gets what is left. Rounding up plus
    // two pixels keeps the last glyph inside its box.
    const int trailW = int(std::ceil(tabularTextWidth(trailing, small))) + 2;
    const QRect trailRect = rtl ? QRect(r.left() + kRowPadH, r.top(), trailW, r.height())
                                : QRect(r.right() - kRowPadH - trailW, r.top(), trailW, r.height());
    p.setFont(small);
    p.setPen(pick.picked ? teal : t.colorScheme.onSurfaceVariant);
    drawFigures(p, trailRect, trailing, layoutDirection());
    const int nameStart = kRowPadH + kBadgeSize + kBadgeGap;
    // In a 356-wide row with a 40-wide trailing text the name starts at 14 + 26 + 12 = 52 and gets
    // 356 - 52 - 14 - 40 - 12 = 238 pixels; longer names are elided to that.
    const int nameW = r.width() - nameStart - kRowPadH - trailW - kBadgeGap;
    const QRect nameRect = rtl ? QRect(r.right() - nameStart - nameW, r.top(), nameW, r.height())
                               : QRect(r.left() + nameStart, r.top(), nameW, r.height());
    const QFont nameFont = pathFont(this, kNameSize, QFont::DemiBold);
    p.setFont(nameFont);
    p.setPen(withAlpha(t.colorScheme.onSurface, pick.picked ? kPickedNameAlpha : 1.0));
    // Absolute: the painter runs right to left here and would mirror a plain right alignment.
    drawPageText(p, nameRect, Qt::TextDontClip | Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                 QFontMetrics(nameFont).elidedText(topic.topic, Qt::ElideRight, nameRect.width()), layoutDirection());
}

void TopicCollectionView::paintTile(QPainter& p, int index, const QRect& r) {
    const ThemeData& t = AppTheme::of(this);
    const RailAccent accent = railAccentOf(this);
    const RootTopicItemModel& topic = topics_[index];
    const TopicPick pick = pickAt(index);
    const double a = animationOf(index);
    const double on = pick.picked ? a : 1 - a;
    QPainterPath path;
    // The half-pixel inset puts the one-pixel border on whole pixels, so it stays sharp and inside
    // the tile.
    path.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius, kTileRadius);
    p.fillPath(path, t.colorScheme.surface);
    // The gradient is laid over the surface fill with alpha `on`, so the tile crossfades between
    // plain and accent.
    if (on > 0) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, withAlpha(accent.accent, on));
        g.setColorAt(1, withAlpha(accent.accentDeep, on));
        p.fillPath(path, g);
    }
    const bool focused = index == current_ && hasFocus();
    // Focus replaces the outline altogether. Otherwise the outline fades as the tile fills, and
    // hover adds 0.3: 0.75 on an unpicked tile, 0.3 on a picked one, which would have no outline
    // without it.
    p.setPen(QPen(focused ? t.colorScheme.primary : withAlpha(t.colorScheme.outline, 0.45 * (1 - on) + (index == hovered_ ? 0.3 : 0)),
                  focused ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    const QString label = tileLabel(topic);
    const bool numbered = label != topic.topic;
    // Text colours move with the fill, so they keep their contrast halfway through the animation.
    const QColor ink = lerpColor(t.colorScheme.onSurface, Qt::white, on);
    const QColor soft = lerpColor(t.colorScheme.onSurfaceVariant, withAlpha(Qt::white, 0.85), on);
    const QRect inner = r.adjusted(6, 4, -6, -4);
    const QFont labelFont = numbered ? pathFont(this, kTileLabelSize, QFont::Bold) : pathFont(this, kTileNameSize, QFont::Bold);
    const QFontMetrics lm(labelFont);
    const QFont subFont = pathFont(this, kTileSubSize, QFont::DemiBold);
    const int subH = QFontMetrics(subFont).height();
    // The label and the line under it stand as one centred group.
    const int labelH = lm.height();
    const int top = inner.top() + (inner.height() - labelH - subH) / 2;
    const QRect labelRect(inner.left(), top, inner.width(), labelH);
    p.setFont(labelFont);
    p.setPen(ink);
    if (numbered) drawFigures(p, labelRect, label, layoutDirection());
    else drawPageText(p, labelRect, Qt::TextDontClip | Qt::AlignCenter, lm.elidedText(label, Qt::ElideRight, labelRect.width()), layoutDirection());
    QString sub;
    if (pick.picked) sub = pick.order ? QStringLiteral("مرحلة ") + QString::number(*pick.order) : QStringLiteral("✓ مضاف");
    else sub = QString::number(topic.rootsCount);
    p.setFont(subFont);
    p.setPen(soft);
    drawFigures(p, QRect(inner.left(), labelRect.bottom() + 1, inner.width(), subH), sub, layoutDirection(), Qt::AlignHCenter | Qt::AlignTop);
}

void TopicCollectionView::mouseMoveEvent(QMouseEvent* event) {
    const int i = indexAt(event->position().toPoint());
    // Repaints when the pointer enters another item or a gap, not on each move within one.
    if (i != hovered_) {
        hovered_ = i;
        viewport()->setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TopicCollectionView::leaveEvent(QEvent* event) {
    hovered_ = -1;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void TopicCollectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    const int i = indexAt(event->position().toPoint());
    if (i >= 0) {
        // Set before the tap, so the arrow keys continue from the clicked item. A click in a gap
        // leaves the position as it was.
        current_ = i;
        tap(i);
    }
}

void TopicCollectionView::keyPressEvent(QKeyEvent* event) {
    const int n = int(topics_.size());
    if (n == 0) return QAbstractScrollArea::keyPressEvent(event);
    const int step = kind_ == Kind::grid ? columns_ : 1;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int next = current_;
    switch (event->key()) {
    // With no current item yet, the first Up or Down lands on the first topic. In a grid a step is
    // a whole row, held at the first or last topic at the ends.
    case Qt::Key_Down: next = current_ < 0 ? 0 : std::min(n - 1, current_ + step); break;
    case Qt::Key_Up: next = current_ < 0 ? 0 : std::max(0, current_ - step); break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (kind_ != Kind::grid) return QAbstractScrollArea::keyPressEvent(event);
        // Left moves forward when the layout runs right to left and back otherwise; Right does the
        // opposite. From -1 the clamp gives 0 in both directions.
        next = std::clamp(current_ + (((event->key() == Qt::Key_Left) == rtl) ? 1 : -1), 0, n - 1);
        break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = n - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Auto-repeat is ignored because a held key would otherwise add and remove the topic over
        // and over.
        if (!event->isAutoRepeat() && current_ >= 0) tap(current_);
        return;
    default: return QAbstractScrollArea::keyPressEvent(event);
    }
    if (next == current_) return;
    current_ = next;
    const QRect r = itemRect(current_);
    QScrollBar* bar = verticalScrollBar();
    // Scrolls just far enough to show the item. One starting 30 pixels above the view moves the
    // bar by -30; one ending at 430 in a 400-high view moves it by 30 plus the bottom room of 16,
    // and setValue holds the result in range.
    if (r.top() < 0) bar->setValue(bar->value() + r.top());
    else if (r.bottom() > viewport()->height()) bar->setValue(bar->value() + r.bottom() - viewport()->height() + kBottomRoom);
    viewport()->update();
}

}  // namespace app
