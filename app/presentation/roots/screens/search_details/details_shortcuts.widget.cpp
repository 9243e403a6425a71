#include "app/presentation/roots/screens/search_details/details_shortcuts.widget.h"

#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/layout/physical_keys.h"
#include "platform/navigation/nav.h"

#include <QApplication>
#include <QMouseEvent>

namespace app {

namespace {

constexpr Qt::KeyboardModifiers kHeld = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

DetailsShortcuts::DetailsShortcuts(QWidget* body, Actions actions) : QWidget(body), body_(body), a_(std::move(actions)) {
    setObjectName(QStringLiteral("root details shortcuts"));
    setAccessibleName(objectName());
    // A node Tab never lands on: it only holds the keys while nothing else does.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    show();
    // One application filter sees the keys as they bubble up to the body, the body's enter and
    // leave, and every press inside the page.
    qApp->installEventFilter(this);
}

DetailsShortcuts::~DetailsShortcuts() { qApp->removeEventFilter(this); }

bool DetailsShortcuts::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys reach the body after the focused control and the views between have ignored them,
        // except the list steps: buttons, lists and scroll views take the arrows whatever the
        // modifiers, so Alt with an arrow is the page's before it is theirs.
        if (watched == body_) return onKey(*key);
        auto* w = qobject_cast<QWidget*>(watched);
        const bool alt = (key->modifiers() & kHeld & ~Qt::ShiftModifier) == Qt::AltModifier;
        if (alt && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && w && body_ && body_->isAncestorOf(w))
            return onKey(*key);
        return false;
    }
    case QEvent::Enter:
        if (watched == body_) claimIdleFocus();
        return false;
    case QEvent::Leave:
        if (watched == body_) releaseIdleFocus();
        return false;
    case QEvent::MouseButtonPress: {
        // Every press inside the page, seen and never taken.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && body_ && (w == body_ || body_->isAncestorOf(w))) {
            claimIdleFocus();
            if (a_.onPointerDown) a_.onPointerDown(w);
        }
        return false;
    }
    default:
        return false;
    }
}

std::optional<int> DetailsShortcuts::zoomStepOf(const QKeyEvent& event) {
    // The zoom keys' places, whatever the layout types there ("+" is Shift with "=").
    switch (physicalKeyOf(event).value_or(PhysicalKey::f)) {
    case PhysicalKey::equal:
    case PhysicalKey::keypadPlus: return 1;
    case PhysicalKey::minus:
    case PhysicalKey::keypadMinus: return -1;
    case PhysicalKey::digit0:
    case PhysicalKey::keypad0: return 0;
    default: return std::nullopt;
    }
}

bool DetailsShortcuts::onKey(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress) return false;
    if (isEditingText()) return false;
    const Qt::KeyboardModifiers mods = event.modifiers() & kHeld;
    const bool ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
    if (mods & Qt::AltModifier) {
        if (ctrl) return false;
        return stepList(event);
    }
    if (ctrl) {
        const std::optional<int> step = zoomStepOf(event);
        if (!step || !a_.zoom) return false;
        a_.zoom(*step);
        return true;
    }
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event.key();
    if (shift && key != Qt::Key_Space) return false;
    if (key == Qt::Key_Escape) return a_.escape && a_.escape();
    if (a_.surahStep && !event.isAutoRepeat()) {
        if (key == Qt::Key_BracketRight) {
            a_.surahStep(1);
            return true;
        }
        if (key == Qt::Key_BracketLeft) {
            a_.surahStep(-1);
            return true;
        }
    }
    if (!a_.pageScroll) return false;
    DetailsScroll request;
    switch (key) {
    case Qt::Key_Space:
        // A focused control keeps its Space.
        if (QApplication::focusWidget() != this) return false;
        request = shift ? DetailsScroll::pageUp : DetailsScroll::pageDown;
        break;
    case Qt::Key_PageUp: request = DetailsScroll::pageUp; break;
    case Qt::Key_PageDown: request = DetailsScroll::pageDown; break;
    case Qt::Key_Home: request = DetailsScroll::top; break;
    case Qt::Key_End: request = DetailsScroll::bottom; break;
    default: return false;
    }
    a_.pageScroll(request);
    return true;
}

bool DetailsShortcuts::stepList(const QKeyEvent& event) {
    if (!a_.listStep || event.isAutoRepeat()) return false;
    int step = 0;
    if (event.key() == Qt::Key_Up) step = -1;
    else if (event.key() == Qt::Key_Down) step = 1;
    else return false;
    // The list column follows the step.
    if (a_.listFocus && !a_.listFocus->hasFocus()) a_.listFocus->setFocus(Qt::OtherFocusReason);
    a_.listStep(step);
    return true;
}

void DetailsShortcuts::claimIdleFocus() {
    if (!body_ || !isVisible()) return;
    QWidget* focused = QApplication::focusWidget();
    // The body itself holding the focus counts as idle, as a focus scope would.
    if (focused && focused != body_ && (focused == this || body_->isAncestorOf(focused))) return;
    // Never under another route (a screen that stands in no route may take it).
    if (auto* nav = platform::Nav::tryInstance()) {
        const platform::Route mine = nav->routeOf(body_);
        if (mine.isValid() && mine.id != nav->current().id) return;
    }
    app::claimIdleFocus(this, body_);
}

void DetailsShortcuts::releaseIdleFocus() { app::releaseIdleFocus(this); }

}  // namespace app
