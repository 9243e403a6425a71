#pragma once
// What other features use of the prayer: the title bar of its tool pages, which the share
// picker's page wears too.

#include <QColor>
#include <QString>

class QWidget;

namespace app {

// A square back button in the accent (closes the page), the bold title centred, and a slot as
// wide as the button for trailing.
QWidget* makePrayerSubHeader(QString title, QColor accent, QWidget* trailing = nullptr, QWidget* parent = nullptr);

}  // namespace app
