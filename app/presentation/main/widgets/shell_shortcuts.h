#pragma once
// The shell's keyboard shortcuts: Ctrl+K focuses the root search, Ctrl+1 and Ctrl+2 select a
// tab, Ctrl+3 opens the reader, Escape closes the open drawer or steps back inside the shell, as
// the mouse's Back button does.
// They act only while the keyboard focus lies inside the shell and no route is above it; a
// disabled chord leaves the key to whatever else listens.

#include "app/infrastructure/layout/physical_keys.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace app {

class MainController;

// A Ctrl (or Meta) chord on one key's place, whatever the layout types there: key-down only, no
// repeat, neither Alt nor Shift. Digits count on the main row and on the numeric keypad.
struct ShellCommandActivator {
    PhysicalKey key;
    bool accepts(const QKeyEvent& event) const;
};

class ShellShortcuts : public QObject {
    Q_OBJECT
public:
    ShellShortcuts(QWidget* shell, MainController* controller);
    ~ShellShortcuts() override;

    void focusRootSearch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The action for the key event, or none when no chord matches or its action is disabled.
    std::function<void()> actionFor(const QKeyEvent& event) const;
    bool focusInsideShell(QObject* receiver) const;
    bool escapeEnabled() const;
    // The mouse's Back button and the system's back key over the shell.
    bool systemBack(QObject* receiver);

    QPointer<QWidget> shell_;
    QPointer<MainController> controller_;
};

}  // namespace app
