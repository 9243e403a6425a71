#include "app/infrastructure/layout/app_escape.h"

#include "app/infrastructure/layout/focus.h"
#include "platform/navigation/nav.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace app {

namespace {
bool isBareEscape(QEvent* e) {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    return k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A widget around the focus that takes Escape before any shortcut (a tour, a reader with a
// pane or search open) closes its own topmost thing first.
bool claimedAroundFocus(QWidget* focused) {
    for (QWidget* w = focused; w; w = w->parentWidget()) {
        QKeyEvent probe(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
        probe.ignore();
        static_cast<QObject*>(w)->event(&probe);
        if (probe.isAccepted()) return true;
        if (w->isWindow()) break;
    }
    return false;
}

// Enter on a focused button presses it, as Space does: in every dialog, sheet and page (a
// desktop user reaches a button with Tab and confirms it with Enter).
bool pressFocusedButton(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || k->isAutoRepeat()) return false;
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QAbstractButton*>(o);
    if (!button || button != QApplication::focusWidget() || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
}
}  // namespace

AppEscape::AppEscape(QWidget* root) : QObject(root) {}

AppEscape* AppEscape::install(QWidget* root) {
    if (auto* existing = root->findChild<AppEscape*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    auto* e = new AppEscape(root);
    qApp->installEventFilter(e);
    return e;
}

bool AppEscape::enabled() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return false;
    // With the keyboard nowhere (a click on something that takes no focus), the key goes to the
    // window: what would claim it is the current route's page.
    QWidget* focused = QApplication::focusWidget();
    if (!focused && QApplication::activeWindow()) focused = nav->surfaceOf(nav->current().id);
    if (!focused || isEditingText() || claimedAroundFocus(focused)) return false;
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) return false;
    // Dialogs and sheets (ours included) close themselves on Escape.
    if (!nav->current().isPage()) return false;
    return nav->canPop();
}

bool AppEscape::eventFilter(QObject* o, QEvent* e) {
    if (pressFocusedButton(o, e)) return true;
    if (!isBareEscape(e) || !enabled()) return QObject::eventFilter(o, e);
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();  // take the key before any shortcut does
        return true;
    }
    platform::Nav::instance().maybePop();
    return true;
}

}  // namespace app
