/*
 * Moves keyboard focus around the root index and turns key presses into calls on its controller.
 * Panels find a shared column registry by walking up the widget tree to the host that carries it,
 * then hop from column to column through it. IndexShortcuts watches the whole application's events
 * while it lives, narrows them to the focused widget inside it, and answers ShortcutOverride first
 * so that the Escape press itself still arrives. IndexFocusable recomputes its ring whenever focus
 * or the keyboard mode changes.
 */
#include "app/presentation/root_index/index_cursor.h"
#include "platform/accessibility/semantics.h"

#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/layout/keyboard_mode.h"
#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "platform/time/clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr char kScopeProperty[] = "tavrelIndexCursorColumns";

// Every ancestor lets its descendants take focus: shown and enabled up to the window.
bool canTakeFocus(const QWidget* node) {
    if (!node || node->focusPolicy() == Qt::NoFocus) return false;
    for (const QWidget* w = node; w; w = w->parentWidget()) {
        // isHidden() reports only a widget's own hidden state, so a node inside a hidden panel is
        // caught only by asking each ancestor in turn.
        if (!w->isEnabled() || w->isHidden()) return false;
        if (w->isWindow()) break;
    }
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------------------------

void IndexCursorColumns::registerNode(IndexCursorColumn column, QWidget* node) { nodes_.insert(column, node); }

// registerNode replaces the column's entry, so a new panel may register before the old one
// unregisters. Comparing the node keeps that late call from erasing the newcomer.
void IndexCursorColumns::unregisterNode(IndexCursorColumn column, QWidget* node) {
    auto it = nodes_.find(column);
    if (it != nodes_.end() && it.value() == node) nodes_.erase(it);
}

bool IndexCursorColumns::hop(IndexCursorColumn from, bool forward) {
    const int step = forward ? 1 : -1;
    // Going forward from start (0) tries middle (1), then end (2), and stops at 3; going backward
    // from start begins at -1, so the loop never runs and focus stays put.
    for (int at = int(from) + step; at >= int(IndexCursorColumn::start) && at <= int(IndexCursorColumn::end); at += step) {
        QWidget* node = nodes_.value(IndexCursorColumn(at));
        // The entries are QPointers, so a panel destroyed without unregistering reads as null here
        // and is passed over.
        if (!node || !canTakeFocus(node)) continue;
        node->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void IndexCursorScope::install(QWidget* host, IndexCursorColumns* columns) {
    // The property holds a bare pointer and takes no ownership: the registry must outlive every
    // lookup made below the host.
    host->setProperty(kScopeProperty, QVariant::fromValue<QObject*>(columns));
}

IndexCursorColumns* IndexCursorScope::maybeOf(const QWidget* w) {
    // The walk begins at w itself, so the host finds its own registry. A widget without the
    // property yields a null cast and the walk goes on.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* c = qobject_cast<IndexCursorColumns*>(p->property(kScopeProperty).value<QObject*>())) return c;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

IndexCursorIdle::IndexCursorIdle() : context_(std::make_unique<QObject>()) {}
// The pending callback captures this, so it has to be cancelled before the object goes away.
IndexCursorIdle::~IndexCursorIdle() { cancel(); }

void IndexCursorIdle::schedule(std::function<void()> action) {
    // Each call restarts the rest: with calls at 0 ms and 100 ms only the second action runs, at
    // about 250 ms.
    cancel();
    timer_ = platform::Clock::current().singleShot(kRestMs, context_.get(), [this, action = std::move(action)] {
        // Cleared before the action runs, because the action may schedule again; clearing
        // afterwards would lose the new timer's id and leave it impossible to cancel.
        timer_.reset();
        action();
    });
}

void IndexCursorIdle::cancel() {
    if (timer_) platform::Clock::current().cancel(*timer_);
    timer_.reset();
}

// ---------------------------------------------------------------------------------------------

IndexShortcuts::IndexShortcuts(std::shared_ptr<RootIndexController> controller, QLineEdit* searchField, QWidget* content,
                               QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), search_(searchField) {
    auto* layout = cardColumn(this, {});
    if (content) layout->addWidget(content);
    // The scope's own node: focusable by code and clicks, never by Tab.
    node_ = new QWidget(this);
    node_->setObjectName(QStringLiteral("index shortcuts"));
    node_->setFocusPolicy(Qt::ClickFocus);
    node_->setGeometry(0, 0, 0, 0);
    setMouseTracking(true);
    // A filter on the application sees events for every widget, which is why eventFilter checks
    // the target before acting.
    qApp->installEventFilter(this);
    KeyboardMode::instance();
}

IndexShortcuts::~IndexShortcuts() { qApp->removeEventFilter(this); }

// isAncestorOf stops at window borders, so focus in a dialog opened from the index does not count,
// and a hidden index leaves the keys alone.
bool IndexShortcuts::concerns(QWidget* focused) const {
    return focused && (focused == node_ || isAncestorOf(focused)) && isVisible();
}

bool IndexShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape with something of the index to close is taken before any shortcut of the window
        // (the navigator's own Escape would swallow the key press).
        if (watched != QApplication::focusWidget() || !concerns(QApplication::focusWidget())) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        if (!escapeWouldAct()) return false;
        // Accepting the override makes Qt deliver Escape as an ordinary KeyPress, which comes back
        // through this filter and reaches escape().
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        if (watched != QApplication::focusWidget() || !concerns(QApplication::focusWidget())) return false;
        return handleKey(static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Falls through to return false, so the press still reaches the widget that was clicked.
        if (w && (w == this || isAncestorOf(w))) claimIdleFocus(node_, this);
    }
    return false;
}

void IndexShortcuts::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    claimIdleFocus(node_, this);
}

void IndexShortcuts::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    releaseIdleFocus(node_);
}

// Keys typed into any other text field are left to it. The search field gives up only the find
// chord and Escape, which is why both are tested before the inSearch return; reload and Alt with
// an arrow work only outside text.
bool IndexShortcuts::handleKey(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const bool typing = isEditingText();
    QWidget* focused = QApplication::focusWidget();
    const bool inSearch = typing && search_ && focused == search_;
    if (typing && !inSearch) return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool command = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const int key = event->key();
    // key() follows the active keyboard layout, so the find chord is matched with isPhysicalKey
    // instead.
    if (command && isPhysicalKey(*event, PhysicalKey::f)) {
        focusSearch();
        return true;
    }
    if (key == Qt::Key_Escape) return escape();
    if (inSearch) return false;
    if (isRefreshKey(*event)) {
        controller_->refreshIndex();
        return true;
    }
    if ((mods & Qt::AltModifier) && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        controller_->stepDrillGroup(key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    return false;
}

void IndexShortcuts::focusSearch() {
    if (!search_) return;
    search_->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets the next typed letter replace it.
    if (!search_->text().isEmpty()) search_->setSelection(0, int(search_->text().size()));
}

// Must test the same conditions as escape(). If it said yes where escape() does nothing, the
// window's own Escape shortcut would be suppressed for no effect.
bool IndexShortcuts::escapeWouldAct() const {
    if (controller_->deckOpen.peek()) return true;
    if (search_ && search_->hasFocus() && !search_->text().isEmpty()) return true;
    return desk_ && controller_->deskRoot.peek();
}

// Closes one layer per press. With the deck open, text in the focused search field and a desk root
// showing, the first Escape closes the deck, the second clears the search if the field still has
// focus, and the third clears the desk root.
bool IndexShortcuts::escape() {
    if (controller_->deckOpen.peek()) {
        controller_->deckOpen = false;
        return true;
    }
    if (search_ && search_->hasFocus() && !search_->text().isEmpty()) {
        search_->clear();
        controller_->clearSearch();
        return true;
    }
    if (!desk_) return false;
    if (!controller_->deskRoot.peek()) return false;
    controller_->clearDeskRoot();
    return true;
}

// ---------------------------------------------------------------------------------------------

class IndexFocusable::Ring : public QWidget {
public:
    explicit Ring(IndexFocusable* owner) : QWidget(owner), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!owner_->showRing_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = owner_->color_.value_or(AppTheme::of(this).colorScheme.primary);
        // A stroke is centred on its path, so half of the 2.5 width, 1.25, is taken off each side
        // to keep the ring from being clipped at the widget's edge.
        const double inset = kRingWidth / 2;
        p.setPen(QPen(color, kRingWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), owner_->radius_, owner_->radius_);
    }

private:
    // The owner is also the parent widget, so it outlives the ring.
    IndexFocusable* owner_;
};

IndexFocusable::IndexFocusable(std::function<void()> onActivate, QWidget* child, QString semanticLabel,
                               double borderRadius, std::optional<QColor> focusColor, QWidget* parent)
    : QWidget(parent), onActivate_(std::move(onActivate)), child_(child), radius_(borderRadius), color_(focusColor) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (!semanticLabel.isEmpty()) setAccessibleName(semanticLabel);
    auto* layout = cardColumn(this, {});
    if (child_) layout->addWidget(child_);
    ring_ = new Ring(this);
    platform::routeKeyPresses(this);
    // Comes after ring_ is created, since follow() uses it. Without this subscription, a switch
    // between mouse and keyboard would not update the ring until focus moved.
    platform::ever(KeyboardMode::instance().keyboard, this, [this] { follow(); });
}

void IndexFocusable::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        platform::runKeyPress(this, [this] {
            if (onActivate_) onActivate_();
        });
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void IndexFocusable::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    // A release outside the bounds does nothing, so dragging off before letting go cancels the
    // click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onActivate_) onActivate_();
}

void IndexFocusable::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    follow();
}

void IndexFocusable::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    follow();
}

void IndexFocusable::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The ring is not in the layout, so it is sized by hand and raised above the child it would
    // otherwise sit behind.
    ring_->setGeometry(rect());
    ring_->raise();
}

void IndexFocusable::follow() {
    const bool show = hasFocus() && KeyboardMode::active();
    if (show == showRing_) return;
    showRing_ = show;
    ring_->setGeometry(rect());
    ring_->raise();
    // Needed in both directions: paintEvent draws nothing when showRing_ is false, and that
    // repaint erases the old ring.
    ring_->update();
}

}  // namespace app
