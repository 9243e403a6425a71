#pragma once
// The user's settings that outlive a run, as observable values that every screen reads and is
// rebuilt on: theme mode, remove transparency, launcher icon, widget tint and reading size. They
// load from the main key-value container at start-up and every change is stored. The theme mode
// and the transparency flag also drive the app's theme.

#include "app/data/repositories/settings_declarations.h"
#include "app/infrastructure/theme/app_theme.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class SettingsRepository;

class SettingsService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    explicit SettingsService(std::shared_ptr<SettingsRepository> repository, QObject* parent = nullptr);
    ~SettingsService() override;

    static constexpr double kMinReadingFontSize = 12;
    static constexpr double kMaxReadingFontSize = 32;

    // One observable per declared setting (settings_declarations.h), starting at its default.
    platform::Rx<ThemeMode> themeMode{Settings::themeMode.fallback};
    platform::Rx<bool> removeTransparency{Settings::removeTransparency.fallback};
    platform::Rx<LauncherIconVariant> launcherIconVariant{Settings::launcherIconVariant.fallback};
    platform::Rx<WidgetTint> widgetTint{Settings::widgetTint.fallback};
    platform::Rx<double> readingFontSize{Settings::readingFontSize.fallback};

    void onInit() override;

    QCoro::Task<> loadThemeMode();
    QCoro::Task<> loadRemoveTransparency();

    // Store first, then publish: a store that throws leaves the old value.
    void saveThemeMode(ThemeMode mode);
    void saveRemoveTransparency(bool value);
    QCoro::Task<> saveLauncherIconVariant(LauncherIconVariant variant);
    // Publishes first, then stores.
    void saveWidgetTint(WidgetTint tint);
    // Clamped to 12..32; stores nothing when unchanged; never throws.
    void saveReadingFontSize(double size);

    // Whether the service says this version must be updated (status 426 only). Never throws.
    QCoro::Task<bool> isUpdateRequired();

    static double clampReadingFontSize(double size);
    // Puts the stored theme mode and transparency flag into the app's theme ahead of the service:
    // the start draws its first frame in them, and the service, made later, reads the same.
    static void applyStoredTheme(const SettingsRepository& repository);

    // The platform step that would switch the icon the system shows: nothing here.
    QCoro::Task<bool> _applyLauncherIcon(LauncherIconVariant variant);
    void _applyLauncherIconIfNeeded(LauncherIconVariant variant);

    // The version text sent to the update check; tests replace it (nullopt: not readable).
    std::function<std::optional<QString>()> packageVersion;

private:
    void driveTheme();
    // The stored value of a setting, else its default.
    template <typename T>
    T load(const Setting<T>& setting) const;
    // Stores, then publishes: a store that throws leaves the old value.
    template <typename T>
    void store(const Setting<T>& setting, platform::Rx<T>& value, T next);

    std::shared_ptr<SettingsRepository> repository_;
};

}  // namespace app
