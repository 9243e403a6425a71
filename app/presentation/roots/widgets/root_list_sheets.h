#pragma once
// The root page's list sheets, shown through the sheets the groups register
// (RootListSheetsPort): a pick opens that row and walks the same list from then on.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/offline/topic.model.h"

#include <QList>
#include <QString>

#include <functional>

namespace app {

class RootsController;

// The list context's sheet: nothing for a root opened from no list. A pick opens that row.
void showListContextSheet(RootsController* controller);

// The roots of a topic in a sheet, loaded when it opens; returns at once.
void showTopicRootsBottomSheet(RootTopicRoot topic);

// The learning journey over a list's roots, titled with its name; none without the sheets or
// when the journey cannot be opened.
std::function<void()> rootListLearnAction(QString title, QList<RootModel> roots);

}  // namespace app
