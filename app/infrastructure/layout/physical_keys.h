#pragma once
// Keys by their place on the keyboard, whatever the layout types there (an Arabic layout types a
// letter where a Latin one types "f" or "="). The place comes from the native scan code (the
// virtual key on macOS); synthesized events carry none and fall back to the key code.

#include <QKeyEvent>

#include <optional>

namespace app {

enum class PhysicalKey { f, equal, minus, digit0, keypadPlus, keypadMinus, keypad0 };

// The platform's native code of the key's place (0 when the event has none).
quint32 nativeKeyOf(const QKeyEvent& event);
// The native code of a place on this platform.
quint32 nativeCodeOf(PhysicalKey key);
// The place of the event's key, when it is one of the known ones.
std::optional<PhysicalKey> physicalKeyOf(const QKeyEvent& event);

}  // namespace app
