#pragma once
// The server event sink's REST call: POST "/v2/events" with {"eventName", "dedupeId",
// "properties" (only when not empty)}, the properties in the order they are given.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

namespace app {

class HttpHelper;

// An event's properties in the order they are sent.
using OrderedEventProperties = QList<QPair<QString, QVariant>>;

class EventsRepository {
public:
    explicit EventsRepository(HttpHelper* http) : http_(http) {}
    virtual ~EventsRepository() = default;
    // Fails with the REST client's errors.
    virtual QCoro::Task<> track(QString dedupeId, QString eventName, QVariantMap properties);
    QCoro::Task<> trackOrdered(QString dedupeId, QString eventName, OrderedEventProperties properties);

private:
    HttpHelper* http_;
};

}  // namespace app
