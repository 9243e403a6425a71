/*
 * Shows a long column of rows while making widgets only for those near the view. computeOffsets()
 * turns the height of each row, given, measured or estimated, into tops_ and sizes_; place() then
 * makes the missing rows in the window and positions, shows or hides the made ones. Scrolling
 * calls place() alone, while changes to rows, width or spacing go through relayout(), which runs
 * both in that order. Widgets and heights are kept by key, so they survive a change of order, and
 * only reset() starts over with new content.
 */
#include "platform/views/lazy_list.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace platform {

namespace {

// Polished first, so that the style's fonts and padding count. The widget's own limits win: a hint
// of 20 with a minimum of 32 gives 32.
int measure(QWidget* w, int width) {
    w->ensurePolished();
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (h < 0) h = w->sizeHint().height();
    return std::clamp(h, w->minimumHeight(), w->maximumHeight());
}

}  // namespace

LazyList::LazyList(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Creates the empty content before the scroll signal is connected to place().
    reset({});
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
}

void LazyList::setHeight(Height height) {
    height_ = std::move(height);
    invalidateHeights();
}

// Spacing leaves the row width alone, so the known heights stay valid, unlike with margins.
void LazyList::setSpacing(int px) {
    spacing_ = px;
    relayout();
}

void LazyList::setMargins(QMargins margins) {
    margins_ = margins;
    invalidateHeights();
}

void LazyList::setRowWidth(RowWidth width) {
    rowWidth_ = std::move(width);
    invalidateHeights();
}

// Keeps the widgets and heights of keys already known. Widgets whose key is gone are hidden, not
// deleted, and are used again if it returns.
void LazyList::setRows(QList<int> keys) {
    keys_ = std::move(keys);
    position_.clear();
    position_.reserve(size_t(keys_.size()));
    // Keys should be distinct: emplace keeps the first position of a repeated key, and its one
    // widget stands there.
    for (int p = 0; p < keys_.size(); ++p) position_.emplace(keys_.at(p), p);
    relayout();
}

void LazyList::reset(QList<int> keys) {
    // The rows of the new list are taken for the mean of the old one's until they are measured:
    // the next answer's rows are likely alike, and as many are made as fill the view.
    if (measuredCount_ > 0) estimate_ = int(measuredSum_ / measuredCount_);
    // Forgotten before setWidget deletes the old content, so the destroyed handlers of the old
    // rows find nothing to erase.
    made_.clear();
    heights_.clear();
    measuredSum_ = 0;
    measuredCount_ = 0;
    tops_.clear();
    sizes_.clear();
    // Made where it will live, at the width it will have, so that it is not moved or sized again.
    const int offset = verticalScrollBar()->value();
    content_ = new QWidget(viewport());
    content_->resize(viewport()->width(), 0);
    content_->installEventFilter(this);
    setWidget(content_);  // the old content goes, with its rows
    keys_ = std::move(keys);
    position_.clear();
    position_.reserve(size_t(keys_.size()));
    for (int p = 0; p < keys_.size(); ++p) position_.emplace(keys_.at(p), p);
    // The new rows stand at the offset the old ones had; nothing on screen is theirs yet, so
    // the rows measured now move nothing to keep it in place.
    fresh_ = true;
    // The range must fit the new rows before the offset is set, or the bar would clamp it to the
    // old one.
    computeOffsets();
    verticalScrollBar()->setValue(offset);
    // Needed even after setValue, which signals nothing when the value stays the same.
    place();
    fresh_ = false;
}

QWidget* LazyList::widgetFor(int key) const {
    const auto it = made_.find(key);
    return it == made_.end() ? nullptr : it->second;
}

QList<QWidget*> LazyList::madeWidgets() const {
    QList<QWidget*> out;
    for (int key : keys_)
        if (QWidget* w = widgetFor(key)) out << w;
    return out;
}

int LazyList::positionOf(int key) const {
    const auto it = position_.find(key);
    return it == position_.end() ? -1 : it->second;
}

