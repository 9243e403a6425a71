#pragma once
// The order and labels in which a root's page lists the topic groups the root belongs to:
// featured roots first, then the semantic, permutation and radical-variation groups; other
// groups are not listed.

#include "app/data/models/offline/root_search_result.model.h"

#include <QList>

namespace app {

QList<RootTopicRoot> orderedGroups(const QList<RootTopicRoot>& entries);

}  // namespace app
