#pragma once
// Opening a learning journey over a list of roots from anywhere: the trimmed root texts, empty
// ones dropped, go to "/learning-journey" as one chunk each under the given title.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/offline/topic.model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace app {

// True when the journey's route is registered in this build.
bool learningJourneyAvailable();
// With no root left, the snack bar "لا توجد جذور للتعلم" and nothing opens; completes when the
// journey is closed.
QCoro::Task<> openLearningJourneyWithRootModelsAsync(QString title, QList<RootModel> roots);

}  // namespace app
