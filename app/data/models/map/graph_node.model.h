#pragma once
// One node of a relation graph: its id within the graph, the record it stands for, its texts and
// kind, and whether it can be (and is) opened. Nodes are shared: the graph controller changes
// `isExpanded` and `children` in place while the same node sits in its tree, its maps and the
// drawn graph. A node equals another of the same payload kind with the same id.

#include "app/data/models/map/map_records.model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace app {

// The lemma graph carries texts; the others their service records.
using GraphPayload = std::variant<QString, CooccurrenceRoot, SimilarRoot, WordnetRelations, TaxonomyResponse>;

struct GraphNode;
using GraphNodePtr = std::shared_ptr<GraphNode>;

struct GraphNode {
    QString id;
    GraphPayload data;
    QString label;
    std::optional<QString> subtitle;
    QString type;
    bool hasChildren = false;
    bool isExpanded = false;
    QList<GraphNodePtr> children;
    std::optional<QVariantMap> metadata;

    template <typename T>
    const T* payload() const { return std::get_if<T>(&data); }
    // The metadata value, or an invalid QVariant.
    QVariant meta(const QString& key) const { return metadata ? metadata->value(key) : QVariant(); }
    // A copy with another children list, every other field kept.
    GraphNodePtr copyWith(QList<GraphNodePtr> newChildren) const;
    bool operator==(const GraphNode& other) const { return data.index() == other.data.index() && id == other.id; }
};

inline bool sameNode(const GraphNodePtr& a, const GraphNodePtr& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}
inline size_t qHash(const GraphNode& node, size_t seed = 0) { return qHash(node.id, seed); }

// The marker and legend entry of one kind of node.
struct GraphNodeStyle {
    QColor color;
    double size = 16;
    QString label;
    // The theme's tertiary colour (secondary without one), size 16, "الجذر"; made anew each time.
    static GraphNodeStyle defaultStyle();
    bool operator==(const GraphNodeStyle&) const = default;
};

// Node kind to style in legend order; "_" stands for every kind without an entry of its own.
using GraphNodeStyles = std::vector<std::pair<QString, GraphNodeStyle>>;

}  // namespace app
