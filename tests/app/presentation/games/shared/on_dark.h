#pragma once
// A game control's picture over the games' dark ground, whatever the app's own theme would paint
// behind it (a light theme's white would hide the controls' white focus ring).

#include <QColor>
#include <QImage>
#include <QWidget>

namespace games_testing {

inline QImage onDark(QWidget* control) {
    QImage picture(control->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0x10, 0x0D, 0x33));
    control->render(&picture, {}, {}, QWidget::DrawChildren);
    return picture;
}

}  // namespace games_testing
