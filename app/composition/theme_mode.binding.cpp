/*
 * Ties the app theme to the stored theme mode. The stored value is copied to the theme at once and
 * again when the setting changes, while a mode requested through the theme goes to the service to
 * be saved.
 */
#include "app/composition/theme_mode.binding.h"

#include "app/data/services/settings.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/theme/app_theme.h"
#include "platform/registry/rx.h"

#include <QPointer>

#include <exception>

namespace app {

void bindThemeMode(SettingsService& settings) {
    AppTheme& theme = AppTheme::instance();
    QPointer<SettingsService> owner(&settings);
    theme.mode = settings.themeMode.peek();
    platform::ever(settings.themeMode, &settings, [owner] {
        if (owner) AppTheme::instance().mode = owner->themeMode.peek();
    });
    // A mode picked in a shared control (the theme-mode button) is stored, and only then shown.
    QObject::connect(&theme, &AppTheme::modeRequested, &settings, [owner](ThemeMode m) {
        if (!owner) return;
        try {
            // If saving throws, the error is logged and the theme keeps its present mode.
            owner->saveThemeMode(m);
        } catch (const std::exception& e) {
            AppLog::error(QStringLiteral("SettingsService"), QStringLiteral("could not store the theme mode"),
                          QString::fromUtf8(e.what()));
        }
    });
}

}  // namespace app
