#pragma once
// The app-wide Escape key: pops the current page when nothing else wants the key (no text being
// edited; dialogs, sheets and menus close themselves).

#include <QObject>

class QWidget;

namespace app {

class AppEscape : public QObject {
    Q_OBJECT
public:
    // Installs the key handling for the navigator's root (once, around every route).
    static AppEscape* install(QWidget* root);
    // Whether Escape would pop now.
    static bool enabled();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    explicit AppEscape(QWidget* root);
};

}  // namespace app
