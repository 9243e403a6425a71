#pragma once
// What the details of a selected node say: its name, colour and kind, the graph type, its
// parent, its subtitle and counts, the root it belongs to, and whether it can be opened.

#include "app/data/models/map/graph_node.model.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <optional>

namespace app {

class GenericGraphController;

// Every node name on the map goes through it: U+06E2 removed, U+06E6 written as U+064A.
QString mapNodeLabel(const QString& text);
// The font a label is drawn in: the given UI font, unless the label holds a mark that face lacks
// (the small low meem of some word forms); then the whole label takes the Quran text face at the
// same size and weight, since changing faces inside one word would break its joining.
QFont mapLabelFont(const QFont& base, const QString& label);

struct MapNodeFacts {
    struct Stat {
        QString label;
        qint64 value = 0;
        bool operator==(const Stat&) const = default;
    };

    QString title;
    QColor color;
    QString relationType;
    QString typeLabel;
    std::optional<QString> parentLabel;
    std::optional<QString> subtitle;
    QList<Stat> stats;
    std::optional<QString> root;
    bool isOwnRoot = false;
    bool canToggle = false;
    bool isExpanded = false;

    static MapNodeFacts of(const GenericGraphController& controller, const GraphNodePtr& node);
    // The root a node stands for itself: a co-occurring or similar root, or a node of kind "root"
    // or "roots" by its label; trimmed, none when empty.
    static std::optional<QString> ownRoot(const GraphNode& node);
    static QList<Stat> statsOf(const GraphNode& node);
};

}  // namespace app
