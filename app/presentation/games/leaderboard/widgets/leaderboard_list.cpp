/*
 * Shows a long board with few widgets: the header block, the podium and the footer are real
 * widgets, while list rows exist only around the visible part and are reused from a pool. Nothing
 * is moved by scroll deltas; each scroll, resize, pull or new input runs relayout, which places
 * everything from the bar's value and the pull. Nearing the end asks for the next page, and
 * dragging down from the top past a threshold starts a refresh, during which the list stays
 * lowered under a spinning arc.
 */
#include "app/presentation/games/leaderboard/widgets/leaderboard_list.h"

#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_row.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_states.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr int kSidePadding = 16;
constexpr int kTopPadding = 8;
constexpr int kBlockGap = 12;
constexpr int kIndicator = 30;
constexpr double kPullResistance = 0.5;
// Half of the drag counts, so the list stops following after 180 pixels.
constexpr double kPullMax = 90;

}  // namespace

LeaderboardListView::LeaderboardListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("leaderboardList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The wheel, the keys and drags scroll it; a light system scroll bar would break the dark page.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    verticalScrollBar()->setSingleStep(40);
    // A tick only repaints; the arc's angle comes from the elapsed time in paintEvent.
    connect(&spin_, &platform::Ticker::tick, viewport(), [this] { viewport()->update(); });
}

LeaderboardListView::~LeaderboardListView() = default;

// The order matters: relayout measures the blocks just built, and onScroll needs the range
// relayout sets. The last call also fetches another page when the rows don't reach the end of the
// view.
void LeaderboardListView::setInput(Input input) {
    input_ = std::move(input);
    rebuildBlocks();
    relayout();
    onScroll();
}

QList<LeaderboardRow*> LeaderboardListView::builtRows() const {
    QList<int> keys = rows_.keys();
    std::sort(keys.begin(), keys.end());
    QList<LeaderboardRow*> out;
    for (int k : keys) out << rows_.value(k);
    return out;
}

// From three rows on, the podium takes the first three: 10 rows leave 7 for the list, 3 leave
// none, and 2 stay in the list without a podium.
int LeaderboardListView::listRows() const {
    const int n = int(input_.rows.size());
    return n >= 3 ? n - 3 : n;
}

void LeaderboardListView::rebuildBlocks() {
    // These pointers clear themselves when their widget dies, so podium_ stays null when fewer
    // than three rows follow.
    delete top_;
    delete podium_;
    delete footer_;
    QWidget* v = viewport();
    auto* top = new QWidget(v);
    auto* column = cardColumn(top, {0, 0, 0, 0}, 8);
    if (input_.error) {
        auto refresh = input_.refresh;
        column->addWidget(new LeaderboardInlineError(*input_.error, [refresh] {
            if (refresh) refresh();
        }));
    }
    if (input_.header)
        if (QWidget* header = input_.header()) column->addWidget(header);
    top_ = top;
    if (input_.rows.size() >= 3) podium_ = new LeaderboardPodium(input_.rows.mid(0, 3), input_.unit, v);
    footer_ = new LeaderboardListFooter(input_.hasMore, input_.loadingMore, input_.moreError, input_.loadMore, v);
    for (QWidget* w : {top_.data(), podium_.data(), footer_.data()})
        if (w) w->show();
    // Rows keep their widgets; their models may have changed.
    for (auto it = rows_.begin(); it != rows_.end();) {
        // Keys count list rows, not board rows: with a podium, key 4 shows the board's row 7.
        const int index = it.key() + (input_.rows.size() >= 3 ? 3 : 0);
        if (it.key() >= listRows()) {
            it.value()->hide();
            spare_ << it.value();
            it = rows_.erase(it);
            continue;
        }
        it.value()->setRow(input_.rows[index]);
        ++it;
    }
}

QRect LeaderboardListView::contentRect(int y, int height) const {
    const int w = std::min(viewport()->width() - 2 * kSidePadding, kMaxWidth);
    const int x = (viewport()->width() - w) / 2;
    return {x, y, std::max(0, w), height};
}

