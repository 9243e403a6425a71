#pragma once
// The base of a button that paints itself: a pointing hand over it, its text also what a screen
// reader says, and a repaint when the theme changes and as the pointer comes and goes (its paint
// reads underMouse()).

#include <QAbstractButton>

namespace app {

class PaintedButton : public QAbstractButton {
public:
    // With no text here, the button names itself once it knows its text.
    explicit PaintedButton(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

}  // namespace app
