#pragma once
// The roots tree's layout: the learned roots it is built from, how a view shows the fixed design
// space, and the generated model (branches, leaf slots, leaves) with its hit-test grid. The
// layout is deterministic: the tree's own seeded generator and a hash of each root's text decide
// everything, so the same roots grow the same tree on every start, and a root keeps its place
// when others are added after it.

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace app {

// One learned root on the tree. The level is the learning level the caller decided to draw
// (0 to 4); the model folds it into three leaf colour levels.
struct TreeRoot {
    QString root;
    int level = 0;
    bool operator==(const TreeRoot&) const = default;
};
size_t qHash(const TreeRoot& r, size_t seed = 0) noexcept;

// The leaf colour level of a learning level: 3 or more gives 2, exactly 2 gives 1, lower 0.
int treeLeafLevel(int learningLevel);

// How a view of a given size shows the design space: view point = design point × scale + offset.
struct TreeFit {
    static constexpr double kDesignWidth = 600;
    static constexpr double kHeightStep = 32;
    static constexpr double kMinDesignHeight = 200, kMaxDesignHeight = 720;
    static constexpr double kUnitWidth = 382;

    QSizeF design;
    double scale = 1;
    QPointF offset;

    bool operator==(const TreeFit& o) const {
        return design == o.design && scale == o.scale && offset == o.offset;
    }
    static TreeFit of(QSizeF view);
    QPointF toDesign(QPointF viewPoint) const { return (viewPoint - offset) / scale; }
    QRectF toDesignRect(const QRectF& viewRect) const {
        return QRectF(toDesign(viewRect.topLeft()), toDesign(viewRect.bottomRight()));
    }
    // The base leaf radius plus the mean of the per-leaf spread, in design units.
    static double meanLeafRadiusIn(int count, double width);
    double meanLeafRadius(int count) const { return meanLeafRadiusIn(count, design.width()); }
    // The on-screen diameter of an average leaf at a zoom, matching the painter's leaf sizing.
    double leafScreenDiameter(int count, double zoom) const;
    // "TreeFit(design: Size(600.0, 384.0), scale: 1.5, Offset(0.0, 12.0))".
    QString toString() const;
};

// The tree's generator: the Park–Miller minimal standard, on one integer.
struct TreeLcg {
    static constexpr qint64 kSeed = 20260727;
    static constexpr qint64 kModulus = 2147483647;
    static constexpr qint64 kMultiplier = 16807;
    qint64 state = kSeed;
    double next() {
        state = (state * kMultiplier) % kModulus;
        if (state < 0) state += kModulus;
        return double(state) / 2147483647.0;
    }
};

// 31-bit FNV-1a over the UTF-16 code units; the empty text keeps the unmasked start value.
quint32 treeRootHash(const QString& text);
// The settle cells' key.
qint64 treeCellKey(qint64 i, qint64 j);

struct TreeBranch {
    QPointF start, control, end;
    double thickness = 0;
    int depth = 0;
    double growStart = 0, growEnd = 0;

    bool operator==(const TreeBranch& o) const {
        return start == o.start && control == o.control && end == o.end && thickness == o.thickness &&
               depth == o.depth && growStart == o.growStart && growEnd == o.growEnd;
    }
    // Built on first use and kept.
    const QPainterPath& fullPath() const;
    // The curve's hull grown by the thickness on every side.
    QRectF bounds() const;

private:
    mutable std::shared_ptr<QPainterPath> path_;
};

struct TreeSlot {
    QPointF position, anchor;
    bool operator==(const TreeSlot&) const = default;
};

struct TreeLeaf {
    QPointF position, anchor;
    double radius = 0;
    int level = 0;
    double growthDelay = 0;
    QString root;
    double reveal = 0;
    quint32 hash = 0;
    bool bud = false;
    bool operator==(const TreeLeaf&) const = default;
};

// A uniform grid of 40-unit cells over the leaves, for hover and taps.
class TreeLeafGrid {
public:
    static constexpr double kCell = 40;
    explicit TreeLeafGrid(const QList<TreeLeaf>& leaves);
    double minX() const { return minX_; }
    double minY() const { return minY_; }
    double maxRadius() const { return maxRadius_; }
    std::pair<int, int> key(QPointF p) const;
    // Visits the leaves (indices) of every cell touched by the square around p, column by
    // column, each cell's leaves in leaf order; the visitor returns false to stop.
    void near(QPointF p, double reach, const std::function<bool(int)>& visit) const;

private:
    double minX_ = 0, minY_ = 0, maxRadius_ = 0;
    QHash<std::pair<int, int>, QList<int>> cells_;
};

// The unit leaf blade: base at the origin, tip at (0, −1).
const QPainterPath& kUnitBlade();

class TreeModel {
public:
    static constexpr double kGroundInset = 4;
    QList<TreeBranch> branches;
    QList<TreeLeaf> leaves;
    double groundY = 0;
    double meanLeafRadius = 0;
    int slotCount = 0;  // how many leaf places the crown offers

    static std::shared_ptr<const TreeModel> build(QSizeF design, const QList<TreeRoot>& roots, const QStringList& buds);
    // The leaves of the grid cells near p, in grid order (built on first use).
    void leavesNear(QPointF p, double reach, const std::function<bool(const TreeLeaf&)>& visit) const;

private:
    mutable std::unique_ptr<TreeLeafGrid> grid_;
};

// How many leaves a tree of that many roots shows at rest.
int treeLeavesFor(int count);

}  // namespace app
