#pragma once
// The root of a flashcard uncovered letter by letter: a titled box of letter slots (the first
// letter at the start), a count that turns into a check when the root is complete, and a hint.
// While letters remain, the box is one focusable button.

#include "platform/views/ticker.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;

namespace app {

class LetterRevealSection : public QWidget {
    Q_OBJECT
public:
    LetterRevealSection(const QString& title, QStringList letters, int revealed, std::function<void()> onReveal,
                        QColor accent, QWidget* parent = nullptr);
    void setRevealedCount(int revealed);
    int shown() const;
    bool done() const { return shown() == int(letters_.size()); }
    QString hintText() const;
    QString counterText() const;
    QWidget* box() const;

private:
    class Box;
    class Slot;
    class Head;
    void refresh();
    QStringList letters_;
    int revealed_;
    QColor accent_;
    Head* head_;
    Box* box_;
    QList<Slot*> slots_;
    QLabel* hint_;
    class HintIcon* hintIcon_;
};

}  // namespace app
