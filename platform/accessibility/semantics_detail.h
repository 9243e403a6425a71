#pragma once
// What the parts of the semantics layer share: the declarations held per widget, what a widget
// is taken for (a bare tap target, a button of our own), its parts, and the hooks each part
// gives the others (the keys' review of a tap target, the interfaces' factory).

#include "platform/accessibility/semantics.h"

#include <QHash>

#include <optional>

class QAccessibleInterface;
class QObject;

namespace platform::semantics_detail {

struct Entry {
    std::optional<Semantics> semantics;
    bool hidden = false;
    // The part the keyboard is on, for a holder the layer walks (-1: none yet).
    int walkAt = -1;
};

QHash<const QObject*, Entry>& entries();
// Whether installSemantics ran.
extern bool installed;
Entry& entryFor(QWidget* w);
const Entry* findEntry(const QObject* o);
QString plainText(const QString& text);
// A widget of our own drawn over a plain widget, frame or label that shows the click cursor.
bool isBareTapTarget(const QWidget* w);
// A button class of our own over the toolkit's abstract button.
bool isOwnButton(const QWidget* w);
// Taps the middle of w: press, then release, as a pointer does.
void tapMiddle(QWidget* w);
std::function<void(QWidget*, int)>& keyPressProbe();
// The declared press (or toggle) of a node read as one control, or none.
std::function<void()> declaredTap(const QWidget* w);
bool walksParts(const QObject* w);
bool insideWalker(const QWidget* w);

// The parts of a declaration: a table's cells, else its row of parts.
bool hasParts(const Semantics* s);
int partCount(const Semantics* s);
std::optional<Semantics::Part> partAt(const Semantics* s, int i);
int tableColumns(const Semantics* s);

// The keys (semantics.keys.cpp): a tap target's Tab focus and keys, the part a walking holder is
// on, and the one event filter that does both.
void reviewKeyTap(QWidget* w);
int walkIndex(const QWidget* w);
void installKeyTaps(QObject* app);

// The interfaces (semantics.interfaces.cpp) assistive technology reads.
QAccessibleInterface* accessibleFactory(const QString& key, QObject* o);
// Whether iface is one this layer made for a control.
bool isControlInterface(QAccessibleInterface* iface);
// An interface made before the declaration is replaced, so that the next query reads it.
void renewInterface(QWidget* w);

}  // namespace platform::semantics_detail
