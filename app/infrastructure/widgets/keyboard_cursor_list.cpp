/*
 * Moves a cursor row through a scrolling list by keyboard and keeps that row in view. A key press
 * goes through move() or moveTo(), which clamp the index, store it in the caller's cursor and
 * scroll with reveal(); the stored value then reaches the caller's builder through rebuild(). The
 * highlight is a separate state: focus and keys switch it on, a pointer press or loss of focus
 * switches it off, and the builder sees -1 while it is off. Row wrappers find their list by
 * walking up their parents and register by index, which gives the list real heights and positions
 * when no fixed row height is set.
 */
#include "app/infrastructure/widgets/keyboard_cursor_list.h"

#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/layout/keyboard_mode.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "platform/async/frame.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {
constexpr double kRingWidth = 1.5;
constexpr double kRingAlpha = 0.35;
constexpr double kMarkerWidth = 2;
}  // namespace

// The focus ring over the whole list while the keyboard highlight shows.
class KeyboardCursorList::Ring : public QWidget {
public:
    explicit Ring(KeyboardCursorList* list) : QWidget(list), list_(list) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The ring stays in place as a child even when it is off, and simply paints nothing. It
        // ignores the mouse, so clicks reach the rows beneath.
        if (!list_->showHighlight_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(AppTheme::of(this).colorScheme.primary, kRingAlpha), kRingWidth));
        const double r = list_->config_.highlightRadius;
        // Inset by half the pen width of 1.5, so the whole stroke falls inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), r, r);
    }

private:
    KeyboardCursorList* list_;
};

KeyboardCursorList::KeyboardCursorList(QScrollArea* area, Config config, QWidget* parent)
    : QWidget(parent), area_(area), config_(std::move(config)) {
    // An empty list refuses focus so that Tab passes over it; setItemCount() keeps this in step.
    setFocusPolicy(config_.itemCount > 0 ? Qt::StrongFocus : Qt::NoFocus);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(area_);
    area_->setFocusPolicy(Qt::NoFocus);
    // The list itself answers the keys, so its rows must not take focus from it. This reaches the
    // widgets that are inside the area at construction, so the area needs its content widget set
    // beforehand.
    if (!config_.traversableRows && area_->widget()) {
        for (QWidget* w : area_->widget()->findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
    }
    setFocusProxy(nullptr);
    // The viewport gets the pointer events of a scroll area, so presses have to be watched there
    // rather than on this widget.
    area_->viewport()->installEventFilter(this);
    if (!config_.semanticsLabel.isEmpty()) setAccessibleName(config_.semanticsLabel);
    if (!config_.semanticsHint.isEmpty()) setAccessibleDescription(config_.semanticsHint);
    ring_ = new Ring(this);
    KeyboardMode::instance();
    // moveTo() never calls rebuild() itself. This subscription passes a changed cursor on to the
    // builder, also when the caller sets the value.
    if (config_.cursor) platform::ever(*config_.cursor, this, [this] { rebuild(); });
}

KeyboardCursorList::~KeyboardCursorList() {
    // The rows unregister while this list is still whole; nothing calls back into the owner.
    config_.builder = nullptr;
    config_.onCursorChanged = nullptr;
    // Members are destroyed before the QWidget base deletes its children, so rows left to the base
    // would unregister from an items_ map that is already gone. Deleting the area here also takes
    // it off the child list, so it is not deleted twice.
    delete area_;
}

void KeyboardCursorList::setItemCount(int count) {
    config_.itemCount = count;
    setFocusPolicy(count > 0 ? Qt::StrongFocus : Qt::NoFocus);
    // The correction waits a frame and then checks again, since the count or the cursor may have
    // changed by then. A cursor of 7 with a new count of 5 becomes 4.
    if (cursor() >= count) {
        platform::afterNextFrame(this, [this] {
            if (!config_.cursor || config_.cursor->peek() < config_.itemCount) return;
            config_.cursor->set(config_.itemCount - 1);  // -1 when the list became empty
        });
    }
}

// A second row under the same index replaces the first.
void KeyboardCursorList::registerItem(int index, QWidget* row) { items_.insert(index, row); }

void KeyboardCursorList::unregisterItem(int index, QWidget* row) {
    auto it = items_.find(index);
    // The row is compared as well as the index, because a replacement may have registered before
    // the old wrapper went away. Without the check, the old one would remove its successor.
    if (it != items_.end() && it.value() == row) items_.erase(it);
}

bool KeyboardCursorList::answersKeys() const { return config_.itemCount > 0 && hasFocus() && !isEditingText(); }

void KeyboardCursorList::keyPressEvent(QKeyEvent* e) {
    if (!answersKeys()) return QWidget::keyPressEvent(e);
    // Keys on the numeric pad carry an extra modifier; dropping it lets its arrows and Enter work
    // like the main ones.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    bool handled = true;
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Down: move(1); break;
        case Qt::Key_Up: move(-1); break;
        case Qt::Key_PageDown:
        case Qt::Key_Space: move(pageStep()); break;
        case Qt::Key_PageUp: move(-pageStep()); break;
        case Qt::Key_Home: moveTo(0, false); break;
        case Qt::Key_End: moveTo(config_.itemCount - 1, true); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (cursor() >= 0 && cursor() < config_.itemCount && config_.onActivate) config_.onActivate(cursor());
            break;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // Forward follows the reading direction: Right in a left-to-right layout, Left in a
            // right-to-left one.
            const bool forward = (e->key() == Qt::Key_Left) == rtl;
            // Without a hop handler the key counts as unhandled and goes to the base class, so a
            // parent widget can still use it.
            if (config_.onHop) config_.onHop(forward);
            else handled = false;
            break;
        }
        default: handled = false;
        }
    } else if (mods == Qt::ShiftModifier && e->key() == Qt::Key_Space) {
        move(-pageStep());
    } else {
        handled = false;
    }
    if (!handled) return QWidget::keyPressEvent(e);
    // Comes after the move, so the rebuild it triggers already sees the new cursor.
    setShowHighlight(true);
    e->accept();
}

