#pragma once
// REST access to the signed-in user's notification switches under
// "/v2/me/notification-preferences": the list and a batch of changes, each answering the full
// list. Throws what the REST client throws, ParsingException for a wrong shape.

#include "app/data/models/notification_preference.model.h"

#include <QJsonValue>
#include <QList>
#include <QPair>

#include <QCoro/QCoroTask>

namespace app {

class HttpHelper;

// Journey id and the value to store, in the order the user set them.
using NotificationPreferenceChanges = QList<QPair<qint64, bool>>;

class NotificationPreferencesRepository {
public:
    explicit NotificationPreferencesRepository(HttpHelper* http) : http_(http) {}
    virtual ~NotificationPreferencesRepository() = default;

    virtual QCoro::Task<QList<NotificationPreference>> fetch();
    // PATCH with {"preferences": [{"journeyId", "enabled"}, ...]}.
    virtual QCoro::Task<QList<NotificationPreference>> update(NotificationPreferenceChanges changes);

    // The list of an answer: its object elements, others skipped.
    static QList<NotificationPreference> parse(const QJsonValue& body);

private:
    HttpHelper* http_;
};

}  // namespace app
