/*
 * Copies a node with new children, leaving the original untouched for those who share it.
 */
#include "app/data/models/map/graph_node.model.h"

namespace app {

GraphNodePtr GraphNode::copyWith(QList<GraphNodePtr> newChildren) const {
    auto copy = std::make_shared<GraphNode>(*this);
    copy->children = std::move(newChildren);
    return copy;
}

}  // namespace app
