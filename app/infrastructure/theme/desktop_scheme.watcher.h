#pragma once
// The desktop's light or dark preference, fed into AppTheme::platformDark so that the "system"
// theme mode follows it: the settings portal's "color-scheme" on Linux (read at start, followed
// on change), the apps' light-theme value of the registry on Windows (read at start).

#include <QObject>
#include <QVariant>

#include <optional>

class QDBusVariant;

namespace app {

class AppTheme;

class DesktopSchemeWatcher : public QObject {
    Q_OBJECT
public:
    // Reads the preference now and keeps following it for the life of the theme; where no
    // desktop answers, platformDark stays as it is.
    static void follow(AppTheme& theme);

    // The portal's value (possibly wrapped in variants): 1 prefers dark, 2 prefers light, anything
    // else states no preference.
    static std::optional<bool> darkFromPortal(const QVariant& value);

    explicit DesktopSchemeWatcher(AppTheme& theme);

public slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    AppTheme& theme_;
};

}  // namespace app
