/*
 * Runs each repository call under a time limit inside safeCall, so a timeout takes the same way
 * out as other failures: bounded throws it and safeCall turns it into the Result.
 */
#include "app/data/services/notification_preferences.service.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/async/bounded.h"

namespace app {

NotificationPreferencesService::NotificationPreferencesService(std::shared_ptr<NotificationPreferencesRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<QList<NotificationPreference>> NotificationPreferencesService::bounded(QCoro::Task<QList<NotificationPreference>> call) {
    auto waiting = platform::boundedValue(std::move(call), kTimeLimitMs);
    // No value means the limit passed. An empty list is still a value, and is returned as a
    // successful answer.
    std::optional<QList<NotificationPreference>> answer = co_await std::move(waiting);
    if (!answer) throw ServerException(QStringLiteral("timeout"), ServerException::kServerUnreachable);
    co_return *answer;
}

QCoro::Task<Result<QList<NotificationPreference>>> NotificationPreferencesService::fetch() {
    return safeCall([this]() { return bounded(repository_->fetch()); });
}

QCoro::Task<Result<QList<NotificationPreference>>> NotificationPreferencesService::update(NotificationPreferenceChanges changes) {
    return safeCall([this, changes]() { return bounded(repository_->update(changes)); });
}

}  // namespace app
