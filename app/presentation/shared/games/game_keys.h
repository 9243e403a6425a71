#pragma once
// Reading one hardware key event the way every game does: arrows as grid steps, Tab steps,
// digits 1-9 in three scripts and by physical key (so the digit row works under any layout),
// Arabic letters, Enter, Space, Escape, Backspace and undo; and the pick of a letter tile for a
// typed letter, with the alef forms folded together.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QAbstractButton;
class QKeyEvent;

namespace app {

struct CrosswordKeys {
    // One UTF-16 unit: أ إ آ ٱ, or ء..غ, or ف..ي.
    static bool isLetter(const QString& text);
    // أ إ آ ٱ become ا; everything else stays.
    static QString fold(const QString& letter);
};

struct GameKeys {
    // (column step in reading order, row step); key-down and key-repeat, no chord.
    static std::optional<std::pair<int, int>> stepOf(const QKeyEvent& event, Qt::LayoutDirection direction);
    static std::optional<int> tabStepOf(const QKeyEvent& event);
    static std::optional<int> digitOf(const QKeyEvent& event);
    static std::optional<QString> arabicLetterOf(const QKeyEvent& event);
    static bool isEscape(const QKeyEvent& event);
    static bool isBackspace(const QKeyEvent& event);
    static bool isActivate(const QKeyEvent& event);
    static bool isEnter(const QKeyEvent& event);
    static bool isSpace(const QKeyEvent& event);
    static bool isUndo(const QKeyEvent& event);
    static std::optional<int> pickLetter(const QStringList& letters, const QString& typed, const QList<int>& used = {});
    // The digit of the key at that physical position, 1-9 on the top row and the keypad.
    static std::optional<int> digitOfPhysicalKey(quint32 nativeKey);

    static bool isKeyDown(const QKeyEvent& event);
    static bool isKeyRepeat(const QKeyEvent& event);
    static bool hasChord(const QKeyEvent& event);
    // A game control that has the keyboard runs on Enter as on Space; true when it took the key.
    static bool clickOnEnter(QAbstractButton& button, QKeyEvent& event);
};

}  // namespace app
