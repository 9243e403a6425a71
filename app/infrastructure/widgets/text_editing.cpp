/*
 * Tells from the type and read-only state of the focused widget whether it takes typed text; no
 * focus counts as not editing.
 */
#include "app/infrastructure/widgets/text_editing.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace app {

bool textIsBeingEdited() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(focus)) return !text->isReadOnly();
    if (auto* plainText = qobject_cast<QPlainTextEdit*>(focus)) return !plainText->isReadOnly();
    // A spin box's inner line edit passes its focus to the box, so the box itself turns up here.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return !spin->isReadOnly();
    return false;
}

}  // namespace app
