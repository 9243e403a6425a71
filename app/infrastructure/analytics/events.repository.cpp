#include "app/infrastructure/analytics/events.repository.h"

#include "app/infrastructure/helpers/http_helper.h"

#include <QJsonObject>

namespace app {

QCoro::Task<> EventsRepository::track(QString dedupeId, QString eventName, QVariantMap properties) {
    QJsonObject body{{"eventName", eventName}, {"dedupeId", dedupeId}};
    if (!properties.isEmpty()) body.insert("properties", QJsonObject::fromVariantMap(properties));
    HttpOptions options;
    options.body = body;
    auto post = http_->post(QStringLiteral("/v2/events"), std::move(options));
    co_await std::move(post);
}

}  // namespace app
