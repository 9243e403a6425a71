/*
 * Maps a key event to a place on the keyboard and builds the shortcut tests on that. The native
 * code is looked up in a table chosen at build time for the platform; only an event whose native
 * code is 0 is judged by its key code or typed letter instead. The chord and refresh tests add
 * their conditions on event type, repeat and modifiers before or beside that lookup.
 */
#include "app/infrastructure/layout/physical_keys.h"

#include <array>
#include <utility>

namespace app {

namespace {

// Windows: set-1 scan codes. Linux (X11, Wayland): evdev codes + 8. macOS: kVK_ virtual keys.
using Codes = std::array<std::pair<PhysicalKey, quint32>, 18>;
#if defined(Q_OS_WIN)
// Each platform's table lists all 18 places once. A new PhysicalKey needs an entry in all three
// tables and a larger array size, or nativeCodeOf returns 0 for it.
constexpr Codes kCodes{{{PhysicalKey::f, 0x21},       {PhysicalKey::k, 0x25},           {PhysicalKey::n, 0x31},
                        {PhysicalKey::r, 0x13},       {PhysicalKey::s, 0x1F},           {PhysicalKey::z, 0x2C},
                        {PhysicalKey::equal, 0x0D},   {PhysicalKey::minus, 0x0C},       {PhysicalKey::digit0, 0x0B},
                        {PhysicalKey::digit1, 0x02},  {PhysicalKey::digit2, 0x03},      {PhysicalKey::digit3, 0x04},
                        {PhysicalKey::keypadPlus, 0x4E}, {PhysicalKey::keypadMinus, 0x4A}, {PhysicalKey::keypad0, 0x52},
                        {PhysicalKey::keypad1, 0x4F}, {PhysicalKey::keypad2, 0x50},     {PhysicalKey::keypad3, 0x51}}};
#elif defined(Q_OS_MACOS)
constexpr Codes kCodes{{{PhysicalKey::f, 0x03},       {PhysicalKey::k, 0x28},           {PhysicalKey::n, 0x2D},
                        {PhysicalKey::r, 0x0F},       {PhysicalKey::s, 0x01},           {PhysicalKey::z, 0x06},
                        {PhysicalKey::equal, 0x18},   {PhysicalKey::minus, 0x1B},       {PhysicalKey::digit0, 0x1D},
                        {PhysicalKey::digit1, 0x12},  {PhysicalKey::digit2, 0x13},      {PhysicalKey::digit3, 0x14},
                        {PhysicalKey::keypadPlus, 0x45}, {PhysicalKey::keypadMinus, 0x4E}, {PhysicalKey::keypad0, 0x52},
                        {PhysicalKey::keypad1, 0x53}, {PhysicalKey::keypad2, 0x54},     {PhysicalKey::keypad3, 0x55}}};
#else
// The F key has evdev code 33, so its entry is 33 + 8 = 41.
constexpr Codes kCodes{{{PhysicalKey::f, 41},       {PhysicalKey::k, 45},          {PhysicalKey::n, 57},
                        {PhysicalKey::r, 27},       {PhysicalKey::s, 39},          {PhysicalKey::z, 52},
                        {PhysicalKey::equal, 21},   {PhysicalKey::minus, 20},      {PhysicalKey::digit0, 19},
                        {PhysicalKey::digit1, 10},  {PhysicalKey::digit2, 11},     {PhysicalKey::digit3, 12},
                        {PhysicalKey::keypadPlus, 86}, {PhysicalKey::keypadMinus, 82}, {PhysicalKey::keypad0, 90},
                        {PhysicalKey::keypad1, 87}, {PhysicalKey::keypad2, 88},    {PhysicalKey::keypad3, 89}}};
#endif

// The fallback for events without a native code. It first tries the Qt key, using the keypad
// modifier to tell the two places of a digit or sign apart, then the Arabic letter.
std::optional<PhysicalKey> byKeyCode(const QKeyEvent& e) {
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    switch (e.key()) {
    case Qt::Key_F: return PhysicalKey::f;
    case Qt::Key_K: return PhysicalKey::k;
    case Qt::Key_N: return PhysicalKey::n;
    case Qt::Key_R: return PhysicalKey::r;
    case Qt::Key_S: return PhysicalKey::s;
    case Qt::Key_Z: return PhysicalKey::z;
    case Qt::Key_1: return keypad ? PhysicalKey::keypad1 : PhysicalKey::digit1;
    case Qt::Key_2: return keypad ? PhysicalKey::keypad2 : PhysicalKey::digit2;
    case Qt::Key_3: return keypad ? PhysicalKey::keypad3 : PhysicalKey::digit3;
    case Qt::Key_Equal: return PhysicalKey::equal;
    // Off the keypad, a plus is taken as the "=" key, where a US layout types it with Shift.
    case Qt::Key_Plus: return keypad ? PhysicalKey::keypadPlus : PhysicalKey::equal;
    case Qt::Key_Minus: return keypad ? PhysicalKey::keypadMinus : PhysicalKey::minus;
    case Qt::Key_0: return keypad ? PhysicalKey::keypad0 : PhysicalKey::digit0;
    default: break;
    }
    // Without a native code (offscreen, remote sessions): the letter an Arabic layout types there.
    const char32_t typed = e.key() >= 0x0600 && e.key() <= 0x06FF ? char32_t(e.key())
                           : e.text().size() == 1                ? char32_t(e.text().at(0).unicode())
                                                                 : 0;
    // An Arabic key code wins over the event's text, so a key of 0x0628 gives f even if the text
    // is empty. Without either, typed is 0 and matches no case.
    switch (typed) {
    case 0x0628: return PhysicalKey::f;  // ب
    case 0x0646: return PhysicalKey::k;  // ن
    case 0x0649: return PhysicalKey::n;  // ى
    case 0x0642: return PhysicalKey::r;  // ق
    case 0x0633: return PhysicalKey::s;  // س
    case 0x0626: return PhysicalKey::z;  // ئ
    default: return std::nullopt;
    }
}

}  // namespace

quint32 nativeKeyOf(const QKeyEvent& event) {
#if defined(Q_OS_MACOS)
    return event.nativeVirtualKey();
#elif defined(Q_OS_WIN)
    // An extended code such as 0x152 becomes 0x52 here, the same as keypad 0; physicalKeyOf reads
    // the flag from the full scan code to tell them apart.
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
    // Native code 0 must leave here: it means there is no place to look up.
    if (native == 0) return byKeyCode(event);
#if defined(Q_OS_WIN)
    // The navigation keys beside the keypad share its scan codes, flagged as extended.
    const bool extended = event.nativeScanCode() & 0x100;
#else
    const bool extended = false;
#endif
    for (const auto& [k, code] : kCodes)
        if (code == native) {
            // On Windows, Insert sends 0x152 and so matches keypad0 by its low byte; the extended
            // flag turns that match into nullopt. Only the four keypad digits need this test, and
            // elsewhere extended stays false.
            const bool keypadDigit = k == PhysicalKey::keypad0 || k == PhysicalKey::keypad1 || k == PhysicalKey::keypad2 || k == PhysicalKey::keypad3;
            return extended && keypadDigit ? std::nullopt : std::optional<PhysicalKey>(k);
        }
    // A known native code outside the table ends the search without trying the letter, so a layout
    // that types "f" at another place does not yield PhysicalKey::f.
    return std::nullopt;
}

// An empty optional equals no key, so an unknown place gives false.
bool isPhysicalKey(const QKeyEvent& event, PhysicalKey key) { return physicalKeyOf(event) == key; }

bool isCommandChord(const QKeyEvent& event, PhysicalKey key) {
    // ShortcutOverride counts too, so a widget can claim the chord before the shortcut system
    // takes it.
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride) return false;
    if (event.isAutoRepeat()) return false;
    const Qt::KeyboardModifiers m = event.modifiers();
    // The keypad modifier is not looked at, so Ctrl with keypad plus still passes as a chord.
    if (!(m & (Qt::ControlModifier | Qt::MetaModifier)) || (m & (Qt::AltModifier | Qt::ShiftModifier))) return false;
    return isPhysicalKey(event, key);
}

bool isRefreshKey(const QKeyEvent& event) {
    // Shift, Ctrl, Alt or Meta with F5 fails this test.
    if (event.key() == Qt::Key_F5 && !(event.modifiers() & ~Qt::KeypadModifier)) return true;
    return isCommandChord(event, PhysicalKey::r);
}

}  // namespace app
