#pragma once
// Opening a root's own page from the features the roots tab itself shows (the roots map, the
// learning log, the learning path's pane): they cannot include the roots' door, which includes
// theirs. The roots feature sets the opener at start-up (registerRootsPorts); until then nothing
// opens.

#include "app/data/models/offline/root_search_result.model.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace app {

using RootPageOpener = std::function<QCoro::Task<>(QString root, WordCategory category)>;
RootPageOpener& rootPageOpener();

// The root's page through the opener; completes as the opening does, at once without an opener.
QCoro::Task<> openRootPage(QString root, WordCategory category = WordCategory::root);

}  // namespace app
