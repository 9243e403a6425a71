/*
 * Paints fixed-height rows on one canvas inside a scroll area and joins it to the shared keyboard
 * cursor list. Row positions are plain arithmetic on the row height, both for painting and for
 * finding the clicked row. The keyboard list reports moves, activation and hops, which are passed
 * on to the configured callbacks, and tells the canvas which row to highlight. Count and tail live
 * in the config, so a change there must be followed by a relayout to keep the scroll range right.
 */
#include "app/presentation/root_index/widgets/index_rows.widget.h"

#include "app/infrastructure/widgets/keyboard_cursor_list.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace app {

class IndexRows::Canvas : public QWidget {
public:
    explicit Canvas(IndexRows* owner) : QWidget(), owner_(owner) { setMouseTracking(true); }

    void relayout() {
        const auto& c = owner_->config_;
        // Rounded up so a fractional height does not cut the last row: 3 rows of 45 with a tail of
        // 10.5 give 146.
        setFixedHeight(int(std::ceil(c.count * c.rowHeight + c.tail)));
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        const auto& c = owner_->config_;
        if (!c.paintRow || c.count == 0) return;
        QPainter p(this);
        // Only rows touching the exposed area are painted. With rows of 45, an area from 100 to
        // 199 covers rows 2 to 4.
        const int first = std::max(0, int(std::floor(e->rect().top() / c.rowHeight)));
        const int last = std::min(c.count - 1, int(std::floor(e->rect().bottom() / c.rowHeight)));
        for (int i = first; i <= last; ++i) {
            const QRectF r(0, i * c.rowHeight, width(), c.rowHeight);
            p.save();
            // The highlight follows the row reported by the keyboard list, not the cursor value
            // itself.
            c.paintRow(p, r, i, i == owner_->shown_);
            p.restore();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const auto& c = owner_->config_;
        if (e->button() != Qt::LeftButton) return;
        const int i = int(std::floor(e->position().y() / c.rowHeight));
        // A click in the tail below the last row gives an index past the end and is ignored.
        if (i < 0 || i >= c.count) return;
        // Set before the callback, so onTap finds the cursor already on the tapped row.
        owner_->cursor = i;
        if (c.onTap) c.onTap(i);
    }

private:
    IndexRows* owner_;
};

IndexRows::IndexRows(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    area_ = plainScrollArea();
    canvas_ = new Canvas(this);
    area_->setWidget(canvas_);
    canvas_->setAutoFillBackground(false);  // the screen paints the background
    canvas_->relayout();
    KeyboardCursorList::Config lc;
    lc.itemCount = config_.count;
    lc.cursor = &cursor;
    lc.itemExtent = config_.rowHeight;
    // These wrappers look the callbacks up in config_ at call time and allow for unset ones.
    lc.onCursorChanged = [this](int i) {
        if (config_.onCursorMoved) config_.onCursorMoved(i);
    };
    lc.onActivate = [this](int i) {
        if (config_.onActivate) config_.onActivate(i);
    };
    lc.onHop = [this](bool forward) {
        if (config_.onHop) config_.onHop(forward);
    };
    // Repaints only when the highlighted row really changes.
    lc.builder = [this](int shown) {
        if (shown_ == shown) return;
        shown_ = shown;
        canvas_->update();
    };
    lc.semanticsLabel = config_.semanticsLabel;
    lc.semanticsHint = config_.semanticsHint;
    lc.highlightRadius = config_.highlightRadius;
    list_ = new KeyboardCursorList(area_, lc, this);
    auto* layout = cardColumn(this, {});
    layout->addWidget(list_);
    if (config_.onRefresh) puller_ = new PullToRefresh(area_, config_.onRefresh);
    PageStorage::keep(area_, config_.storageKey);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // The signed distance since the last report: going from 100 to 60 emits -40.
        const int delta = v - lastScroll_;
        lastScroll_ = v;
        emit scrolled(v, area_->verticalScrollBar()->maximum(), delta);
    });
}

// Members are destroyed before the QWidget base deletes its children, so leaving the list to the
// base would be too late. The scroll bar is disconnected first so that teardown emits no scrolled
// signal.
IndexRows::~IndexRows() {
    // The list and its rows go while the cursor and the callbacks they use still exist.
    disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
    delete list_;
}

void IndexRows::setCount(int count) {
    // Stored first, because the relayout and the painting read the count from the config.
    config_.count = count;
    list_->setItemCount(count);
    canvas_->relayout();
}

void IndexRows::setTail(double tail) {
    config_.tail = tail;
    canvas_->relayout();
}

void IndexRows::placeCursor(int i) {
    cursor.set(i);
    canvas_->update();
}

// For when the data behind the rows changes but their number does not.
void IndexRows::refresh() { canvas_->update(); }

}  // namespace app
