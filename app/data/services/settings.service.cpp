/*
 * Loads each stored setting into an observable and writes changes back through the repository. At
 * start-up onInit first connects the transparency observable to the app theme, then fills the
 * observables, and leaves the launcher icon step until after the next frame. Most savers go
 * through store, which saves before publishing, while the widget tint and the reading size publish
 * first. The update check stands apart: it uses only the version text and the repository, and
 * turns every failure but one status into "not required".
 */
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
    // The application's own version wins; the build constant stands in when none was set, so this
    // default gives a value in both cases.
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

namespace {

// A free function because applyStoredTheme is static and has only a repository, while load calls
// it with the service's own. The fallback applies only when the repository returns no value.
template <typename T>
T storedOrDefault(const SettingsRepository& repository, const Setting<T>& setting) {
    return repository.get(setting).value_or(setting.fallback);
}

}  // namespace

template <typename T>
T SettingsService::load(const Setting<T>& setting) const {
    return storedOrDefault(*repository_, setting);
}

void SettingsService::applyStoredTheme(const SettingsRepository& repository) {
    AppTheme::instance().mode = storedOrDefault(repository, Settings::themeMode);
    AppTheme::instance().removeTransparency = storedOrDefault(repository, Settings::removeTransparency);
}

template <typename T>
void SettingsService::store(const Setting<T>& setting, platform::Rx<T>& value, T next) {
    repository_->save(setting, next);
    value = std::move(next);
}

void SettingsService::onInit() {
    // Connected before the loads, so that the transparency value published by
    // loadRemoveTransparency reaches the theme.
    driveTheme();
    // The two load tasks contain no await and QCoro tasks start at once, so both values are set
    // when these calls return and the tasks can be dropped.
    loadThemeMode();
    loadRemoveTransparency();
    launcherIconVariant = load(Settings::launcherIconVariant);
    // Clamped on reading too, so a stored size outside the range, say 50, is published as 32.
    readingFontSize = clampReadingFontSize(load(Settings::readingFontSize));
    widgetTint = load(Settings::widgetTint);
    // The callback runs later, so it checks through the QPointer that the service still exists
    // before using it.
    QPointer<SettingsService> self(this);
    platform::afterNextFrame(this, [self]() {
        if (self) self->_applyLauncherIconIfNeeded(self->launcherIconVariant.peek());
    });
}

void SettingsService::driveTheme() {
    // The theme mode is wired at start-up (bindThemeMode); the transparency follows here.
    AppTheme::instance().removeTransparency = removeTransparency.peek();
    connect(&removeTransparency, &platform::RxBase::changed, this,
            [this]() { AppTheme::instance().removeTransparency = removeTransparency.peek(); });
}

QCoro::Task<> SettingsService::loadThemeMode() {
    themeMode = load(Settings::themeMode);
    co_return;
}

QCoro::Task<> SettingsService::loadRemoveTransparency() {
    removeTransparency = load(Settings::removeTransparency);
    co_return;
}

void SettingsService::saveThemeMode(ThemeMode mode) { store(Settings::themeMode, themeMode, mode); }

void SettingsService::saveRemoveTransparency(bool value) {
    store(Settings::removeTransparency, removeTransparency, value);
}

QCoro::Task<> SettingsService::saveLauncherIconVariant(LauncherIconVariant variant) {
    // If the save throws, the coroutine ends here: the observable keeps its old value and the icon
    // step is not reached.
    store(Settings::launcherIconVariant, launcherIconVariant, variant);
    QCoro::Task<bool> applied = _applyLauncherIcon(variant);
    co_await std::move(applied);
}

void SettingsService::saveWidgetTint(WidgetTint tint) {
    widgetTint = tint;  // published first: the tint shows even if it cannot be stored
    repository_->save(Settings::widgetTint, tint);
}

void SettingsService::saveReadingFontSize(double size) {
    const double clamped = clampReadingFontSize(size);
    // Compared after clamping: at 32, a request for 40 also becomes 32 and returns without
    // publishing or storing.
    if (clamped == readingFontSize.peek()) return;
    readingFontSize = clamped;
    // The new size is already published, so a failed save is only logged and the size stays in use
    // for this run.
    try {
        repository_->save(Settings::readingFontSize, clamped);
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
    // Without a version there is nothing to ask about, so no request is made and the app may run.
    if (!version) co_return false;
    // The coroutine's own copy keeps the repository alive across the await, even if the service is
    // destroyed meanwhile; nothing after the await touches the service.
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
