#pragma once
// A kind of relation graph: its key, names and description, the styles of its node kinds, its
// first node for a root and the children of a node. Providers know nothing of positions, zoom or
// selection, and keep no node; a service failure shows its user text in a short snack bar.

#include "app/data/models/map/graph_node.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <utility>

namespace app {

class GraphDataProvider {
public:
    virtual ~GraphDataProvider() = default;

    virtual QString typeId() const = 0;
    virtual QString displayName() const = 0;
    // Each line ends with a line break, the last one included.
    virtual QString description() const = 0;
    virtual GraphNodeStyles getNodeStyles() const = 0;
    // The entry of the type, else the "_" entry, else the default style.
    GraphNodeStyle getNodeStyle(const QString& type) const;

    // The first node for a root, or nullptr when there is nothing to show.
    virtual QCoro::Task<GraphNodePtr> getRootNode(QString root) = 0;
    // The children in display order, possibly none; never fails.
    virtual QCoro::Task<QList<GraphNodePtr>> expandNode(GraphNodePtr node) = 0;

    // The uniform source in [0, 1) behind the drawn masses (tests seed it).
    void setRandom(std::function<double()> random) { random_ = std::move(random); }

    // Whether the last first node came back empty because the service failed (a root the
    // service does not know is no failure), so that the canvas can offer a retry rather than
    // say there is nothing; reading it clears it.
    bool takeRootFailure() { return std::exchange(rootFailed_, false); }

protected:
    // 1 plus a uniform real in [0, 1).
    double randomMass() const;
    static void showFailure(const Failure& failure);
    // showFailure from getRootNode: the failure is also kept for takeRootFailure.
    void showRootFailure(const Failure& failure);
    // value × 100 with one digit after the point ("12.3").
    static QString percent(double value);

private:
    std::function<double()> random_;
    bool rootFailed_ = false;
};

}  // namespace app
