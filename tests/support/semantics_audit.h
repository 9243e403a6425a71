#pragma once
// What a screen reader finds on a screen: every visible widget that takes a press or the focus is
// asked for its accessibility interface, which must give a role other than client or none, an
// Arabic name and the actions its kind needs (a button is pressed, a slider stepped); what offers
// a press or a toggle must also take the Tab focus (a row or grid of parts, through its holder),
// and one of each kind is pressed by Enter and Space through the event loop.

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace testing_support {

struct SemanticsAudit {
    int controls = 0;  // visible widgets that take a press or the focus
    int named = 0;     // ... with an Arabic name
    int usable = 0;    // ... named, with a role and the actions of their kind
    QStringList faults;  // one line per control that falls short: class, object name, what is missing
    // Kinds of control (one of each, by class) pressed by Enter and by Space from the Tab focus.
    int keyPressed = 0;
    // ... and kinds with keys of their own that act at once, left unpressed.
    int ownKeys = 0;

    // "screen: controls N, named N, usable N, kinds pressed by the keys N, with keys of their own N".
    QString summary(const QString& screen) const;
};

// Walks root and everything visible inside it.
SemanticsAudit auditSemantics(QWidget* root);

// Audits root as one screen of the given name: prints the counts and what falls short, and
// expects every control to be named and usable.
SemanticsAudit expectReadableScreen(QWidget* root, const QString& screen);

// Tabs through window by the keyboard until the focus comes round (at most maxSteps presses) and
// expects the reading order, right to left: of two controls reached one after the other, the
// second lies toward the left when they share a row, lower when they share a column. Prints and
// returns the controls in the order reached.
QList<QWidget*> expectReadingTabOrder(QWidget* window, const QString& screen, int maxSteps = 120);

// Whether the text holds an Arabic letter or digit.
bool isArabicText(const QString& text);

// The accessibility interface's actions, by their toolkit names.
QStringList actionsOf(QAccessibleInterface* iface);

// The first interface under root (root included) whose name is the given text, or none.
QAccessibleInterface* findByName(QWidget* root, const QString& name);

}  // namespace testing_support
