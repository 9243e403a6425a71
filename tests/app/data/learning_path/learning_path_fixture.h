/*
 * Builders make the JSON of plans, stages and whole structures, and PathSession is the object a
 * test creates to use them. The session builds its repository on the inherited rest client, then
 * gives that repository and the inherited storage to a new service. The registry takes the
 * service, and paths is the plain pointer it hands back. Tests put builder output into fake
 * answers and read it again through the service.
 */
#pragma once
// The learning-path repository and service over the session wired as start-up wires it, against
// the fake service, with small builders of the answers the service sends.

#include "app/data/repositories/learning_path.repository.h"
#include "app/data/services/learning_path.service.h"
#include "tests/app/data/learning/learning_fixture.h"
#include "tests/support/async.h"

#include <QJsonArray>
#include <QJsonObject>

namespace learning_path_testing {

using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

inline QJsonObject plan(qint64 id, const QString& purpose = QStringLiteral("LEARN"), bool primary = false, int order = 0) {
    return QJsonObject{{"id", double(id)}, {"name", QStringLiteral("خطة ") + QString::number(id)}, {"purpose", purpose},
                       {"isPrimary", primary}, {"order", order}, {"type", "DEFAULT"}};
}

// The topic id is ten times the stage id, so block(40, 1, 2) carries topic 400 and a mix-up of the
// two ids would show.
inline QJsonObject block(qint64 id, int position, int effective, const QString& title = QStringLiteral("مرحلة")) {
    return QJsonObject{{"id", double(id)}, {"position", position}, {"effectiveRootsCount", effective}, {"title", title},
                       {"sourceType", "TOPIC"}, {"rootTopicId", double(id * 10)}};
}

// Without a count the "remaining" member is left out altogether, not sent as null.
inline QJsonObject structure(QJsonArray blocks, std::optional<int> remaining = std::nullopt, int total = 1642) {
    QJsonObject s{{"totalAvailableRoots", total}, {"blocks", blocks}, {"coveredRootsCount", 0}};
    if (remaining) s.insert("remaining", QJsonObject{{"effectiveRootsCount", *remaining}});
    return s;
}

struct PathSession : learning_testing::LearningSession {
    std::shared_ptr<app::LearningPathRepository> repository = std::make_shared<app::LearningPathRepository>(rest());
    app::LearningPathService* paths = nullptr;

    PathSession() {
        paths = platform::Registry::instance().put(std::make_shared<app::LearningPathService>(
            repository, std::static_pointer_cast<app::StorageProvider>(storage)));
    }
};

}  // namespace learning_path_testing
