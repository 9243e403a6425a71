#pragma once
// REST access to spaced revision: posting graded events, the revision statistics and the next
// roots to revise. Throws what the REST client throws.

#include "app/data/models/revision.model.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class HttpHelper;

class RevisionRepository {
public:
    explicit RevisionRepository(std::shared_ptr<HttpHelper> http);
    virtual ~RevisionRepository() = default;

    // {"events": [wire form of each]}; the answer must be an object.
    virtual QCoro::Task<RevisionIngestResponse> postEvents(QList<RevisionEvent> batch);
    QCoro::Task<RevisionStats> fetchStats(qint64 tzOffsetMin);
    QCoro::Task<RevisionBatch> fetchNextRoots(bool ahead, qint64 take, qint64 tzOffsetMin);

private:
    std::shared_ptr<HttpHelper> http_;
};

}  // namespace app