int LeaderboardListView::rowsTop() const {
    int y = kTopPadding + int(pull_);
    if (top_ && top_->layout() && top_->layout()->count() > 0) y += top_->sizeHint().height() + kBlockGap;
    if (podium_) y += podium_->sizeHint().height() + kBlockGap;
    return y;
}

int LeaderboardListView::contentHeight() const {
    // The pull is taken out again so that dragging the list down doesn't lengthen the scroll
    // range.
    int h = rowsTop() - int(pull_) + listRows() * (LeaderboardRow::kHeight + kRowGap);
    if (footer_) h += footer_->sizeHint().height();
    return h;
}

void LeaderboardListView::relayout() {
    QScrollBar* bar = verticalScrollBar();
    const int range = std::max(0, contentHeight() - viewport()->height());
    // A shorter range can pull the bar's value back, so the scroll is read only after this.
    bar->setRange(0, range);
    bar->setPageStep(viewport()->height());
    const int scroll = bar->value();
    int y = kTopPadding + int(pull_) - scroll;
    if (top_) {
        const bool hasTop = top_->layout() && top_->layout()->count() > 0;
        const int h = hasTop ? top_->sizeHint().height() : 0;
        top_->setGeometry(contentRect(y, h));
        top_->setVisible(hasTop);
        if (hasTop) y += h + kBlockGap;
    }
    if (podium_) {
        const int h = podium_->sizeHint().height();
        podium_->setGeometry(contentRect(y, h));
        y += h + kBlockGap;
    }
    const int stride = LeaderboardRow::kHeight + kRowGap;
    const int count = listRows();
    // y is now the top of list row 0 in the viewport, negative once scrolled past. With a stride
    // of 70, y at -350 and a viewport 600 high, this gives rows 4 to 14: those in view and one
    // more at each end. An empty list gives 0 to -1, so all rows go to the pool and none is built.
    const int first = std::clamp((-y) / stride - 1, 0, std::max(0, count - 1));
    const int last = std::clamp((viewport()->height() - y) / stride + 1, -1, count - 1);
    // Rows out of view go back to the spare pool.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            spare_ << it.value();
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    const int offset = input_.rows.size() >= 3 ? 3 : 0;
    for (int i = first; i <= last && count > 0; ++i) {
        LeaderboardRow* row = rows_.value(i);
        // A row still in range keeps its widget and is only moved.
        if (!row) {
            if (!spare_.isEmpty()) {
                row = spare_.takeLast();
                row->setRow(input_.rows[i + offset]);
            } else {
                row = new LeaderboardRow(input_.rows[i + offset], input_.unit, viewport());
            }
            rows_.insert(i, row);
        }
        row->setGeometry(contentRect(y + i * stride, LeaderboardRow::kHeight));
        row->show();
    }
    if (footer_) footer_->setGeometry(contentRect(y + count * stride, footer_->sizeHint().height()));
    viewport()->update();
}

// A running load or a failed one blocks the next, so an error isn't retried on every scroll; the
// footer holds the same callback. Content shorter than the view has a maximum of 0, which counts
// as being at the end.
void LeaderboardListView::onScroll() {
    if (!input_.hasMore || input_.loadingMore || input_.moreError || !input_.loadMore) return;
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() >= bar->maximum() - kLoadMoreDistance) input_.loadMore();
}

void LeaderboardListView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    relayout();
    onScroll();
}

void LeaderboardListView::scrollContentsBy(int, int) {
    relayout();
    onScroll();
}

