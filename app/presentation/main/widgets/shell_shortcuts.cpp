/*
 * Filters the whole application's events and turns key chords, Escape, the mouse's Back button and
 * the system's back key into calls on the main controller. eventFilter() first sorts by event
 * type. Back presses go to systemBack(), while other keys must pass focusInsideShell() before
 * actionFor() maps them to a closure. An empty closure means the event is not handled and travels
 * on to its receiver. The shell and the controller are held as QPointers, so each path checks them
 * before use.
 */
#include "app/presentation/main/widgets/shell_shortcuts.h"

#include "app/infrastructure/layout/focus.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "platform/async/frame.h"
#include "platform/navigation/nav.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace app {

// The main-row key is tried first. Only digits 1 to 3 have a keypad twin here, so a K chord that
// fails the first test ends in the default branch.
bool ShellCommandActivator::accepts(const QKeyEvent& event) const {
    if (isCommandChord(event, key)) return true;
    // A digit's chord also from the numeric keypad.
    switch (key) {
    case PhysicalKey::digit1: return isCommandChord(event, PhysicalKey::keypad1);
    case PhysicalKey::digit2: return isCommandChord(event, PhysicalKey::keypad2);
    case PhysicalKey::digit3: return isCommandChord(event, PhysicalKey::keypad3);
    default: return false;
    }
}

namespace {

// Takes ShortcutOverride as well as KeyPress, because eventFilter() asks about both. The keypad
// flag is masked out, and any other modifier disqualifies the key.
bool isBareEscape(const QKeyEvent& e) {
    if (e.type() != QEvent::KeyPress && e.type() != QEvent::ShortcutOverride) return false;
    return e.key() == Qt::Key_Escape && (e.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

ShellShortcuts::ShellShortcuts(QWidget* shell, MainController* controller)
    : QObject(shell), shell_(shell), controller_(controller) {
    // Installed on the application, so the filter sees events for every widget and must itself
    // narrow them down to the shell.
    qApp->installEventFilter(this);
}

ShellShortcuts::~ShellShortcuts() { qApp->removeEventFilter(this); }

// A receiver that is not a widget, such as the window object that gets a key before the focused
// widget does, fails the cast and is passed over. With a navigator present, the current route's
// surface must be the shell or contain it; a route without a surface does not block.
bool ShellShortcuts::focusInsideShell(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!shell_ || !widget || !shell_->isVisible()) return false;
    if (widget != shell_ && !shell_->isAncestorOf(widget)) return false;
    // Nothing may lie above the shell's route.
    if (auto* nav = platform::Nav::tryInstance()) {
        QWidget* top = nav->surfaceOf(nav->current().id);
        if (top && top != shell_ && !top->isAncestorOf(shell_)) return false;
    }
    return true;
}

// While text is being edited Escape is left to the field, and on the fallback screen there is
// nothing for it to step back from.
bool ShellShortcuts::escapeEnabled() const {
    if (isEditingText()) return false;
    return controller_ && !controller_->isOnFallbackScreen();
}

// Escape is decided before the general text-editing test because it has its own condition in
// escapeEnabled(). The closures hold QPointers and check them again when run.
std::function<void()> ShellShortcuts::actionFor(const QKeyEvent& e) const {
    if (!controller_) return {};
    if (isBareEscape(e)) {
        if (!escapeEnabled()) return {};
        return [c = controller_] {
            if (c) c->handleBackPress();
        };
    }
    if (isEditingText()) return {};
    QPointer<MainController> c = controller_;
    QPointer<ShellShortcuts> self(const_cast<ShellShortcuts*>(this));
    if (ShellCommandActivator{PhysicalKey::k}.accepts(e)) return [self] { if (self) self->focusRootSearch(); };
    if (ShellCommandActivator{PhysicalKey::digit1}.accepts(e)) return [c] { if (c) c->changeTab(ShellTab::roots); };
    if (ShellCommandActivator{PhysicalKey::digit2}.accepts(e)) return [c] { if (c) c->changeTab(ShellTab::tools); };
    if (ShellCommandActivator{PhysicalKey::digit3}.accepts(e)) {
        return [c] {
            if (c) c->pushMushaf(QStringLiteral("shortcut"), MushafLaunch{.keepsPlace = true});
        };
    }
    return {};
}

bool ShellShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton)
        return systemBack(watched);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Back) return systemBack(watched);
    if (!focusInsideShell(watched)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    std::function<void()> action = actionFor(*key);
    if (!action) return false;
    // Qt sends ShortcutOverride ahead of the key press. It is only claimed here, and the action
    // runs on the KeyPress that follows; running it in both places would act twice.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the key is ours before any shortcut takes it
        return true;
    }
    action();
    return true;
}

// Unlike Escape, this path does not ask whether text is being edited. Returning false leaves the
// event to its receiver.
bool ShellShortcuts::systemBack(QObject* receiver) {
    // The shell's pop guard: back steps inside the shell; on the roots home with nothing to go
    // back to the shell's route would pop, and it is the first route, so nothing happens.
    if (!controller_ || !focusInsideShell(receiver)) return false;
    if (controller_->isOnFallbackScreen()) return false;
    controller_->handleBackPress();
    return true;
}

void ShellShortcuts::focusRootSearch() {
    if (!controller_) return;
    controller_->changeTab(ShellTab::roots);
    QPointer<MainController> c = controller_;
    // The tab is changed first and the search opened a frame later, so the controller may be gone
    // by then and is checked again.
    platform::afterNextFrame(this, [c] {
        if (c) c->roots().openSearchSuggestions();
    });
}

}  // namespace app
