/*
 * Sends the group requests and turns the one list answer into records. The writes await their
 * answer only so that an error reaches the caller, who has to fetch the list again to see the
 * change. The client is a plain pointer that is not owned here and must outlive each running call.
 */
#include "app/data/repositories/group.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/data/models/json_records.h"

#include <QJsonArray>

namespace app {

namespace {

QString groupPath(qint64 id) { return path({QStringLiteral("v2"), QStringLiteral("groups"), QString::number(id)}); }

}  // namespace

QCoro::Task<QList<GroupModel>> GroupRepository::fetchGroups() {
    // With the pointer copied into the coroutine frame, nothing after the await reads this object.
    HttpHelper* http = http_;
    auto request = http->get(path({QStringLiteral("v2"), QStringLiteral("groups"), QStringLiteral("with-stats")}));
    const QJsonValue body = co_await std::move(request);
    // The list must come bare: {"data": [...]} fails with the first message, and a single entry
    // that is not an object fails the whole list with the second.
    co_return objectsOrThrow<TypeError, GroupModel>(body, &GroupModel::fromJson, QStringLiteral("groups: expected a list, got "),
                                                    QStringLiteral("groups: expected objects, got "));
}

QCoro::Task<> GroupRepository::createGroup(GroupSheetEntities body) {
    HttpHelper* http = http_;
    HttpOptions options;
    options.body = body.toJson();
    auto request = http->post(path({QStringLiteral("v2"), QStringLiteral("groups")}), options);
    co_await std::move(request);
}

QCoro::Task<> GroupRepository::updateGroup(qint64 id, GroupSheetEntities body) {
    HttpHelper* http = http_;
    const QJsonValue json = body.toJson();
    auto request = http->patch(groupPath(id), json);
    co_await std::move(request);
}

QCoro::Task<> GroupRepository::deleteGroup(qint64 id) {
    HttpHelper* http = http_;
    auto request = http->del(groupPath(id));
    co_await std::move(request);
}

QCoro::Task<> GroupRepository::toggleRootGroup(qint64 id, QStringList roots) {
    HttpHelper* http = http_;
    // Despite the method's name nothing is toggled, so pass the full list and not just the changed
    // roots. Order and duplicates are kept, and an empty list goes out as {"roots": []}.
    const QJsonValue json = QJsonObject{{QStringLiteral("roots"), QJsonArray::fromStringList(roots)}};
    auto request = http->patch(path({QStringLiteral("v2"), QStringLiteral("groups"), QString::number(id), QStringLiteral("roots")}),
                               json);
    co_await std::move(request);
}

}  // namespace app
