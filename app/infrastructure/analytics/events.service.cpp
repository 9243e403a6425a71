/*
 * Gives each event an id and passes it to the repository, with logFailure wrapped around the
 * sending task. Both track methods await the wrapped task, so they complete after the attempt,
 * whether it succeeded or not.
 */
#include "app/infrastructure/analytics/events.service.h"

#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/errors/app_log.h"

#include <QUuid>

#include <exception>

namespace app {

EventsService::EventsService(EventsRepository* repository, UuidGenerator uuid)
    : repository_(repository), uuid_(std::move(uuid)) {
    // An empty std::function throws when called, so the default is put in place before any event
    // can ask for an id.
    if (!uuid_) uuid_ = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

QCoro::Task<> EventsService::track(QString eventName, QVariantMap properties) {
    // Drawn before the first attempt: a resend by the REST client carries the same id.
    const QString dedupeId = uuid_();
    QCoro::Task<> sending = logFailure(repository_->track(dedupeId, std::move(eventName), std::move(properties)));
    co_await std::move(sending);
}

QCoro::Task<> EventsService::trackOrdered(QString eventName, OrderedEventProperties properties) {
    // track is virtual, so a subclass that records events instead of sending them sees these too.
    // Going through a map sorts the properties by key.
    if (!repository_) {
        QVariantMap map;
        for (const auto& [key, value] : properties) map.insert(key, value);
        QCoro::Task<> recording = track(std::move(eventName), std::move(map));
        co_await std::move(recording);
        co_return;
    }
    const QString dedupeId = uuid_();
    QCoro::Task<> sending = logFailure(repository_->trackOrdered(dedupeId, std::move(eventName), std::move(properties)));
    co_await std::move(sending);
}

QCoro::Task<> EventsService::logFailure(QCoro::Task<> send) {
    QString error;
    try {
        // The task's exception comes out at this await, so the await has to stand inside the try.
        co_await std::move(send);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (!error.isEmpty()) AppLog::debug(QStringLiteral("EventsService.track"), error);
}

}  // namespace app
