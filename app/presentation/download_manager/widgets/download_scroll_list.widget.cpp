/*
 * Keeps a column of keyed rows inside a scroll area and rebuilds it without remaking rows that
 * stay. setEntries stores the new list and decides how many rows to show, then apply matches those
 * rows by key against the widgets already made, updating, creating or dropping them. In lazy mode
 * the scroll bar's signals lead to growIfNearEnd, which raises the shown count and runs apply
 * again. Padding is worked out separately, on each resize and each change of top padding.
 */
#include "app/presentation/download_manager/widgets/download_scroll_list.widget.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

DownloadScrollList::DownloadScrollList(int topPadding, Refresh refresh, QWidget* parent)
    : QWidget(parent), topPadding_(topPadding) {
    setObjectName(QStringLiteral("downloadScrollList"));
    area_ = plainScrollArea(this);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("downloadScrollList.content"));
    content_->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content_);
    column_->setSpacing(0);
    area_->setWidget(content_);
    pull_ = new PullToRefresh(area_, std::move(refresh));
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { growIfNearEnd(); });
    connect(area_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { growIfNearEnd(); });
    placeContent();
}

void DownloadScrollList::setTopPadding(int top) {
    if (top == topPadding_) return;
    topPadding_ = top;
    placeContent();
}

// Rows made later get the filter from apply, so a filter may be added before or after the entries
// are set.
void DownloadScrollList::addRowFilter(QObject* filter) {
    filters_ << filter;
    area_->viewport()->installEventFilter(filter);
    for (const auto& w : std::as_const(made_))
        if (w) w->installEventFilter(filter);
}

QStringList DownloadScrollList::keys() const {
    QStringList out;
    for (const auto& e : entries_)
        if (made_.contains(e.key)) out << e.key;
    return out;
}

// A lazy list keeps the depth already reached across a refresh, within the new size. With 100
// entries a first call shows 24; if scrolling raised that to 72 and a refresh brings 50, the clamp
// gives 50.
void DownloadScrollList::setEntries(QList<DownloadListEntry> entries, bool lazy) {
    entries_ = std::move(entries);
    lazy_ = lazy;
    if (!lazy_) shown_ = int(entries_.size());
    else shown_ = std::clamp(shown_, std::min(int(entries_.size()), kLazyBatch), int(entries_.size()));
    apply();
}

void DownloadScrollList::apply() {
    // Take every item out; kept widgets go back in the new order, the rest are deleted.
    while (QLayoutItem* item = column_->takeAt(0)) delete item;
    QHash<QString, QPointer<QWidget>> next;
    bool filled = false;
    for (int i = 0; i < shown_ && i < entries_.size(); ++i) {
        const DownloadListEntry& e = entries_[i];
        // Keys must be unique within a list: a repeated key would find its widget already taken
        // and make a second one.
        QWidget* w = made_.value(e.key);
        if (w) {
            // Taken out as it is reused, so what remains in made_ after the loop is exactly the
            // stale rows.
            made_.remove(e.key);
            if (e.update) e.update(w);
        } else {
            w = e.make();
            ++makes_;
            // A drag that starts on a row pulls the list too.
            w->installEventFilter(pull_);
            for (const auto& f : std::as_const(filters_))
                if (f) w->installEventFilter(f);
        }
        next.insert(e.key, w);
        if (e.gapBefore > 0) column_->addSpacing(e.gapBefore);
        column_->addWidget(w, e.fill ? 1 : 0);
        filled = filled || e.fill;
        w->show();
    }
    for (const auto& stale : std::as_const(made_))
        if (stale) {
            // Hidden at once because deleteLater waits for the event loop, and the row would stay
            // painted until then.
            stale->hide();
            stale->deleteLater();
        }
    made_ = std::move(next);
    // Without a filling entry the stretch takes the spare height, so a short list stays at the
    // top.
    if (!filled) column_->addStretch(1);
}

void DownloadScrollList::growIfNearEnd() {
    if (!lazy_ || shown_ >= entries_.size()) return;
    const QScrollBar* bar = area_->verticalScrollBar();
    // Grows once less than one view height is left below: in a view 700 high, at 700 or less
    // remaining.
    if (bar->maximum() - bar->value() > area_->viewport()->height()) return;
    shown_ = std::min(int(entries_.size()), shown_ + kLazyBatch);
    apply();
}

void DownloadScrollList::placeContent() {
    const QMarginsF pad = WidthLimiter::scrollPadding(width(), QMarginsF(kSidePadding, topPadding_, kSidePadding, kBottomPadding), kMaxContentWidth);
    column_->setContentsMargins(int(pad.left()), int(pad.top()), int(pad.right()), int(pad.bottom()));
}

void DownloadScrollList::resizeEvent(QResizeEvent*) {
    area_->setGeometry(rect());
    placeContent();
}

}  // namespace app
