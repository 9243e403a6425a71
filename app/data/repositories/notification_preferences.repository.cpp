/*
 * Reads and changes the notification switches through one path, GET for the list and PATCH for a
 * batch. Both answers go through the same static parse, so a caller can replace its list with the
 * result of either call.
 */
#include "app/data/repositories/notification_preferences.repository.h"

#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/response_envelope.h"

#include <QJsonArray>
#include <QJsonObject>

namespace app {

namespace {

QString preferencesPath() {
    return path({QStringLiteral("v2"), QStringLiteral("me"), QStringLiteral("notification-preferences")});
}

}  // namespace

QList<NotificationPreference> NotificationPreferencesRepository::parse(const QJsonValue& body) {
    QList<NotificationPreference> out;
    // Skipping applies to elements only: asJsonList judges the body itself first, and an object
    // that fromJson rejects still ends the parse.
    for (const QJsonValue& item : asJsonList(body))
        if (item.isObject()) out.append(NotificationPreference::fromJson(item.toObject()));
    return out;
}

QCoro::Task<QList<NotificationPreference>> NotificationPreferencesRepository::fetch() {
    HttpHelper* http = http_;
    auto request = http->get(preferencesPath());
    const QJsonValue body = co_await std::move(request);
    co_return parse(body);
}

QCoro::Task<QList<NotificationPreference>> NotificationPreferencesRepository::update(NotificationPreferenceChanges changes) {
    HttpHelper* http = http_;
    QJsonArray list;
    // Changes are sent in list order without merging, so a journey given twice appears twice. The
    // id becomes a double, JSON's number type, which is exact up to 2^53.
    for (const auto& [id, enabled] : changes)
        list.append(QJsonObject{{QStringLiteral("journeyId"), double(id)}, {QStringLiteral("enabled"), enabled}});
    const QJsonValue json = QJsonObject{{QStringLiteral("preferences"), list}};
    auto request = http->patch(preferencesPath(), json);
    const QJsonValue body = co_await std::move(request);
    co_return parse(body);
}

}  // namespace app
