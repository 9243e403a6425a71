#pragma once
// The keyboard-focus predicates behind every shortcut, and the pointer builder.

#include <QWidget>

#include <functional>

namespace app {

// True when the focused widget is an editable text field or lies inside one.
bool isEditingText();
// Whether a shortcut without modifier may act: not while text is edited, not while Control,
// Meta, Alt or Shift is held.
bool acceptsBareShortcut(Qt::KeyboardModifiers held);
bool acceptsBareShortcut();
// Nothing focused, a window/scope focused, or a focused widget that Tab traversal skips.
bool focusIsIdle();
// Gives the node the keyboard focus when the screen is showing and the focus is idle.
void claimIdleFocus(QWidget* node, QWidget* screen);
// Gives up the node's focus to the previously focused widget of its window.
void releaseIdleFocus(QWidget* node);

// Whether a hovering pointer is available (always on desktop); the builder runs once with it.
QWidget* PointerAffordances(const std::function<QWidget*(bool hoverAvailable)>& builder);
inline bool hoverPointerAvailable() { return true; }

}  // namespace app
