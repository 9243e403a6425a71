/*
 * Keeps a row of widgets in a scroll area and brings the selected one to the middle. New items, a
 * new selection, a resize and a layout change in the row all lead to scheduleCentre, which queues
 * a single centre() for the next turn of the event loop. That step sizes the row, works out the
 * target offset and skips the scroll if the same selection was already sent there. Otherwise it
 * animates, or jumps under reduce motion.
 */
#include "app/presentation/games/shared/centring_scroller.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace app {

CentringScroller::CentringScroller(QMargins insets, int spacing, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The strip sizes its row itself: as wide as its items, never narrower than the strip.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    row_ = new QWidget;
    layout_ = cardRow(row_, insets, spacing);
    layout_->addStretch(1);
    layout_->addStretch(1);
    setWidget(row_);
    row_->setAutoFillBackground(false);
    // The row's LayoutRequest events reach eventFilter only through this.
    row_->installEventFilter(this);
    runner_ = new platform::TweenRunner(this);
}

void CentringScroller::setItems(QList<QWidget*> items, std::optional<int> selected) {
    for (QWidget* w : std::as_const(items_))
        if (!items.contains(w)) {
            // deleteLater removes the widget only when the event loop runs again, so it is hidden
            // until then.
            w->hide();
            w->deleteLater();
        }
    while (layout_->count() > 0) delete layout_->takeAt(0);
    // The loop above deleted layout items, not the widgets in them, so a widget passed in again
    // survives and is simply added anew.
    items_ = std::move(items);
    // Stretches on both sides centre a strip that fits.
    layout_->addStretch(1);
    for (QWidget* w : std::as_const(items_)) {
        layout_->addWidget(w);
        // Shown now, so that the row's width counts it at once.
        w->show();
    }
    layout_->addStretch(1);
    selected_ = selected;
    syncWidth();
    scheduleCentre();
}

void CentringScroller::setSelected(std::optional<int> selected) {
    selected_ = selected;
    scheduleCentre();
}

// The preferred width stops at 600: a row of 900 asks for 600 and scrolls.
QSize CentringScroller::sizeHint() const {
    const QSize row = layout_->sizeHint();
    return {std::min(row.width(), 600), row.height()};
}

// A minimum width of 0 lets the parent make the strip narrower than its items.
QSize CentringScroller::minimumSizeHint() const { return {0, layout_->minimumSize().height()}; }

void CentringScroller::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    syncWidth();
    scheduleCentre();
}

bool CentringScroller::eventFilter(QObject* watched, QEvent* e) {
    // An item that grows or shrinks changes the row's width and where the selection stands.
    if (watched == row_ && e->type() == QEvent::LayoutRequest) {
        // Deferred so that the row is not resized while its own layout request is still being
        // delivered.
        QTimer::singleShot(0, this, [this] {
            syncWidth();
            scheduleCentre();
        });
    }
    return QScrollArea::eventFilter(watched, e);
}

// The first activate makes the size hint current; the second places the items, whose geometry
// centringOffset reads next. In a viewport of 400, items needing 300 get a row of 400 and the
// stretches centre them, while items needing 900 get 900.
void CentringScroller::syncWidth() {
    layout_->activate();
    const QSize hint = layout_->sizeHint();
    const int width = std::max(viewport()->width(), hint.width());
    const int height = std::max(viewport()->height(), layout_->minimumSize().height());
    if (row_->size() != QSize(width, height)) row_->resize(width, height);
    layout_->activate();
}

int CentringScroller::contentOffset() const { return std::max(0, -row_->x()); }

bool CentringScroller::isCentring() const { return runner_->isRunning(); }

void CentringScroller::setContentOffset(int offset) {
    QScrollBar* bar = horizontalScrollBar();
    // The bar counts from the right end in a right-to-left strip.
    bar->setValue(isRightToLeft() ? bar->maximum() - offset : offset);
}

std::optional<int> CentringScroller::centringOffset() const {
    if (!selected_ || *selected_ < 0 || *selected_ >= items_.size()) return std::nullopt;
    const QWidget* item = items_.at(*selected_);
    const double centre = item->geometry().x() + item->geometry().width() / 2.0;
    const int range = std::max(0, row_->width() - viewport()->width());
    // In a viewport of 400 over a row of 900, an item at x 500 and 100 wide gives 550 - 200 = 350.
    // One at x 0 gives -150, held at 0, so end items rest at the edge rather than in the middle.
    return std::clamp(int(std::lround(centre - viewport()->width() / 2.0)), 0, range);
}

void CentringScroller::scheduleCentre() {
    // Another number of items, or a selection where there was none, starts a new memory.
    const qsizetype now = selected_ ? items_.size() : 0;
    if (now != remembered_) {
        remembered_ = now;
        lastIndex_.reset();
        lastTarget_.reset();
    }
    // One queued call serves any number of changes made before it runs; it reads the selection as
    // it stands then.
    if (!selected_ || scheduled_) return;
    scheduled_ = true;
    // After the items have their places.
    QTimer::singleShot(0, this, [this] {
        // Lowered before centre() so that a change arriving during it can queue another pass.
        scheduled_ = false;
        centre();
    });
}

void CentringScroller::centre() {
    if (!selected_ || items_.isEmpty()) return;
    syncWidth();
    const std::optional<int> target = centringOffset();
    if (!target) return;
    // Same item, same target: leaves a running scroll alone, and also a position the user has
    // since scrolled to.
    if (lastIndex_ == selected_ && lastTarget_ && std::abs(*lastTarget_ - *target) < 1) return;
    lastIndex_ = selected_;
    lastTarget_ = target;
    const int from = contentOffset();
    if (std::abs(from - *target) < 1) return;
    if (AppTheme::instance().reduceMotion.peek()) {
        // A tween still running would overwrite the jump with its next value.
        runner_->stop();
        setContentOffset(*target);
        return;
    }
    runner_->run(platform::Tween{double(from), double(*target), kCentreMs, platform::Curves::easeOut},
                 [this](double v) { setContentOffset(int(std::lround(v))); });
}

}  // namespace app
