// The keys of the semantics layer: a tap target given the Tab focus and its Enter or Space, a
// holder whose parts the arrows walk, the focus ring, and the presses routed through the layer.
#include "platform/accessibility/semantics.h"

#include "platform/accessibility/semantics_detail.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

using namespace semantics_detail;

namespace {

// The property of a control that runs its key presses through runKeyPress.
constexpr const char* kRoutedProperty = "_platform_routedKeys";

// The property of a button that shows the keyboard's focus itself.
constexpr const char* kOwnRingProperty = "_platform_ownFocusRing";

// The property that marks a widget whose Tab focus and keys this layer gave.
constexpr const char* kKeyTapProperty = "_platform_keyTap";
// ... and that holds the focus the keyboard brought.
constexpr const char* kKeyFocusProperty = "_platform_keyFocus";

// The mark of a holder whose parts this layer walks by the keys.
constexpr const char* kWalkProperty = "_platform_walk";

// A holder that walks its parts takes one Tab stop; a click keeps the focus where it was.
void reviewWalk(QWidget* w) {
    const bool marked = w->property(kWalkProperty).toBool();
    if (walksParts(w) && !marked) {
        w->setProperty(kWalkProperty, true);
        if (!(w->focusPolicy() & Qt::TabFocus)) w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() | Qt::TabFocus));
    }
}

}  // namespace

// A tap target that takes no focus of its own is given the Tab focus, and Enter or Space then
// run its press as a tap would; the mark comes off when it stops being one.
void semantics_detail::reviewKeyTap(QWidget* w) {
    reviewWalk(w);
    const bool marked = w->property(kKeyTapProperty).toBool();
    // Parts drawn by one widget are walked by its own keys, not tapped in the middle; what a
    // walking holder holds is reached through it.
    const Entry* e = findEntry(w);
    const bool parts = e && e->semantics && (e->semantics->parts || e->semantics->table);
    const bool target = !parts && !insideWalker(w) && (isBareTapTarget(w) || isOwnButton(w) || bool(declaredTap(w)));
    if (target && !marked && w->focusPolicy() == Qt::NoFocus) {
        w->setProperty(kKeyTapProperty, true);
        // Tab only: a click keeps the focus where the screen keeps its keys (a game, the reader).
        w->setFocusPolicy(Qt::TabFocus);
    } else if (!target && marked) {
        w->setProperty(kKeyTapProperty, QVariant());
        w->setFocusPolicy(Qt::NoFocus);
    }
}

namespace {

void paintFocusRing(QWidget* w, const QRect& r, double radius = 6) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(w->palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), radius, radius);
}

}  // namespace

// The part the keyboard is on, kept within the parts there are now (-1: none).
int semantics_detail::walkIndex(const QWidget* w) {
    const Entry* e = findEntry(w);
    const int n = e && e->semantics ? partCount(&*e->semantics) : 0;
    if (!e || n == 0 || e->walkAt < 0) return -1;
    return std::min(e->walkAt, n - 1);
}

