#pragma once
// The system's notices that a setting changed (WM_SETTINGCHANGE to the app's windows), as one
// signal. Only Windows sends them; elsewhere the signal never fires.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

namespace platform {

class SystemSettingChanges : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Listens from its first use for the life of the application.
    static SystemSettingChanges& instance();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // `action` is the SPI_SET* code of a system parameter (0 for others); `area` names the
    // changed area ("ImmersiveColorSet" for the light and dark setting), or is empty.
    void changed(quint32 action, const QString& area);

private:
    SystemSettingChanges();
};

}  // namespace platform
