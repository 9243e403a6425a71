/*
 * Turns a Windows message seen by the application's native event filter into a Qt signal. The
 * single object is made on the first instance() call, installs itself as a filter then, and drops
 * repeats of a message before it emits changed.
 */
#include "platform/desktop/system_setting_changes.h"

#include <QCoreApplication>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace platform {

// The application object must exist before the first use, as it becomes the parent and takes the
// filter.
SystemSettingChanges::SystemSettingChanges() : QObject(QCoreApplication::instance()) {
#if defined(_WIN32)
    QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

SystemSettingChanges& SystemSettingChanges::instance() {
    // Owned by the application, which outlives every listener.
    static SystemSettingChanges* changes = new SystemSettingChanges;
    return *changes;
}

bool SystemSettingChanges::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
    (void)result;
#if defined(_WIN32)
    if (eventType != "windows_generic_MSG" || !message) return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_SETTINGCHANGE) return false;
    // Sent to every top-level window: one notice per change is enough.
    static DWORD lastTime = 0;
    static WPARAM lastAction = 0;
    static QString lastArea;
    const QString area = msg->lParam ? QString::fromWCharArray(reinterpret_cast<const wchar_t*>(msg->lParam)) : QString();
    // Copies of one broadcast share time, action and area; a difference in one of the three counts
    // as a new change.
    if (msg->time == lastTime && msg->wParam == lastAction && area == lastArea) return false;
    lastTime = msg->time;
    lastAction = msg->wParam;
    lastArea = area;
    emit changed(quint32(msg->wParam), area);
#else
    (void)eventType;
    (void)message;
#endif
    // False lets the message go on to its window.
    return false;
}

}  // namespace platform
