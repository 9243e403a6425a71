#include "app/infrastructure/layout/physical_keys.h"

#include <array>
#include <utility>

namespace app {

namespace {

// Windows: set-1 scan codes. Linux (X11, Wayland): evdev codes + 8. macOS: kVK_ virtual keys.
#if defined(Q_OS_WIN)
constexpr std::array<std::pair<PhysicalKey, quint32>, 7> kCodes{{{PhysicalKey::f, 0x21},
                                                                 {PhysicalKey::equal, 0x0D},
                                                                 {PhysicalKey::minus, 0x0C},
                                                                 {PhysicalKey::digit0, 0x0B},
                                                                 {PhysicalKey::keypadPlus, 0x4E},
                                                                 {PhysicalKey::keypadMinus, 0x4A},
                                                                 {PhysicalKey::keypad0, 0x52}}};
#elif defined(Q_OS_MACOS)
constexpr std::array<std::pair<PhysicalKey, quint32>, 7> kCodes{{{PhysicalKey::f, 0x03},
                                                                 {PhysicalKey::equal, 0x18},
                                                                 {PhysicalKey::minus, 0x1B},
                                                                 {PhysicalKey::digit0, 0x1D},
                                                                 {PhysicalKey::keypadPlus, 0x45},
                                                                 {PhysicalKey::keypadMinus, 0x4E},
                                                                 {PhysicalKey::keypad0, 0x52}}};
#else
constexpr std::array<std::pair<PhysicalKey, quint32>, 7> kCodes{{{PhysicalKey::f, 41},
                                                                 {PhysicalKey::equal, 21},
                                                                 {PhysicalKey::minus, 20},
                                                                 {PhysicalKey::digit0, 19},
                                                                 {PhysicalKey::keypadPlus, 86},
                                                                 {PhysicalKey::keypadMinus, 82},
                                                                 {PhysicalKey::keypad0, 90}}};
#endif

std::optional<PhysicalKey> byKeyCode(const QKeyEvent& e) {
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    switch (e.key()) {
    case Qt::Key_F: return PhysicalKey::f;
    case Qt::Key_Equal: return PhysicalKey::equal;
    case Qt::Key_Plus: return keypad ? PhysicalKey::keypadPlus : PhysicalKey::equal;
    case Qt::Key_Minus: return keypad ? PhysicalKey::keypadMinus : PhysicalKey::minus;
    case Qt::Key_0: return keypad ? PhysicalKey::keypad0 : PhysicalKey::digit0;
    default: return std::nullopt;
    }
}

}  // namespace

quint32 nativeKeyOf(const QKeyEvent& event) {
#if defined(Q_OS_MACOS)
    return event.nativeVirtualKey();
#elif defined(Q_OS_WIN)
    return event.nativeScanCode() & 0xFF;  // without the extended-key flag
#else
    return event.nativeScanCode();
#endif
}

quint32 nativeCodeOf(PhysicalKey key) {
    for (const auto& [k, code] : kCodes)
        if (k == key) return code;
    return 0;
}

std::optional<PhysicalKey> physicalKeyOf(const QKeyEvent& event) {
    const quint32 native = nativeKeyOf(event);
    if (native == 0) return byKeyCode(event);
    for (const auto& [k, code] : kCodes)
        if (code == native) return k;
    return std::nullopt;
}

}  // namespace app
