#pragma once
// The reader's find shortcut: Control (or Meta) with the physical F key, whatever the keyboard
// layout types there (an Arabic layout types a letter, not "f"). The key's position comes from
// the native scan code (the platform's virtual key on macOS); synthesized events carry none
// and fall back to the key code.

#include <QKeyEvent>

namespace app {

// The native code of the F key's position on this platform.
quint32 physicalFKeyScanCode();
// Whether the event was raised by the F key's position (any layout).
bool isPhysicalFKey(const QKeyEvent& event);
// A key-down (not a repeat) of the physical F key with Control or Meta, and neither Alt nor Shift.
bool isFindShortcut(const QKeyEvent& event);

}  // namespace app
