#pragma once
// The notification switches through safe calls, each bounded to 20 seconds: a call that has not
// answered by then fails as the server being unreachable ("timeout"), and its late answer is
// dropped.

#include "app/data/repositories/notification_preferences.repository.h"
#include "app/infrastructure/errors/failures.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class NotificationPreferencesService {
public:
    static constexpr qint64 kTimeLimitMs = 20000;

    explicit NotificationPreferencesService(std::shared_ptr<NotificationPreferencesRepository> repository);
    virtual ~NotificationPreferencesService() = default;

    virtual QCoro::Task<Result<QList<NotificationPreference>>> fetch();
    virtual QCoro::Task<Result<QList<NotificationPreference>>> update(NotificationPreferenceChanges changes);

private:
    static QCoro::Task<QList<NotificationPreference>> bounded(QCoro::Task<QList<NotificationPreference>> call);
    std::shared_ptr<NotificationPreferencesRepository> repository_;
};

}  // namespace app
