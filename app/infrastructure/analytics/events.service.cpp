#include "app/infrastructure/analytics/events.service.h"

#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/errors/app_log.h"

#include <QUuid>

#include <exception>

namespace app {

EventsService::EventsService(EventsRepository* repository, UuidGenerator uuid)
    : repository_(repository), uuid_(std::move(uuid)) {
    if (!uuid_) uuid_ = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

QCoro::Task<> EventsService::track(QString eventName, QVariantMap properties) {
    // Drawn before the first attempt: a resend by the REST client carries the same id.
    const QString dedupeId = uuid_();
    QString error;
    try {
        auto send = repository_->track(dedupeId, eventName, std::move(properties));
        co_await std::move(send);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (!error.isEmpty()) AppLog::debug(QStringLiteral("EventsService.track"), error);
}

}  // namespace app
