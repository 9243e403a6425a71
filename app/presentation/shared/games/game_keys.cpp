/*
 * Turns single key events into game actions such as steps, digits, letters and undo, and matches a
 * typed letter to one on offer. Arrows, Tab and Backspace also answer to auto-repeat, while the
 * other actions need a fresh press. The only state is the digit table, built on first use.
 */
#include "app/presentation/shared/games/game_keys.h"

#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/utils/digits.h"

#include <QAbstractButton>
#include <QHash>
#include <QKeyEvent>

namespace app {

namespace {

// The physical digit row and keypad: Windows set-1 scan codes, X11/Wayland evdev codes + 8, and
// macOS virtual key codes.
const QHash<quint32, int>& digitRow() {
    static const QHash<quint32, int> table = [] {
        QHash<quint32, int> t;
#if defined(Q_OS_WIN)
        const quint32 top[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
        const quint32 pad[] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
#elif defined(Q_OS_MACOS)
        // The codes do not rise with the digits (0x17 comes before 0x16), so a digit cannot be
        // computed from its code.
        const quint32 top[] = {0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19};
        const quint32 pad[] = {0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5B, 0x5C};
#else
        const quint32 top[] = {10, 11, 12, 13, 14, 15, 16, 17, 18};
        const quint32 pad[] = {87, 88, 89, 83, 84, 85, 79, 80, 81};
#endif
        // The place in the list gives the digit, so both lists must stay in order from 1 to 9:
        // top[0] and pad[0] both map to 1.
        for (int i = 0; i < 9; ++i) {
            t.insert(top[i], i + 1);
            t.insert(pad[i], i + 1);
        }
        return t;
    }();
    return table;
}

bool downOrRepeat(const QKeyEvent& e) { return e.type() == QEvent::KeyPress; }

}  // namespace

bool CrosswordKeys::isLetter(const QString& text) {
    if (text.size() != 1) return false;
    const char16_t c = text.at(0).unicode();
    // Only the last of these forms (U+0671) lies outside the ranges below. The gap between the
    // ranges keeps out the tatweel, U+0640, and the vowel marks start after 0x064A.
    if (c == u'أ' || c == u'إ' || c == u'آ' || c == u'ٱ') return true;
    return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A);
}

QString CrosswordKeys::fold(const QString& letter) {
    if (letter == QStringLiteral("أ") || letter == QStringLiteral("إ") || letter == QStringLiteral("آ") || letter == QStringLiteral("ٱ"))
        return QStringLiteral("ا");
    return letter;
}

bool GameKeys::isKeyDown(const QKeyEvent& e) { return e.type() == QEvent::KeyPress && !e.isAutoRepeat(); }
bool GameKeys::isKeyRepeat(const QKeyEvent& e) { return e.type() == QEvent::KeyPress && e.isAutoRepeat(); }
// Shift is not counted as a chord; tabStepOf relies on that for Shift+Tab.
bool GameKeys::hasChord(const QKeyEvent& e) {
    return e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// Gives {column, row} in reading order: right-to-left, Left is {1, 0} and Right {-1, 0};
// left-to-right they swap.
std::optional<std::pair<int, int>> GameKeys::stepOf(const QKeyEvent& e, Qt::LayoutDirection direction) {
    if (!downOrRepeat(e) || hasChord(e)) return std::nullopt;
    const int s = direction == Qt::RightToLeft ? 1 : -1;
    switch (e.key()) {
    case Qt::Key_Up: return std::pair{0, -1};
    case Qt::Key_Down: return std::pair{0, 1};
    case Qt::Key_Left: return std::pair{s, 0};
    case Qt::Key_Right: return std::pair{-s, 0};
    default: return std::nullopt;
    }
}

std::optional<int> GameKeys::tabStepOf(const QKeyEvent& e) {
    if (!downOrRepeat(e) || hasChord(e)) return std::nullopt;
    // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier, so both step back.
    if (e.key() == Qt::Key_Backtab || (e.key() == Qt::Key_Tab && (e.modifiers() & Qt::ShiftModifier))) return -1;
    if (e.key() == Qt::Key_Tab) return 1;
    return std::nullopt;
}

std::optional<int> GameKeys::digitOfPhysicalKey(quint32 nativeKey) {
    const auto it = digitRow().constFind(nativeKey);
    if (it == digitRow().cend()) return std::nullopt;
    return *it;
}

std::optional<int> GameKeys::digitOf(const QKeyEvent& e) {
    if (!isKeyDown(e) || hasChord(e)) return std::nullopt;
    // The physical key goes first, so the digit row works on layouts where it types other
    // characters, and with Shift held; the typed text is the fallback.
    if (const auto d = digitOfPhysicalKey(nativeKeyOf(e))) return d;
    const QString text = e.text();
    if (text.size() != 1) return std::nullopt;
    // Zero is no choice: the keys pick the first to the ninth.
    if (const auto digit = asDigit(text.at(0)); digit && digit->value > 0) return digit->value;
    return std::nullopt;
}

std::optional<QString> GameKeys::arabicLetterOf(const QKeyEvent& e) {
    if (!isKeyDown(e) || hasChord(e)) return std::nullopt;
    if (!CrosswordKeys::isLetter(e.text())) return std::nullopt;
    // Returned as typed; pickLetter does the folding when it compares.
    return e.text();
}

// Modifiers are not looked at, unlike in the other plain-key tests.
bool GameKeys::isEscape(const QKeyEvent& e) { return isKeyDown(e) && e.key() == Qt::Key_Escape; }

bool GameKeys::isBackspace(const QKeyEvent& e) { return downOrRepeat(e) && !hasChord(e) && e.key() == Qt::Key_Backspace; }

bool GameKeys::isEnter(const QKeyEvent& e) {
    return isKeyDown(e) && !hasChord(e) && (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter);
}

bool GameKeys::isSpace(const QKeyEvent& e) { return isKeyDown(e) && !hasChord(e) && e.key() == Qt::Key_Space; }

bool GameKeys::isActivate(const QKeyEvent& e) { return isEnter(e) || isSpace(e); }

bool GameKeys::isUndo(const QKeyEvent& e) {
    // Undo is itself a chord, so hasChord must not rule it out here.
    return isKeyDown(e) && isCommandChord(e, PhysicalKey::z);
}

// Returns the first index not in used whose folded letter matches. For letters أ, ب, ا and typed
// ا, the answer is 0, or 2 once 0 is used.
std::optional<int> GameKeys::pickLetter(const QStringList& letters, const QString& typed, const QList<int>& used) {
    const QString wanted = CrosswordKeys::fold(typed);
    for (int i = 0; i < letters.size(); ++i) {
        if (used.contains(i)) continue;
        if (CrosswordKeys::fold(letters.at(i)) == wanted) return i;
    }
    return std::nullopt;
}

bool GameKeys::clickOnEnter(QAbstractButton& button, QKeyEvent& event) {
    // A refused event is left untouched for the caller to pass on; a held Enter clicks once, since
    // isEnter ignores repeats.
    if (!button.isEnabled() || !isEnter(event)) return false;
    event.accept();
    button.click();
    return true;
}

}  // namespace app
