#pragma once
// The order Tab takes through a screen: its reading order. Siblings are read in rows from the
// top, each row from the start edge (the right, in right-to-left text); what a widget holds is
// read right after it. A rail beside the content is read before it, a bar below it after.

#include <QList>

class QWidget;

namespace platform {

// The widgets inside scope that Tab reaches, in reading order.
QList<QWidget*> focusReadingOrder(QWidget* scope);

// Moves the focus to the next (or previous) of them, round at the ends; from outside them, to
// the first (or last). False when scope holds none.
bool stepFocusInReadingOrder(QWidget* scope, bool next);

}  // namespace platform
