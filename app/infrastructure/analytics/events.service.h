#pragma once
// Sends each analytics event to the app's own service with a fresh de-duplication id. A failed
// send is logged under "EventsService.track" and dropped; the caller never sees it.

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>

namespace app {

class EventsRepository;

class EventsService {
public:
    using UuidGenerator = std::function<QString()>;
    // uuid defaults to random version-4 UUIDs in the 36-character hyphenated form.
    explicit EventsService(EventsRepository* repository, UuidGenerator uuid = {});
    virtual ~EventsService() = default;

    // Completes when the request has finished or failed; never fails.
    virtual QCoro::Task<> track(QString eventName, QVariantMap properties = {});

private:
    EventsRepository* repository_;
    UuidGenerator uuid_;
};

}  // namespace app
