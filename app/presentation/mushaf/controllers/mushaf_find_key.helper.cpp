#include "app/presentation/mushaf/controllers/mushaf_find_key.helper.h"

namespace app {

namespace {

// Windows: set-1 scan code 0x21. Linux (X11, Wayland): evdev KEY_F (33) + 8. macOS: kVK_ANSI_F,
// a virtual key code.
#if defined(Q_OS_WIN)
constexpr quint32 kFScanCode = 0x21;
#elif defined(Q_OS_MACOS)
constexpr quint32 kFScanCode = 0x03;
#else
constexpr quint32 kFScanCode = 41;
#endif

}  // namespace

quint32 physicalFKeyScanCode() { return kFScanCode; }

bool isPhysicalFKey(const QKeyEvent& event) {
#if defined(Q_OS_MACOS)
    const quint32 native = event.nativeVirtualKey();
#elif defined(Q_OS_WIN)
    const quint32 native = event.nativeScanCode() & 0xFF;  // without the extended-key flag
#else
    const quint32 native = event.nativeScanCode();
#endif
    if (native != 0) return native == kFScanCode;
    return event.key() == Qt::Key_F;
}

bool isFindShortcut(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods & (Qt::AltModifier | Qt::ShiftModifier)) return false;
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    return isPhysicalFKey(event);
}

}  // namespace app
