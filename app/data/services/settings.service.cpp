#include "app/data/services/settings.service.h"

#include "app/data/repositories/settings.repository.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "platform/async/frame.h"

#include <tavrel/build_settings.h>

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace app {

SettingsService::SettingsService(std::shared_ptr<SettingsRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {
    packageVersion = []() -> std::optional<QString> {
        const QString v = QCoreApplication::applicationVersion();
        if (!v.isEmpty()) return v;
        return QString::fromLatin1(tavrel::build::kAppVersion);
    };
}

SettingsService::~SettingsService() = default;

double SettingsService::clampReadingFontSize(double size) {
    return std::clamp(size, kMinReadingFontSize, kMaxReadingFontSize);
}

ThemeMode SettingsService::themeModeFromStored(std::optional<int> stored) {
    if (!stored) return ThemeMode::system;
    switch (*stored) {
    case 1: return ThemeMode::light;
    case 2: return ThemeMode::dark;
    default: return ThemeMode::system;
    }
}

void SettingsService::onInit() {
    driveTheme();
    loadThemeMode();
    loadRemoveTransparency();
    launcherIconVariant = launcherIconVariantFromStorage(repository_->getLauncherIconVariantSync());
    const auto size = repository_->getReadingFontSizeSync();
    readingFontSize = size ? clampReadingFontSize(*size) : kDefaultReadingFontSize;
    widgetTint = WidgetTint::fromId(repository_->getWidgetTintSync().value_or(QString()));
    QPointer<SettingsService> self(this);
    platform::afterNextFrame(this, [self]() {
        if (self) self->_applyLauncherIconIfNeeded(self->launcherIconVariant.peek());
    });
}

void SettingsService::driveTheme() {
    AppTheme& theme = AppTheme::instance();
    theme.mode = themeMode.peek();
    theme.removeTransparency = removeTransparency.peek();
    connect(&themeMode, &platform::RxBase::changed, this, [this]() { AppTheme::instance().mode = themeMode.peek(); });
    connect(&removeTransparency, &platform::RxBase::changed, this,
            [this]() { AppTheme::instance().removeTransparency = removeTransparency.peek(); });
    // A mode picked in a shared control (the theme-mode button) is stored here.
    connect(&theme, &AppTheme::modeRequested, this, [this](ThemeMode m) {
        try {
            saveThemeMode(m);
        } catch (const std::exception& e) {
            AppLog::error(QStringLiteral("SettingsService"), QStringLiteral("could not store the theme mode"),
                          QString::fromUtf8(e.what()));
        }
    });
}

QCoro::Task<> SettingsService::loadThemeMode() {
    QPointer<SettingsService> self(this);
    auto repository = repository_;
    const auto stored = co_await repository->getThemeMode();
    if (self) self->themeMode = themeModeFromStored(stored);
}

QCoro::Task<> SettingsService::loadRemoveTransparency() {
    QPointer<SettingsService> self(this);
    auto repository = repository_;
    const bool stored = co_await repository->getRemoveTransparency();
    if (self) self->removeTransparency = stored;
}

void SettingsService::saveThemeMode(ThemeMode mode) {
    repository_->saveThemeMode(int(mode));
    themeMode = mode;
}

void SettingsService::saveRemoveTransparency(bool value) {
    repository_->saveRemoveTransparency(value);
    removeTransparency = value;
}

QCoro::Task<> SettingsService::saveLauncherIconVariant(LauncherIconVariant variant) {
    repository_->saveLauncherIconVariant(variant.storageId());
    launcherIconVariant = variant;
    co_await _applyLauncherIcon(variant);
}

void SettingsService::saveWidgetTint(WidgetTint tint) {
    widgetTint = tint;
    repository_->saveWidgetTint(tint.id());
}

void SettingsService::saveReadingFontSize(double size) {
    const double clamped = clampReadingFontSize(size);
    if (clamped == readingFontSize.peek()) return;
    readingFontSize = clamped;
    try {
        repository_->saveReadingFontSize(clamped);
    } catch (const std::exception& e) {
        AppLog::error(QStringLiteral("SettingsService"), QStringLiteral("could not store the reading size"),
                      QString::fromUtf8(e.what()));
    } catch (...) {
        AppLog::error(QStringLiteral("SettingsService"), QStringLiteral("could not store the reading size"));
    }
}

QCoro::Task<bool> SettingsService::isUpdateRequired() {
    std::optional<QString> version;
    try {
        version = packageVersion ? packageVersion() : std::nullopt;
    } catch (...) {
        version = std::nullopt;
    }
    if (!version) co_return false;
    auto repository = repository_;
    // Only the service's own "this version must be updated" counts; anything else lets the app run.
    bool required = false;
    try {
        co_await repository->checkUpdate(*version);
    } catch (const ServerException& e) {
        required = e.statusCode() == 426;
    } catch (...) {
        required = false;
    }
    co_return required;
}

QCoro::Task<bool> SettingsService::_applyLauncherIcon(LauncherIconVariant) { co_return false; }

void SettingsService::_applyLauncherIconIfNeeded(LauncherIconVariant) {}

}  // namespace app
