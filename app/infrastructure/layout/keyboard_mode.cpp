#include "app/infrastructure/layout/keyboard_mode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace app {

KeyboardMode::KeyboardMode() {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

KeyboardMode& KeyboardMode::instance() {
    static auto* mode = new KeyboardMode;  // lives with the process, like the application
    return *mode;
}

bool KeyboardMode::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Modifiers alone (a Ctrl held before a click) say nothing about the mode.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta) keyboard = true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::Wheel: keyboard = false; break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace app
