#include "app/infrastructure/layout/focus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace app {

namespace {

bool isEditable(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QAbstractSpinBox*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QComboBox*>(w)) return e->isEditable();
    return false;
}

// The widget that had the focus before the last claim, per window.
QHash<QWidget*, QPointer<QWidget>>& previousFocus() {
    static QHash<QWidget*, QPointer<QWidget>> h;
    return h;
}

}  // namespace

bool isEditingText() {
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (isEditable(w)) return true;
        if (w->isWindow()) break;
    }
    return false;
}

bool acceptsBareShortcut(Qt::KeyboardModifiers held) {
    if (isEditingText()) return false;
    return !(held & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier));
}

bool acceptsBareShortcut() { return acceptsBareShortcut(QGuiApplication::queryKeyboardModifiers()); }

bool focusIsIdle() {
    QWidget* f = QApplication::focusWidget();
    if (!f) return true;
    if (f->isWindow()) return true;
    return !(f->focusPolicy() & Qt::TabFocus);
}

void claimIdleFocus(QWidget* node, QWidget* screen) {
    if (!node || node->hasFocus()) return;
    if (screen && !screen->isVisible()) return;  // a screen under the current route is hidden
    // A container around the node that holds the keyboard (the app's root view takes it when
    // nothing else does) holds it as a scope does, not as a control the user chose.
    QWidget* f = QApplication::focusWidget();
    if (!focusIsIdle() && !(f && f->isAncestorOf(node))) return;
    if (f) previousFocus().insert(node->window(), f);
    node->setFocus(Qt::OtherFocusReason);
}

void releaseIdleFocus(QWidget* node) {
    if (!node || !node->hasFocus()) return;
    QPointer<QWidget> prev = previousFocus().take(node->window());
    if (prev && prev != node) prev->setFocus(Qt::OtherFocusReason);
    else node->clearFocus();
}

QWidget* PointerAffordances(const std::function<QWidget*(bool)>& builder) { return builder(hoverPointerAvailable()); }

}  // namespace app