void KeyboardCursorList::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // Focus that arrives by keyboard (Tab, or a hop from a neighbouring list) shows the cursor.
    const bool byKeys = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    if (byKeys || KeyboardMode::active()) setShowHighlight(true);
}

void KeyboardCursorList::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // Only the highlight goes; the cursor keeps its value and shows again at the same row when
    // focus returns by keyboard.
    setShowHighlight(false);
}

bool KeyboardCursorList::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) setShowHighlight(false);  // pointer use hides the marker
    // The press is observed, not consumed, so rows and scrolling still receive it.
    return QWidget::eventFilter(o, e);
}

// Draws nothing itself. It fits the ring to the list's current size, which no resize handler does
// here, and keeps it above the scroll area.
void KeyboardCursorList::paintEvent(QPaintEvent*) {
    ring_->setGeometry(rect());
    ring_->raise();
}

void KeyboardCursorList::setShowHighlight(bool on) {
    if (showHighlight_ == on) return;
    showHighlight_ = on;
    ring_->setGeometry(rect());
    ring_->raise();
    ring_->update();
    rebuild();
}

void KeyboardCursorList::rebuild() {
    if (config_.builder) config_.builder(showHighlight_ ? cursor() : -1);
}

void KeyboardCursorList::move(int delta) {
    if (config_.itemCount == 0 || delta == 0) return;
    // With no cursor yet, the first key only picks a starting row near the view and ignores the
    // size of the step, so Page Down doesn't skip a page.
    const int target = cursor() < 0 ? firstFrom(delta > 0) : cursor() + delta;
    moveTo(target, delta > 0);
}

void KeyboardCursorList::moveTo(int index, bool forward) {
    if (config_.itemCount == 0) return;
    const int clamped = std::clamp(index, 0, config_.itemCount - 1);
    if (clamped != cursor()) {
        if (config_.cursor) config_.cursor->set(clamped);
        if (config_.onCursorChanged) config_.onCursorChanged(clamped);
    }
    // Runs even when the cursor didn't change: pressing Home on row 0 after scrolling away brings
    // that row back.
    reveal(clamped, forward);
}

// The mean height of the registered rows that have been laid out; rows of 40 and 60 give 50. Rows
// with no height yet are skipped so they don't pull the mean down, and with none left there is no
// answer.
std::optional<double> KeyboardCursorList::measuredExtent() const {
    double sum = 0;
    int n = 0;
    for (const auto& row : items_) {
        if (row && row->height() > 0) {
            sum += row->height();
            ++n;
        }
    }
    if (n == 0) return std::nullopt;
    return sum / n;
}

int KeyboardCursorList::pageStep() const {
    if (!area_ || !area_->widget()) return 1;
    const std::optional<double> e = config_.itemExtent ? config_.itemExtent : measuredExtent();
    if (!e || *e <= 0) return 1;
    // One row less than fits, so a row of context remains after a page step: 600 over 56 is 10
    // whole rows, so the step is 9. It never falls below 1.
    const int fit = int(std::floor(area_->viewport()->height() / *e)) - 1;
    return std::max(1, fit);
}

int KeyboardCursorList::firstFrom(bool forward) const {
    const int last = config_.itemCount - 1;
    if (config_.itemExtent && area_ && area_->widget()) {
        const double E = *config_.itemExtent;
        const double P = area_->verticalScrollBar()->value(), V = area_->viewport()->height();
        // Picks the first or last row that is wholly in view. With rows of 50, no leading extent,
        // a scroll of 130 and a view of 400, forward gives ceil(2.6) = 3, and backward gives
        // floor(10.6) - 1 = 9.
        const int i = forward ? int(std::ceil((P - config_.leadingExtent) / E))
                              : int(std::floor((P + V - config_.leadingExtent) / E)) - 1;
        return std::clamp(i, 0, last);
    }
    QList<int> built;
    for (auto it = items_.cbegin(); it != items_.cend(); ++it)
        if (it.value()) built << it.key();
    if (built.isEmpty()) return forward ? 0 : last;
    // QMap keeps its keys sorted, so these are the lowest and highest registered indexes.
    return forward ? built.first() : built.last();
}