void LeaderboardListView::refreshNow() {
    if (refreshing_ || !input_.refresh) return;
    refreshing_ = true;
    // Holds 46 pixels open, which puts the 30-pixel indicator 8 below the top.
    pull_ = kIndicator + 16;
    spin_.start();
    relayout();
    // Captures nothing on purpose: parameters are copied into the coroutine's frame, while
    // captures would die with the lambda at the end of this function.
    auto run = [](LeaderboardListView* self, std::weak_ptr<int> alive, std::function<QCoro::Task<>()> refresh) -> QCoro::Task<> {
        auto task = refresh();
        co_await std::move(task);
        // The view may have been destroyed during the wait, so self must not be touched before
        // this check.
        if (alive.expired()) co_return;
        self->refreshing_ = false;
        self->spin_.stop();
        self->pull_ = 0;
        self->relayout();
    };
    run(this, alive_, input_.refresh);
}

void LeaderboardListView::dragTo(double y) {
    if (!dragStart_ || refreshing_) return;
    const double delta = y - *dragStart_;
    // Moving back above the start, or a list that has scrolled, cancels the pull instead of
    // leaving a gap.
    if (delta <= 0 || verticalScrollBar()->value() > 0) {
        if (pull_ != 0) {
            pull_ = 0;
            relayout();
        }
        return;
    }
    pull_ = std::min(kPullMax, delta * kPullResistance);
    relayout();
}

void LeaderboardListView::endDrag() {
    if (!dragStart_) return;
    // Cleared even during a refresh, so that later moves don't count as a drag.
    dragStart_.reset();
    if (refreshing_) return;
    if (pull_ >= kPullThreshold) {
        refreshNow();
        return;
    }
    pull_ = 0;
    relayout();
}

void LeaderboardListView::mousePressEvent(QMouseEvent* e) {
    // A pull can begin only with the list at its top.
    if (e->button() == Qt::LeftButton && verticalScrollBar()->value() == 0) dragStart_ = e->position().y();
    QAbstractScrollArea::mousePressEvent(e);
}

void LeaderboardListView::mouseMoveEvent(QMouseEvent* e) {
    dragTo(e->position().y());
    QAbstractScrollArea::mouseMoveEvent(e);
}

void LeaderboardListView::mouseReleaseEvent(QMouseEvent* e) {
    endDrag();
    QAbstractScrollArea::mouseReleaseEvent(e);
}

bool LeaderboardListView::viewportEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::TouchBegin: {
        auto* t = static_cast<QTouchEvent*>(e);
        if (!t->points().isEmpty() && verticalScrollBar()->value() == 0) dragStart_ = t->points().first().position().y();
        e->accept();
        return true;
    }
    case QEvent::TouchUpdate: {
        auto* t = static_cast<QTouchEvent*>(e);
        if (!t->points().isEmpty()) {
            const double y = t->points().first().position().y();
            if (dragStart_ && pull_ == 0 && y < *dragStart_) {
                // An upward drag scrolls.
                verticalScrollBar()->setValue(verticalScrollBar()->value() + int(*dragStart_ - y));
                // Moves the start along, so that each update scrolls by the new distance only:
                // from 300 to 280 scrolls 20, and the next is measured from 280.
                dragStart_ = y;
            }
            dragTo(y);
        }
        return true;
    }
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: endDrag(); return true;
    default: break;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void LeaderboardListView::paintEvent(QPaintEvent*) {
    if (pull_ <= 0 && !refreshing_) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const double size = kIndicator;
    const QRectF r(viewport()->width() / 2.0 - size / 2, std::max(4.0, pull_ - size - 8), size, size);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2A, 0x25, 0x45));
    p.drawEllipse(r);
    QPen pen(leaderboard_colors::gold, 2.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // While pulling, the arc shows how near the threshold is: half of it draws a half circle.
    const double progress = refreshing_ ? 0.75 : std::min(1.0, pull_ / kPullThreshold);
    // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock. A pull
    // therefore starts at the top and its negative span grows clockwise; a refresh turns the start
    // clockwise once per 1000 of elapsed().
    const int start = refreshing_ ? int(-(spin_.elapsed() % 1000) * 360 / 1000.0 * 16) : 90 * 16;
    p.drawArc(r.adjusted(7, 7, -7, -7), start, int(-progress * 360 * 16));
}

}  // namespace app
