#pragma once
// Opens the filters sheet over a working copy of a root's filters: registers the editor's
// controller while the sheet is shown and completes once it has closed, however it was closed.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/presentation/shared/filters/filters.controller.h"

#include <QCoro/QCoroTask>

namespace app {

QCoro::Task<> showFiltersSheet(RootSearchResult result, FilterWorkingCopy working);

}  // namespace app
