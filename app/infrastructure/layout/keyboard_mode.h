#pragma once
// Whether the user is driving the app from the keyboard: true after a key press, false after a
// pointer press or a wheel turn. Focus rings and cursor highlights show only in keyboard mode.

#include "platform/registry/rx.h"

#include <QObject>

namespace app {

class KeyboardMode : public QObject {
    Q_OBJECT
public:
    // The app-wide tracker; installed on the application the first time it is asked for.
    static KeyboardMode& instance();
    static bool active() { return instance().keyboard.peek(); }

    platform::Rx<bool> keyboard{false};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardMode();
};

}  // namespace app