QRect LazyList::rowRect(int position) const {
    if (position < 0 || position >= int(tops_.size())) return {};
    return QRect(rowLeft(), tops_[size_t(position)], rowWidth(), sizes_[size_t(position)]);
}

// Rows that merely touch an edge of the view do not count. With rows of 40, no spacing, offset 50
// and a view of 100, the result is {1, 3}; with none in view it is {0, -1}, so a loop from first
// to last does nothing.
std::pair<int, int> LazyList::rowsInView() const {
    const int top = verticalScrollBar()->value(), bottom = top + viewport()->height();
    int first = -1, last = -1;
    for (int p = 0; p < int(tops_.size()); ++p) {
        if (tops_[size_t(p)] >= bottom) break;
        if (tops_[size_t(p)] + sizes_[size_t(p)] <= top) continue;
        if (first < 0) first = p;
        last = p;
    }
    return first < 0 ? std::pair{0, -1} : std::pair{first, last};
}

int LazyList::offsetFor(int position, Align align) const {
    const QRect r = rowRect(position);
    const QScrollBar* bar = verticalScrollBar();
    if (r.isNull()) return bar->value();
    const int view = viewport()->height();
    int to = bar->value();
    switch (align) {
    case Align::start: to = r.top(); break;
    // QRect::bottom() is the last pixel inside, hence the + 1: a row at 300 of height 40 in a view
    // of 200 gives 140.
    case Align::end: to = r.bottom() + 1 - view; break;
    case Align::nearest:
        if (r.top() < to) to = r.top();
        else if (r.bottom() + 1 > to + view) to = r.bottom() + 1 - view;
        break;
    }
    return std::clamp(to, bar->minimum(), bar->maximum());
}

void LazyList::invalidateHeights() {
    heights_.clear();
    measuredSum_ = 0;
    measuredCount_ = 0;
    relayout();
}

void LazyList::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    relayout();
}

bool LazyList::eventFilter(QObject* watched, QEvent* event) {
    // A row without a height function asked for a new size: the rows in view are measured again.
    if (watched == content_ && event->type() == QEvent::LayoutRequest && !height_ && !placing_) {
        const auto [first, last] = rowsInView();
        bool changed = false;
        for (int p = first; p <= last; ++p) {
            const int key = keys_.at(p);
            if (QWidget* w = widgetFor(key)) {
                const int h = measure(w, rowWidth());
                auto it = heights_.find(key);
                if (it != heights_.end() && it->second != h) {
                    // Only the difference is added, as the row is already in the count; the mean
                    // stays right for the estimates.
                    measuredSum_ += h - it->second;
                    it->second = h;
                    changed = true;
                }
            }
        }
        if (changed) relayout();
    }
    return QScrollArea::eventFilter(watched, event);
}

int LazyList::rowWidth() const {
    const int room = std::max(0, viewport()->width() - margins_.left() - margins_.right());
    return rowWidth_ ? std::clamp(rowWidth_(room), 0, room) : room;
}

int LazyList::rowLeft() const {
    const int room = std::max(0, viewport()->width() - margins_.left() - margins_.right());
    // Centres the row in the room between the margins: a viewport of 500 with margins of 20 leaves
    // 460, so a row of 400 starts at 50.
    return margins_.left() + (room - rowWidth()) / 2;
}

// Tries the stored height, the height function, the made widget and last the estimate. The
// estimate is not stored, so a real measurement can replace it later.
int LazyList::heightOf(int position) {
    const int key = keys_.at(position);
    if (const auto it = heights_.find(key); it != heights_.end()) return it->second;
    if (height_) return heights_.emplace(key, height_(key, rowWidth())).first->second;
    if (QWidget* w = widgetFor(key)) {
        const int h = measure(w, rowWidth());
        measuredSum_ += h;
        ++measuredCount_;
        return heights_.emplace(key, h).first->second;
    }
    return measuredCount_ > 0 ? int(measuredSum_ / measuredCount_) : estimate_;
}

