#pragma once
// The server event sink's REST call: POST "/v2/events" with {"eventName", "dedupeId",
// "properties" (only when not empty)}.

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

namespace app {

class HttpHelper;

class EventsRepository {
public:
    explicit EventsRepository(HttpHelper* http) : http_(http) {}
    virtual ~EventsRepository() = default;
    // Fails with the REST client's errors.
    virtual QCoro::Task<> track(QString dedupeId, QString eventName, QVariantMap properties);

private:
    HttpHelper* http_;
};

}  // namespace app
