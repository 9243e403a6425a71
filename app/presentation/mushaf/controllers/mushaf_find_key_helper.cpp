/*
 * Recognises the find shortcut by key position: isFindShortcut filters the event kind and
 * modifiers, then leaves the key itself to isPhysicalFKey.
 */
#include "app/presentation/mushaf/controllers/mushaf_find_key_helper.h"

#include "app/infrastructure/layout/physical_keys.h"

namespace app {

quint32 physicalFKeyScanCode() { return nativeCodeOf(PhysicalKey::f); }

bool isPhysicalFKey(const QKeyEvent& event) {
    const quint32 native = nativeKeyOf(event);
    // A nonzero native code decides alone, so a key elsewhere that types "f" does not match.
    if (native != 0) return native == physicalFKeyScanCode();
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