namespace {

void setWalkIndex(QWidget* w, int at) {
    auto& all = entries();
    const auto it = all.find(w);
    if (it == all.end() || it->walkAt == at) return;
    it->walkAt = at;
    w->update();
    announcePartFocus(w);
}

// Reached by the keyboard: the part it was on, else the picked one, else the first.
void enterWalk(QWidget* w) {
    const Semantics* s = declaredSemantics(w);
    const int n = partCount(s);
    if (n == 0) return;
    int at = walkIndex(w);
    for (int i = 0; at < 0 && i < n; ++i)
        if (const auto p = partAt(s, i); p && p->selected) at = i;
    if (Entry* e = &entries()[w]; e->walkAt != std::max(at, 0)) setWalkIndex(w, std::max(at, 0));
    else announcePartFocus(w);
}

// The part an arrow leads to from the one at from, by where the parts are drawn: sideways the
// nearest in its row that way, up or down the nearest of the next row that way; parts not
// placed follow their order (the reading order) and a table's columns. No wrap at the ends.
int stepWalk(const QWidget* w, const Semantics* s, int from, int key) {
    const int n = partCount(s);
    if (n == 0) return -1;
    if (from < 0) return 0;
    if (key == Qt::Key_Home) return 0;
    if (key == Qt::Key_End) return n - 1;
    const bool sideways = key == Qt::Key_Left || key == Qt::Key_Right;
    const auto here = partAt(s, from);
    if (!here || !here->rect.isValid()) {
        const bool rtl = w->isRightToLeft();
        int by = sideways ? 1 : (s->table ? tableColumns(s) : 1);
        if (key == Qt::Key_Up || key == (rtl ? Qt::Key_Right : Qt::Key_Left)) by = -by;
        const int to = from + by;
        return to >= 0 && to < n ? to : from;
    }
    const QRect r = here->rect;
    const QPoint c = r.center();
    int best = from;
    long bestAlong = 0, bestAcross = 0;
    for (int i = 0; i < n; ++i) {
        const auto p = partAt(s, i);
        if (i == from || !p || !p->rect.isValid()) continue;
        const QRect q = p->rect;
        const QPoint qc = q.center();
        bool beyond = false;
        long along = 0, across = 0;
        if (sideways) {
            const int share = std::min(q.bottom(), r.bottom()) - std::max(q.top(), r.top());
            beyond = share > std::min(q.height(), r.height()) / 2 && (key == Qt::Key_Left ? qc.x() < c.x() : qc.x() > c.x());
            along = std::labs(long(qc.x()) - c.x());
        } else {
            beyond = key == Qt::Key_Up ? q.bottom() < r.top() : q.top() > r.bottom();
            along = std::labs(long(qc.y()) - c.y());
            across = std::labs(long(qc.x()) - c.x());
        }
        if (!beyond) continue;
        if (best == from || along < bestAlong || (along == bestAlong && across < bestAcross)) {
            best = i;
            bestAlong = along;
            bestAcross = across;
        }
    }
    return best;
}

bool isWalkKey(const QKeyEvent* key) {
    const int k = key->key();
    return (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Home ||
            k == Qt::Key_End) &&
           !(key->modifiers() & ~Qt::KeypadModifier);
}

// A key on a holder the layer walks: the arrows, Home and End move, Enter or Space press.
bool walkKey(QWidget* w, const QKeyEvent* key) {
    const Semantics* s = declaredSemantics(w);
    const int k = key->key();
    const bool move = isWalkKey(key);
    if (!move && !isActivationKey(key)) return false;
    if (key->type() != QEvent::KeyPress) return true;
    if (move) {
        const int to = stepWalk(w, s, walkIndex(w), k);
        if (to >= 0) setWalkIndex(w, to);
        return true;
    }
    if (key->isAutoRepeat() || !w->isEnabled()) return true;
    if (walkIndex(w) < 0) enterWalk(w);
    const auto part = partAt(s, walkIndex(w));
    // The press may delete the holder and its declaration with it.
    if (part && part->enabled && part->press) {
        if (keyPressProbe()) {
            keyPressProbe()(w, walkIndex(w));
            return true;
        }
        const auto press = part->press;
        press();
    }
    return true;
}

class KeyTapFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Show:
                if (o->isWidgetType()) reviewKeyTap(static_cast<QWidget*>(o));
                break;
            case QEvent::CursorChange:
                // Decided at the show, once the control has set itself up; later, as it changes.
                if (o->isWidgetType() && static_cast<QWidget*>(o)->isVisible()) reviewKeyTap(static_cast<QWidget*>(o));
                break;
            case QEvent::FocusIn:
            case QEvent::FocusOut: {
                if (!o->isWidgetType()) break;
                const bool walker = o->property(kWalkProperty).toBool();
                // Buttons too: the theme's flat buttons draw no focus of their own.
                const bool button = qobject_cast<QAbstractButton*>(o) && !o->property(kOwnRingProperty).toBool();
                if (!walker && !button && !o->property(kKeyTapProperty).toBool()) break;
                const bool byKeys = e->type() == QEvent::FocusIn && isKeyboardFocus(static_cast<QFocusEvent*>(e));
                o->setProperty(kKeyFocusProperty, byKeys ? QVariant(true) : QVariant());
                auto* w = static_cast<QWidget*>(o);
                if (walker && byKeys) enterWalk(w);
                w->update();
                break;
            }
            case QEvent::Paint: {
                // Reached by the keyboard: outlined over its own drawing, so the eye finds it.
                // The focus first: a property lookup at every paint of every widget costs.
                if (!o->isWidgetType() || !static_cast<QWidget*>(o)->hasFocus()) break;
                auto* w = static_cast<QWidget*>(o);
                if (!w->property(kKeyFocusProperty).toBool()) break;
                static_cast<QObject*>(w)->event(e);
                QRect ring = w->rect();
                double radius = 6;
                if (w->property(kWalkProperty).toBool()) {
                    const auto part = partAt(declaredSemantics(w), walkIndex(w));
                    if (part && part->rect.isValid()) ring = part->rect.intersected(w->rect());
                } else if (qobject_cast<QAbstractButton*>(w)) {
                    // Round and pill buttons keep their shape; wide tiles a soft corner.
                    radius = std::min(16.0, std::min(ring.width(), ring.height()) / 2.0);
                }
                paintFocusRing(w, ring, radius);
                return true;
            }
            case QEvent::ShortcutOverride: {
                // The keys the focused control acts on are its own, before the screen's shortcuts.
                if (!o->isWidgetType()) break;
                const auto* key = static_cast<QKeyEvent*>(e);
                const bool walker = o->property(kWalkProperty).toBool() && walksParts(o);
                const bool tap = o->property(kKeyTapProperty).toBool();
                if ((walker && isWalkKey(key)) || ((walker || tap) && isActivationKey(key))) {
                    e->accept();
                    return true;
                }
                break;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                if (!o->isWidgetType()) break;
                auto* w = static_cast<QWidget*>(o);
                const auto* key = static_cast<QKeyEvent*>(e);
                if (w->property(kWalkProperty).toBool() && walksParts(w)) return walkKey(w, key);
                if (!o->property(kKeyTapProperty).toBool()) break;
                if (!isActivationKey(key) || !w->isEnabled()) break;
                if (e->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
                    if (keyPressProbe()) keyPressProbe()(w, -1);
                    else if (const auto run = declaredTap(w)) run();
                    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->click();
                    else tapMiddle(w);
                }
                return true;
            }
            default: break;
        }
        return false;
    }
};

}  // namespace

void semantics_detail::installKeyTaps(QObject* app) { app->installEventFilter(new KeyTapFilter(app)); }

void routeKeyPresses(QWidget* w) {
    if (w) w->setProperty(kRoutedProperty, true);
}

void runKeyPress(QWidget* w, const std::function<void()>& press) {
    if (keyPressProbe()) {
        keyPressProbe()(w, -1);
        return;
    }
    if (press) press();
}

bool pressesThroughLayer(const QWidget* w) {
    return w && (w->property(kKeyTapProperty).toBool() || w->property(kRoutedProperty).toBool() ||
                 (w->property(kWalkProperty).toBool() && walksParts(w)));
}

void drawsOwnFocusRing(QWidget* w) {
    if (w) w->setProperty(kOwnRingProperty, true);
}

void setKeyPressProbe(std::function<void(QWidget*, int)> probe) { keyPressProbe() = std::move(probe); }

bool isActivationKey(const QKeyEvent* e) {
    const int key = e->key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
           !(e->modifiers() & ~Qt::KeypadModifier);
}

bool isKeyboardFocus(const QFocusEvent* e) {
    return e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
           e->reason() == Qt::ShortcutFocusReason;
}

}  // namespace platform
