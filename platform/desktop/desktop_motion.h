#pragma once
// Whether the desktop asks for less motion, followed live: on Linux the settings portal's
// animation switches (GNOME's "enable-animations", KDE's animation speed factor, 0 for none);
// on Windows the client-area animation setting. Where the desktop says nothing, it stays unknown.

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <optional>

namespace platform {

class DesktopMotion : public QObject {
    Q_OBJECT
public:
    // On the session bus (Linux) or the system's settings (Windows).
    explicit DesktopMotion(QObject* parent = nullptr);
    // On the given bus (tests: a bus of their own).
    DesktopMotion(const QDBusConnection& bus, QObject* parent = nullptr);

    std::optional<bool> reduce() const { return reduce_; }

    // GNOME's "enable-animations": false asks for less motion.
    static std::optional<bool> reduceFromEnableAnimations(const QVariant& value);
    // KDE's "AnimationDurationFactor": 0 asks for less motion.
    static std::optional<bool> reduceFromDurationFactor(const QVariant& value);

signals:
    void changed(bool reduce);

private:
    void followBus(const QDBusConnection& bus);
    void set(std::optional<bool> reduce);

    std::optional<bool> reduce_;
};

}  // namespace platform
