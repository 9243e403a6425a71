#pragma once
// Keys by their place on the keyboard, whatever the layout types there (an Arabic layout types a
// letter where a Latin one types "f" or "="). The place comes from the native scan code (the
// virtual key on macOS); synthesized events carry none and fall back to the key code.

#include <QKeyEvent>

#include <optional>

namespace app {

enum class PhysicalKey {
    f, k, n, r, s, z, equal, minus,
    digit0, digit1, digit2, digit3,
    keypadPlus, keypadMinus,
    keypad0, keypad1, keypad2, keypad3
};

// The platform's native code of the key's place (0 when the event has none).
quint32 nativeKeyOf(const QKeyEvent& event);
// The native code of a place on this platform.
quint32 nativeCodeOf(PhysicalKey key);
// The place of the event's key, when it is one of the known ones.
std::optional<PhysicalKey> physicalKeyOf(const QKeyEvent& event);
// Whether the event's key lies at that place.
bool isPhysicalKey(const QKeyEvent& event, PhysicalKey key);
// A Ctrl (or Meta) chord on that place: a key-down that is no repeat, neither Alt nor Shift held.
bool isCommandChord(const QKeyEvent& event, PhysicalKey key);
// The refresh key: F5, or the Ctrl (or Meta) chord on R's place.
bool isRefreshKey(const QKeyEvent& event);

}  // namespace app
