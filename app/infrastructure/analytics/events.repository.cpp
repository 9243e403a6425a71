/*
 * Writes an event as JSON text and posts it through the REST client. track only turns its map into
 * a list and hands over to trackOrdered, which builds the body.
 */
#include "app/infrastructure/analytics/events.repository.h"

#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/utils/ordered_json.h"

namespace app {

QCoro::Task<> EventsRepository::track(QString dedupeId, QString eventName, QVariantMap properties) {
    OrderedEventProperties ordered;
    // QVariantMap iterates by key, so events coming this way are sent with their properties in key
    // order, not insertion order.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) ordered.append({it.key(), it.value()});
    QCoro::Task<> sending = trackOrdered(std::move(dedupeId), std::move(eventName), std::move(ordered));
    co_await std::move(sending);
}

QCoro::Task<> EventsRepository::trackOrdered(QString dedupeId, QString eventName, OrderedEventProperties properties) {
    // QJsonObject sorts its keys; the body is written by hand so that the properties keep theirs.
    QString body = writeOrderedJsonObject({{QStringLiteral("eventName"), eventName}, {QStringLiteral("dedupeId"), dedupeId}});
    if (!properties.isEmpty()) {
        OrderedJsonMembers members;
        for (const auto& [key, value] : properties) members.append({key, QJsonValue::fromVariant(value)});
        // Takes off the closing brace so that a third member can follow:
        // {"eventName":"a","dedupeId":"b"} loses its last character, then gains
        // ,"properties":{...} and a new brace.
        body.chop(1);
        body += QStringLiteral(",\"properties\":") + writeOrderedJsonObject(members) + QLatin1Char('}');
    }
    HttpOptions options;
    options.rawBody = body.toUtf8();
    auto post = http_->post(QStringLiteral("/v2/events"), std::move(options));
    co_await std::move(post);
}

}  // namespace app