void LazyList::computeOffsets() {
    // Heights hold for one row width only, since wrapped content changes with it.
    if (heightsWidth_ != rowWidth()) {
        heightsWidth_ = rowWidth();
        heights_.clear();
        measuredSum_ = 0;
        measuredCount_ = 0;
    }
    const size_t n = size_t(keys_.size());
    tops_.resize(n);
    sizes_.resize(n);
    int y = margins_.top();
    for (size_t p = 0; p < n; ++p) {
        // Spacing goes between rows only: a top margin of 8, spacing 4 and heights 20 and 30 give
        // tops 8 and 32 and end at 62.
        if (p > 0) y += spacing_;
        tops_[p] = y;
        sizes_[p] = heightOf(int(p));
        y += sizes_[p];
    }
    const int total = y + margins_.bottom();
    // The resize may move the scroll value and so call place(), which is why tops_ and sizes_ are
    // complete by now.
    content_->resize(viewport()->width(), total);
    // The range now, not when the resize reaches the scroll area: the offset is set below.
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void LazyList::relayout() {
    if (!content_) return;
    computeOffsets();
    place();
}

QWidget* LazyList::makeRow(int key) {
    QWidget* w = make_ ? make_(key) : nullptr;
    // An empty widget stands in when there is no row to show, so the key counts as made and is not
    // asked for at each scroll.
    if (!w) w = new QWidget;
    if (w->parentWidget() != content_) w->setParent(content_);
    made_[key] = w;
    // The pointer is compared too, so the end of an old widget does not remove a newer one under
    // the same key.
    connect(w, &QObject::destroyed, this, [this, key, w] {
        const auto it = made_.find(key);
        if (it != made_.end() && it->second == w) made_.erase(it);
    });
    return w;
}

void LazyList::place() {
    if (placing_ || !content_) return;
    // Setting the bar's value or range below calls place() again through valueChanged; the flag
    // turns that inner call away.
    placing_ = true;
    QScrollBar* bar = verticalScrollBar();
    const auto window = [&] {
        const int v = bar->value();
        return std::pair{v - overscan_, v + viewport()->height() + overscan_};
    };
    // Make the rows near the view; measured ones may move those below them, and the rows above
    // the view that change keep the first row in view where it stands.
    for (int pass = 0; pass < 4; ++pass) {
        // Read anew in each pass, because corrected heights move the window and may bring further
        // rows into it.
        const auto [lo, hi] = window();
        const int value = bar->value();
        int anchor = -1, anchorDelta = 0;
        bool changed = false;
        for (int p = 0; p < int(tops_.size()); ++p) {
            const int top = tops_[size_t(p)], bottom = top + sizes_[size_t(p)];
            if (top >= hi) break;
            if (anchor < 0 && bottom > value) {
                anchor = p;
                anchorDelta = value - top;
            }
            if (bottom <= lo) continue;
            const int key = keys_.at(p);
            if (widgetFor(key)) continue;
            makeRow(key);
            // heightOf measures the new widget and stores the result; a difference from the
            // estimate makes the offsets below it stale.
            if (!height_ && heightOf(p) != sizes_[size_t(p)]) changed = true;
        }
        if (!changed) break;
        computeOffsets();
        // With the value at 100 and the anchor's top at 90, the delta is 10; if rows above grow by
        // 15, the top becomes 105 and the value 115.
        if (!fresh_ && anchor >= 0 && anchor < int(tops_.size())) bar->setValue(tops_[size_t(anchor)] + anchorDelta);
    }
    const auto [lo, hi] = window();
    const int left = rowLeft(), width = rowWidth();
    for (const auto& [key, w] : made_) {
        const int p = positionOf(key);
        const bool near = p >= 0 && p < int(tops_.size()) && tops_[size_t(p)] < hi && tops_[size_t(p)] + sizes_[size_t(p)] > lo;
        if (near) {
            // Placed before it is shown, so it does not appear at an old position first.
            w->setGeometry(left, tops_[size_t(p)], width, sizes_[size_t(p)]);
            // isHidden() tells the row's own state; isVisible() would also be false whenever the
            // list itself is not shown.
            if (w->isHidden()) w->show();
        } else if (!w->isHidden()) {
            w->hide();
        }
    }
    placing_ = false;
}

}  // namespace platform
