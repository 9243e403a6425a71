#pragma once
// The controls a tour points at, found by name: a screen marks a control with its tour key while
// it shows it, and a tour looks the key up in the window of the screen it runs over. A key can
// also be a control's object name (the progress cards carry theirs that way).

#include <QString>

class QWidget;

namespace app {

// Marks control as the target of key (an empty key clears the mark).
void markCoachTarget(QWidget* control, const QString& key);
// The shown control that carries key in the window of scope, or none.
QWidget* findCoachTarget(const QWidget* scope, const QString& key);

}  // namespace app
