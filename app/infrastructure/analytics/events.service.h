#pragma once
// Sends each analytics event to the app's own service with a fresh de-duplication id. A failed
// send is logged under "EventsService.track" and dropped; the caller never sees it.

#include "app/infrastructure/analytics/events.repository.h"

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>

namespace app {

class EventsService {
public:
    using UuidGenerator = std::function<QString()>;
    // uuid defaults to random version-4 UUIDs in the 36-character hyphenated form.
    explicit EventsService(EventsRepository* repository, UuidGenerator uuid = {});
    virtual ~EventsService() = default;

    // Completes when the request has finished or failed; never fails.
    virtual QCoro::Task<> track(QString eventName, QVariantMap properties = {});
    // The same, with the properties sent in the order given. A service without a repository (a
    // recorder) receives them through track.
    virtual QCoro::Task<> trackOrdered(QString eventName, OrderedEventProperties properties);

private:
    static QCoro::Task<> logFailure(QCoro::Task<> send);

    EventsRepository* repository_;
    UuidGenerator uuid_;
};

}  // namespace app