void KeyboardCursorList::reveal(int index, bool forward) {
    if (!area_ || !area_->widget()) return;
    QScrollBar* bar = area_->verticalScrollBar();
    const double V = area_->viewport()->height();
    auto jump = [bar](double to) { bar->setValue(std::clamp(int(std::lround(to)), bar->minimum(), bar->maximum())); };
    if (config_.itemExtent) {
        const double E = *config_.itemExtent, top = config_.leadingExtent + index * E, P = bar->value();
        // Scrolls by the least amount needed. Row 12 with a height of 50 and a leading extent of
        // 10 spans 610 to 660; in a view of 400 scrolled to 200 it ends 60 too low, so the scroll
        // becomes 260.
        if (top < P) jump(top);
        else if (top + E > P + V) jump(top + E - V);
        return;
    }
    QWidget* row = items_.value(index);
    if (row) return ensureVisible(row, forward);
    const std::optional<double> H = measuredExtent();
    if (!H) return;
    // The row isn't registered, so its place is estimated from the mean height and centred: row 20
    // at 50 each in a view of 400 gives 825. The exact scroll follows a frame later, if the row
    // exists by then and the cursor is still on it.
    jump(config_.leadingExtent + index * *H - V / 2 + *H / 2);
    platform::afterNextFrame(this, [this, index, forward] {
        if (cursor() != index) return;
        if (QWidget* r = items_.value(index)) ensureVisible(r, forward);
    });
}

void KeyboardCursorList::ensureVisible(QWidget* row, bool forward) {
    QScrollBar* bar = area_->verticalScrollBar();
    const double V = area_->viewport()->height();
    // Measured in the content widget's coordinates, which don't shift with scrolling and so
    // compare directly with the scroll bar's value. The row must be a descendant of that widget.
    const double top = row->mapTo(area_->widget(), QPoint(0, 0)).y(), bottom = top + row->height();
    const double P = bar->value();
    double to = P;
    // The direction matters only for a row that sticks out at both ends of the view: moving
    // forward aligns its bottom, moving back aligns its top.
    if (forward) {
        if (bottom > P + V) to = bottom - V;
        else if (top < P) to = top;
    } else {
        if (top < P) to = top;
        else if (bottom > P + V) to = bottom - V;
    }
    bar->setValue(std::clamp(int(std::lround(to)), bar->minimum(), bar->maximum()));
}

// --- rows -------------------------------------------------------------------------------------

KeyboardCursorItem::KeyboardCursorItem(int index, QWidget* row, QWidget* parent) : QWidget(parent), index_(index) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (row) l->addWidget(row);
    attach();
}

KeyboardCursorItem::~KeyboardCursorItem() {
    if (list_) list_->unregisterItem(index_, this);
}

void KeyboardCursorItem::setIndex(int index) {
    if (index == index_) return;
    // Unregistering needs the old index, so it comes before the change. When two rows swap 0 and
    // 1, the first takes over slot 1, and the second then finds another row there and leaves it
    // alone.
    if (list_) list_->unregisterItem(index_, this);
    index_ = index;
    if (list_) list_->registerItem(index_, this);
}

bool KeyboardCursorItem::event(QEvent* e) {
    // A wrapper is often created before it sits inside the list, and it gets no ParentChange when
    // one of its ancestors is moved. Checking again on Show covers that case.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) attach();
    return QWidget::event(e);
}

void KeyboardCursorItem::attach() {
    KeyboardCursorList* found = nullptr;
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if ((found = qobject_cast<KeyboardCursorList*>(p))) break;
    }
    // Nothing to do when the nearest list is the same, so repeated shows don't register again.
    if (found == list_) return;
    if (list_) list_->unregisterItem(index_, this);
    list_ = found;
    if (list_) list_->registerItem(index_, this);
}

class KeyboardCursorMarker::Border : public QWidget {
public:
    Border(QWidget* parent, QColor color, double radius) : QWidget(parent), color_(color), radius_(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }
    std::optional<QColor> color_;
    double radius_;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An invalid colour stands for "none given", and the theme's primary colour is then read
        // at paint time.
        const QColor c = color_ && color_->isValid() ? *color_ : AppTheme::of(this).colorScheme.primary;
        p.setPen(QPen(c, kMarkerWidth));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_, radius_);
    }
};

KeyboardCursorMarker::KeyboardCursorMarker(QWidget* row, std::optional<QColor> color, std::optional<double> radius,
                                           QWidget* parent)
    : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (row) l->addWidget(row);
    border_ = new Border(this, color.value_or(QColor()), radius.value_or(0));
    border_->hide();
}

// The border is a child laid over the row rather than part of the layout, so marking a row never
// changes its size. It has to be fitted and raised by hand here, and refitted on resize.
void KeyboardCursorMarker::setActive(bool on) {
    active_ = on;
    border_->setVisible(on);
    if (on) {
        border_->setGeometry(rect());
        border_->raise();
    }
}

void KeyboardCursorMarker::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    border_->setGeometry(rect());
}

}  // namespace app
