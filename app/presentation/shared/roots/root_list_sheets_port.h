#pragma once
// The sheets that list a group of roots over the root page (the list a root was opened from, the
// roots of one of its topics), as an interface the groups implement and the start-up registers.
// A pick closes the sheet and hands the row back: the root page opens it, walking the same list.
// Without one registered the list buttons open nothing and a list offers no learning.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/offline/topic.model.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace app {

class RootListSheetsPort {
public:
    virtual ~RootListSheetsPort() = default;
    // The rows under the title, the current root highlighted.
    virtual void showRootList(QString title, QList<RootModel> rows, std::optional<QString> currentRoot,
                              std::function<void(const RootModel& row)> open) = 0;
    // The topic's roots, loaded when the sheet opens; once loaded the root shown then is
    // highlighted, and a pick hands back the row and every root of the topic.
    virtual void showTopicRoots(RootTopicRoot topic, std::function<std::optional<QString>()> currentRoot,
                                std::function<void(const RootModel& row, const QList<RootModel>& roots)> open) = 0;
    // The learning journey over a list's roots, titled with its name (the list column's learn
    // button); none when the journey cannot be opened in this build.
    virtual std::function<void()> learnAction(QString title, QList<RootModel> roots) = 0;
};

}  // namespace app
