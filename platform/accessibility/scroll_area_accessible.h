#pragma once
// A scroll area as a screen reader reads it: its viewport, the containers of its visible scroll
// bars and its corner widget. The toolkit's own reading indexes that list unchecked, and a screen
// reader asks for a child by the count it read a moment before: a scroll bar hidden in between
// made the next question read past the list's end and crash the app.

class QAccessibleInterface;
class QWidget;

namespace platform {

// The interface for w when w is a plain scroll area (a QScrollArea or a QAbstractScrollArea of our
// own, not an item view, a text editor or another the toolkit reads in its own way); else null.
QAccessibleInterface* scrollAreaAccessible(QWidget* w);

}  // namespace platform
