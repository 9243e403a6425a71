#pragma once
// Snack bars, the loading overlay and the step up to the previous screen.

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

namespace GetSnackbars {
// The neutral bar at the bottom (2 seconds by default).
void shortSnackbar(const QString& message, qint64 durationMs = 2000);
// The glass bar with a check mark at the top, for 3 seconds.
void successSnackbar(const QString& message);
// A dimmed overlay with a spinner while the operation runs; its result is returned.
template <typename T>
QCoro::Task<T> loading(std::function<QCoro::Task<T>()> operation, std::optional<QColor> color = {});
// The overlay itself (shown until the returned widget is deleted).
QWidget* showLoadingOverlay(std::optional<QColor> color = {});
}  // namespace GetSnackbars

namespace GetNavigation {
// Back when something is below, else replace the current route with "/main".
void up();
}  // namespace GetNavigation

// The success bar's content (a glass card with the check mark and the message).
QWidget* successSnackbarContent(const QString& message);

template <typename T>
QCoro::Task<T> GetSnackbars::loading(std::function<QCoro::Task<T>()> operation, std::optional<QColor> color) {
    QPointer<QWidget> overlay = showLoadingOverlay(color);
    struct Remove {
        QPointer<QWidget> w;
        ~Remove() { delete w.data(); }
    } remove{overlay};
    QCoro::Task<T> running = operation();  // a named task: see showInfoSheet
    T result = co_await std::move(running);
    co_return result;
}

}  // namespace app
