/*
 * Sets up what self-painting buttons share: an accessible name taken from the text, the hand
 * cursor and theme repaints.
 */
#include "app/infrastructure/widgets/painted_button.widget.h"

#include "app/infrastructure/theme/app_theme.h"

namespace app {

PaintedButton::PaintedButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    if (!text.isEmpty()) {
        setText(text);
        setAccessibleName(text);
    }
    setCursor(Qt::PointingHandCursor);
    onThemeChanged(this);
}

}  // namespace app
