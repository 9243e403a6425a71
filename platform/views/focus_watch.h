#pragma once
// Follows the application's focus changes for a widget, as a member of it. A connection with the
// widget as its context ends only in ~QObject, after ~QWidget has deleted the children, and each
// child deleted with the focus moves it: the handler would then run on a half-destroyed widget.
// The member ends the connection before any of that.

#include <QApplication>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <utility>

namespace platform {

class FocusWatch {
public:
    FocusWatch() = default;
    ~FocusWatch() { QObject::disconnect(connection_); }
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;

    // handler(QWidget* old, QWidget* now) runs at every focus change until the watch ends.
    template <typename F>
    void watch(QObject* context, F handler) {
        QObject::disconnect(connection_);
        connection_ = QObject::connect(qApp, &QApplication::focusChanged, context, std::move(handler));
    }

private:
    QMetaObject::Connection connection_;
};

}  // namespace platform
