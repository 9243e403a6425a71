#pragma once
// What a custom-painted control tells a screen reader: its role, name, description, states,
// value with its range and the actions it offers. A control declares these once, where it is
// defined; an accessibility factory then hands assistive technology an interface that reads the
// declaration live, so a kit control carries its semantics to every screen that uses it.
//
// A widget nobody declared that still shows the click cursor (a bare tap target) is given a
// button's semantics: its accessible name, else its tooltip, else the texts of its labels, and a
// press action that taps its middle as a pointer would. A button class of our own (its label
// painted, not given to the toolkit) is named the same way and pressed by a click.
//
// A bare tap target, or a control declared with a press or a toggle (no parts), that takes no
// focus of its own is given the Tab focus, and Enter, the keypad's Enter or Space run its press.

#include <QAccessible>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace platform {

struct Semantics {
    enum class Action { press, toggle, increase, decrease };
    struct ActionSpec {
        Action action;
        std::function<void()> run;
        // What the action says when it runs ("صفحة 13"); none keeps the toolkit's own words.
        std::function<QString()> description = {};
        // Whether it is offered now; none: always.
        std::function<bool()> available = {};
    };
    struct Range {
        double minimum = 0, maximum = 0, step = 1;
        std::function<double()> current;
        // A maximum that changes (a list's last index); none: maximum.
        std::function<double()> maximumNow = {};
        double top() const { return maximumNow ? maximumNow() : maximum; }
    };

    QAccessible::Role role = QAccessible::Button;
    // None: the widget's accessible name, else its tooltip, else the texts of its labels.
    std::function<QString()> name;
    // None: the widget's accessible description.
    std::function<QString()> description;
    // The spoken value ("صفحة 12"); none speaks the range's current value, if any.
    std::function<QString()> value;
    std::optional<Range> range;
    // States; an empty function leaves the state out (a checked function also makes it checkable).
    std::function<bool()> checked, selected, expanded, enabled;
    QList<ActionSpec> actions;
    // Parts drawn by the one widget that act on their own (the segments of a segmented control,
    // the tabs of a row): each is read as a child of its own with a press action.
    struct Part {
        QAccessible::Role role = QAccessible::PageTab;
        QString name;
        bool selected = false;
        QRect rect;  // in the widget's coordinates
        std::function<void()> press;
        bool enabled = true;  // off: read as unavailable, not pressed
    };
    std::function<QList<Part>()> parts;
    // The part the keyboard is on while the widget has the focus (-1: none): read as focused,
    // and what focusChild() gives.
    std::function<int()> focusedPart;
    // The layer walks the parts from the keyboard for the holder: it takes one Tab stop (a
    // click still leaves the focus where it was), the arrows move among the parts in reading
    // order (the start-side arrow back, the end-side one on, up and down by rows), Home and End
    // go to the ends, Enter or Space press the part it is on, and a ring marks that part while
    // the keyboard holds the focus. focusedPart is then the layer's.
    bool walkParts = false;
    Semantics walked() && {
        walkParts = true;
        return std::move(*this);
    }
    // A grid of cells drawn by the one widget (a game board, a mosaic): read as a table whose
    // cells, row by row from the start edge, are its parts with their row and column. count
    // cells fill rows of columns each; a short last row leaves its end empty.
    struct Table {
        std::function<int()> count, columns;
        std::function<Part(int index)> cell;
    };
    std::optional<Table> table;
    // The node stands for everything inside it: the texts and pictures drawn within are not
    // read on their own (a button that holds labels). Off for containers whose children act.
    bool merged = true;

    // The usual shapes.
    static Semantics button(std::function<void()> press, std::function<QString()> name = {});
    static Semantics toggle(std::function<bool()> checked, std::function<void()> flip,
                            std::function<QString()> name = {});
    // A tab, chip or segment that is picked: selected when selected() holds; press picks it.
    static Semantics choice(QAccessible::Role role, std::function<bool()> selected, std::function<void()> pick,
                            std::function<QString()> name = {});
    // One widget that draws a row of segments (a segmented control, a tab bar): a tab list whose
    // parts are its segments, in their order; selected() is the picked index (-1: none).
    static Semantics segments(std::function<QStringList()> labels, std::function<int()> selected,
                              std::function<QRect(int)> rect, std::function<void(int)> pick,
                              QAccessible::Role partRole = QAccessible::PageTab);
    // A grid of cells: a table named by name() whose cells are read and pressed one by one.
    static Semantics grid(std::function<int()> count, std::function<int()> columns,
                          std::function<Part(int index)> cell, std::function<QString()> name = {});
    // A holder of key buttons (an on-screen keyboard, a letter pad): its visible buttons, in
    // reading order, are its parts, walked by the arrows from one Tab stop; a press clicks one.
    static Semantics buttonRow(QWidget* holder, std::function<QString()> name);
};

// Declares (or replaces) the semantics of w; they live as long as w.
void declareSemantics(QWidget* w, Semantics s);
// The declaration of w, or none.
const Semantics* declaredSemantics(const QObject* w);
// Takes w and everything inside it out of what assistive technology reads, or puts it back.
void hideFromSemantics(QWidget* w, bool hidden = true);
// Also true inside a holder that walks its parts: they stand for what it holds.
bool isHiddenFromSemantics(const QWidget* w);

// Tells assistive technology what changed: the value, the name, or an alert (a snack bar).
void announceValueChange(QWidget* w);
void announceNameChange(QWidget* w);
void announceAlert(QWidget* w);
// A declared state (checked, selected, expanded) changed.
void announceStateChange(QWidget* w);
// The keyboard moved to another part of w (its focusedPart()).
void announcePartFocus(QWidget* w);

// Installs the accessibility factory once; the app and the tests call it at start.
void installSemantics();
bool semanticsInstalled();

// A button reached by the keyboard is outlined over its own drawing (a ring in the highlight
// colour; none after a click); one that shows the keyboard's focus itself says so here.
void drawsOwnFocusRing(QWidget* w);

// A control with keys of its own runs the press its Enter or Space ask for through here, having
// said so once (routeKeyPresses), so that the tests' probe sees it as it sees this layer's.
void routeKeyPresses(QWidget* w);
void runKeyPress(QWidget* w, const std::function<void()>& press);
// Whether Enter and Space on w press through this layer (its own keys, a walked holder, a tap
// target given the focus, or a control that routes its presses here).
bool pressesThroughLayer(const QWidget* w);

// For the tests' audit: while set, a press that Enter or Space would run through this layer
// is handed to the probe instead (the widget, and the part for a holder that walks its parts,
// else -1), so that every kind can be pressed without acting.
void setKeyPressProbe(std::function<void(QWidget* w, int part)> probe);

// Enter, keypad Enter or Space with no other modifier: the keys that press what has the focus.
bool isActivationKey(const QKeyEvent* e);
// Whether the focus came by the keyboard (Tab, Shift+Tab or a shortcut): then a ring shows it.
bool isKeyboardFocus(const QFocusEvent* e);

// The texts of the labels and buttons inside w, in reading order, joined by spaces.
QString innerTexts(const QWidget* w);

}  // namespace platform
