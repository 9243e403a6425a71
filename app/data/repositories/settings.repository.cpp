/*
 * Sends the two REST calls of the settings and decodes the stored values whose types need their
 * own codec. The REST client is optional, so both calls check for it first. The codecs return
 * nullopt for an absent key, which keeps "nothing stored" apart from a stored value that maps to a
 * fallback.
 */
#include "app/data/repositories/settings.repository.h"
#include "app/infrastructure/helpers/json_values.h"

#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace app {

SettingsRepository::SettingsRepository(std::shared_ptr<StorageProvider> storage, std::shared_ptr<HttpHelper> http)
    : storage_(std::move(storage)), http_(std::move(http)) {}

QCoro::Task<> SettingsRepository::checkUpdate(QString version) {
    // Thrown inside the coroutine, so the caller meets it on awaiting the task, not at the call
    // itself.
    if (!http_) throw std::logic_error("SettingsRepository has no REST client");
    // The copy lives in the coroutine frame and keeps the client alive while the request is
    // suspended, even if the repository is destroyed meanwhile.
    auto http = http_;
    HttpOptions options;
    options.headers.insert(QStringLiteral("x-app-version"), version);
    options.headers.insert(QStringLiteral("x-app-client"), QStringLiteral("windows"));
    co_await http->get(QStringLiteral("/v2/check-update"), options);
}

QCoro::Task<std::optional<QString>> SettingsRepository::fetchOfflineRootDataVersion() {
    if (!http_) throw std::logic_error("SettingsRepository has no REST client");
    auto http = http_;
    const QJsonValue answer = co_await http->get(QStringLiteral("/v2/offline/data-versions"));
    if (!answer.isObject()) co_return std::nullopt;
    const QJsonValue v = answer.toObject().value(QStringLiteral("root_data_version"));
    QString text;
    if (v.isString()) {
        text = v.toString();
    } else if (v.isDouble()) {
        const double d = v.toDouble();
        // Integers are printed as plain digits. Others get 17 significant digits, enough to tell
        // any two doubles apart, so 1.1 reads "1.1000000000000001".
        text = json::isInteger(v) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
    } else if (v.isBool()) {
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (v.isObject() || v.isArray()) {
        text = QString::fromUtf8(v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                              : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    }
    text = text.trimmed();
    // Null and a missing key leave the text empty and end here, as does a string of only spaces.
    if (text.isEmpty()) co_return std::nullopt;
    co_return text;
}

// The numbers must match what write stores, int(v), so reordering the enumerators would change the
// meaning of saved values. A stored 7 gives system, not nullopt.
std::optional<ThemeMode> SettingCodec<ThemeMode>::read(const StorageProvider& s, const QString& key) {
    const auto v = s.getInt(key);
    if (!v) return std::nullopt;
    switch (*v) {
    case 1: return ThemeMode::light;
    case 2: return ThemeMode::dark;
    default: return ThemeMode::system;
    }
}

std::optional<LauncherIconVariant> SettingCodec<LauncherIconVariant>::read(const StorageProvider& s, const QString& key) {
    const auto text = s.getString(key);
    if (!text) return std::nullopt;
    return launcherIconVariantFromStorage(text);
}

std::optional<WidgetTint> SettingCodec<WidgetTint>::read(const StorageProvider& s, const QString& key) {
    const auto text = s.getString(key);
    if (!text) return std::nullopt;
    return WidgetTint::fromId(*text);
}

}  // namespace app
