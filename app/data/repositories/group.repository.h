#pragma once
// REST access to the user's root groups: the list with statistics, create, update, delete, and
// the replacement of a group's roots. Throws what the REST client throws; no call unwraps an
// envelope and only fetchGroups reads the answer.

#include "app/data/models/group.model.h"

#include <QList>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace app {

class HttpHelper;

class GroupRepository {
public:
    explicit GroupRepository(HttpHelper* http) : http_(http) {}
    virtual ~GroupRepository() = default;

    // GET "/v2/groups/with-stats": a list of group objects, else TypeError.
    virtual QCoro::Task<QList<GroupModel>> fetchGroups();
    virtual QCoro::Task<> createGroup(GroupSheetEntities body);
    virtual QCoro::Task<> updateGroup(qint64 id, GroupSheetEntities body);
    virtual QCoro::Task<> deleteGroup(qint64 id);
    // PATCH "/v2/groups/{id}/roots" with {"roots": [...]}: the whole list replaces the stored one.
    virtual QCoro::Task<> toggleRootGroup(qint64 id, QStringList roots);

private:
    HttpHelper* http_;
};

}  // namespace app
