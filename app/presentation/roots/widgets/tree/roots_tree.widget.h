#pragma once
// The small tree of the roots home: the learned roots on a full-width canvas of a given height,
// growing once over 1750 ms when first shown (fully grown at once under reduced motion),
// showing the stable share of leaves a tree of that many roots shows at rest.

#include "app/presentation/roots/widgets/tree/tree.model.h"
#include "platform/views/ticker.h"

#include <QWidget>

namespace app {

class RootsTreeCanvas;

class RootsTree : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kGrowMs = 1750;

    RootsTree(QList<TreeRoot> roots, int height, QWidget* parent = nullptr);

    void setRoots(QList<TreeRoot> roots);
    const QList<TreeRoot>& roots() const { return roots_; }
    RootsTreeCanvas* canvas() const { return canvas_; }
    double growth() const;
    bool isGrowing() const { return grower_.isRunning(); }

    // How many leaves a tree of that many roots shows when not zoomed.
    static int leavesFor(int count) { return treeLeavesFor(count); }
    // The share of leaves shown at rest: leavesFor(n) / n, 1 without roots.
    static double detailFor(int count) { return count == 0 ? 1.0 : double(leavesFor(count)) / count; }

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void startGrowth();

    QList<TreeRoot> roots_;
    RootsTreeCanvas* canvas_;
    platform::TweenRunner grower_{this};
    bool started_ = false;
};

}  // namespace app
