#include "app/data/repositories/settings.repository.h"

#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

#include <cmath>

namespace app {

SettingsRepository::SettingsRepository(std::shared_ptr<StorageProvider> storage, std::shared_ptr<HttpHelper> http)
    : storage_(std::move(storage)), http_(std::move(http)) {}

QCoro::Task<> SettingsRepository::checkUpdate(QString version) {
    if (!http_) throw std::logic_error("SettingsRepository has no REST client");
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
        text = d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
    } else if (v.isBool()) {
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (v.isObject() || v.isArray()) {
        text = QString::fromUtf8(v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                              : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    }
    text = text.trimmed();
    if (text.isEmpty()) co_return std::nullopt;
    co_return text;
}

QCoro::Task<std::optional<int>> SettingsRepository::getThemeMode() {
    const auto v = storage_->getInt(QString::fromLatin1(kThemeModeKey));
    if (!v || *v < INT_MIN || *v > INT_MAX) co_return std::nullopt;
    co_return int(*v);
}

void SettingsRepository::saveThemeMode(int mode) { storage_->setInt(QString::fromLatin1(kThemeModeKey), mode); }

QCoro::Task<bool> SettingsRepository::getRemoveTransparency() {
    co_return storage_->getBool(QString::fromLatin1(kRemoveTransparencyKey)).value_or(false);
}

void SettingsRepository::saveRemoveTransparency(bool value) {
    storage_->setBool(QString::fromLatin1(kRemoveTransparencyKey), value);
}

std::optional<QString> SettingsRepository::getLauncherIconVariantSync() const {
    return storage_->getString(QString::fromLatin1(kLauncherIconVariantKey));
}

void SettingsRepository::saveLauncherIconVariant(const QString& storageId) {
    storage_->setString(QString::fromLatin1(kLauncherIconVariantKey), storageId);
}

std::optional<QString> SettingsRepository::getWidgetTintSync() const {
    return storage_->getString(QString::fromLatin1(kWidgetTintKey));
}

void SettingsRepository::saveWidgetTint(const QString& id) { storage_->setString(QString::fromLatin1(kWidgetTintKey), id); }

std::optional<double> SettingsRepository::getReadingFontSizeSync() const {
    const auto text = storage_->getString(QString::fromLatin1(kReadingFontSizeKey));
    if (!text) return std::nullopt;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

void SettingsRepository::saveReadingFontSize(double size) {
    storage_->setString(QString::fromLatin1(kReadingFontSizeKey), decimalText(size));
}

QString SettingsRepository::decimalText(double value) {
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace app
