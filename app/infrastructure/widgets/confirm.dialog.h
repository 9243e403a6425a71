#pragma once
// The app's two-button confirmation dialog (deleting a note, signing out, clearing data).

#include <QString>

#include <QCoro/QCoroTask>

namespace app {

// A two-button confirmation dialog; true when the confirming button was pressed (dismissing it
// counts as no). With a warning, a red warning sign stands for the title and the confirming
// button is the red pill.
struct ConfirmDialogSpec {
    QString title;  // none with a warning
    QString text;
    QString confirmLabel;
    bool warning = false;
};
QCoro::Task<bool> confirmDialog(ConfirmDialogSpec spec);

}  // namespace app
