/*
 * Grows the whole tree in one pass from a design size, the roots and the buds: the trunk, a
 * recursive crown that leaves leaf places around its outer joints, then a claimed place for each
 * text, nudged off its neighbours. For one design size the crown takes only its thickness from the
 * number of roots, so adding a root neither moves a branch nor renumbers a place. Texts claim in
 * list order, roots before buds, so the order of the input matters. The fit gives the design size
 * a build starts from. The finished model is handed out as const, and its curves and hit grid are
 * made on first need.
 */
#include "app/presentation/roots/widgets/tree/tree.model.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The trunk and the crown, as shares of the design size.
constexpr double kTrunkHeight = 0.15;
constexpr double kTrunkBaseThickness = 8, kTrunkExtraThickness = 3.5, kTrunkFullAt = 400;
constexpr double kTrunkGrowEnd = 0.3;
constexpr double kSlotRing = 0.016;
constexpr double kDomeLift = 0.21, kDomeRadiusX = 0.36, kDomeRadiusY = 0.235;
constexpr double kCrownLength = 0.155, kCrownThickness = 0.84;
// The grow step.
constexpr int kMaxDepth = 6;
// In design units, not a share: a 200-high design starts its crown at 31, which six shortenings by
// 0.75 bring to 5.5, so that branch is dropped. A 384-high one still has 10.6 there and reaches
// the full depth.
constexpr double kMinLength = 6;
constexpr double kBow = 9;
constexpr double kGrowStep = 0.05;
constexpr int kSlotsPerTip = 6;
constexpr double kTwoChildrenAbove = 0.15;
constexpr double kChildThickness = 0.68;
// Leaves.
constexpr double kSpacingUnits = 7;
constexpr double kBaseRadius = 4, kRadiusShrink = 1.1, kRadiusShrinkCount = 500, kRadiusSpread = 2.2;
constexpr double kDelayStart = 0.46, kDelaySpan = 0.38;
constexpr double kSettleTurn = 2.399963;
constexpr int kSettleRounds = 3;

struct Dome {
    QPointF centre;
    double rx = 0, ry = 0;
    // The share of a branch to keep for an end at p: 1 inside the ellipse, outside it 1 over the
    // normalised distance. Twice the radius gives 0.5, five times is held at 0.3.
    double inside(QPointF p) const {
        const double nx = (p.x() - centre.x()) / rx, ny = (p.y() - centre.y()) / ry;
        const double d = std::sqrt(nx * nx + ny * ny);
        if (d <= 1) return 1;
        const double k = 1 / d;
        // A zero radius can give 0 / 0; clamp would let the NaN through into every point grown
        // from here.
        if (std::isnan(k)) return 0.3;
        return std::clamp(k, 0.3, 1.0);
    }
};

struct Grower {
    TreeLcg& lcg;
    Dome dome;
    double ringRadius;
    QList<TreeBranch>& branches;
    QList<TreeSlot>& places;

    // Adds one branch, then its subtree depth first. Each draw shifts all later ones, so adding,
    // dropping or reordering a draw reshapes the rest of the tree, even one whose value is not
    // used.
    void grow(QPointF start, double length, double angle, double thickness, int depth) {
        if (depth > kMaxDepth || length < kMinLength) return;
        QPointF end = start + QPointF(std::cos(angle), std::sin(angle)) * length;
        const double k = dome.inside(end);
        // Shortens the branch towards its start; it does not project the end onto the dome's edge.
        // The children still take their length from the unshortened value.
        if (k < 1) end = start + (end - start) * k;
        const double g = lcg.next();
        const QPointF control((start.x() + end.x()) / 2 + (g - 0.5) * kBow, (start.y() + end.y()) / 2);
        TreeBranch b;
        b.start = start;
        b.control = control;
        b.end = end;
        b.thickness = thickness;
        b.depth = depth + 1;
        // Each level starts 0.05 of the growth after its parent and takes 0.3 to finish: the
        // deepest, stored as depth 7, runs from 0.35 to 0.65.
        b.growStart = (depth + 1) * kGrowStep;
        b.growEnd = kTrunkGrowEnd + (depth + 1) * kGrowStep;
        branches.append(b);
        // Inner joints offer no places. Here six lie 60 degrees apart, the ring turned by r0, each
        // 0.55 to 1 ring radius from the joint: about 5.3 to 9.6 units on a 600-wide design.
        if (depth >= 3) {
            const double r0 = lcg.next();
            for (int i = 0; i < kSlotsPerTip; ++i) {
                const double gi = lcg.next();
                const double a = i * M_PI / 3 + r0 * 2 * M_PI;
                places.append({end + QPointF(std::cos(a), std::sin(a)) * ((gi * 0.45 + 0.55) * ringRadius), end});
            }
        }
        // The short circuit matters: the three-way forks consume no draw for their count.
        const int children = depth < 3 ? 3 : (lcg.next() > kTwoChildrenAbove ? 2 : 1);
        for (int i = 0; i < children; ++i) {
            const double h = lcg.next();
            double spread;
            if (children == 1) {
                const double h2 = lcg.next();
                spread = (h2 - 0.5) * 0.8;
            } else {
                // Fans about the parent's direction: of three children the middle one goes
                // straight on and the outer ones turn 0.32 to 0.56 radians; two turn 0.16 to 0.28
                // either way.
                spread = (i - (children - 1) / 2.0) * (h * 0.24 + 0.32);
            }
            const double m = lcg.next();
            grow(end, (m * 0.1 + 0.75) * length, angle + spread, thickness * kChildThickness, depth + 1);
        }
    }
};

// Settled leaf points in cells of the spacing's size, so each step looks at nine cells only.
class Settler {
public:
    explicit Settler(double spacing) : s_(spacing) {}

    // Moves p to the spacing's distance from its nearest settled neighbour, at most three times,
    // and records where it ends. The last move is not checked again, so in a crowd the spacing is
    // approximate. The result depends on the points settled before, hence on the order of the
    // calls.
    QPointF settle(QPointF p, quint32 hash) {
        const double phi = double(hash % 628) / 100;
        for (int round = 0; round < kSettleRounds; ++round) {
            const qint64 ci = cell(p.x()), cj = cell(p.y());
            std::optional<QPointF> nearest;
            double best = 0;
            for (qint64 di = -1; di <= 1; ++di)
                for (qint64 dj = -1; dj <= 1; ++dj) {
                    auto it = cells_.constFind(treeCellKey(ci + di, cj + dj));
                    if (it == cells_.constEnd()) continue;
                    for (const QPointF& q : *it) {
                        const double d = std::hypot(p.x() - q.x(), p.y() - q.y());
                        if (!nearest || d < best) {
                            nearest = q;
                            best = d;
                        }
                    }
                }
            if (!nearest || best >= s_) break;
            // Points that nearly coincide have no usable direction between them, so the hash picks
            // an angle from 0 to 6.27 radians.
            QPointF dir = best >= 0.01 ? (p - *nearest) / best : QPointF(std::cos(phi), std::sin(phi));
            // Later rounds turn the push by about 137.5 degrees per round, so that a point caught
            // between two neighbours is not just pushed back and forth.
            if (round > 0) {
                const double t = round * kSettleTurn;
                dir = QPointF(dir.x() * std::cos(t) - dir.y() * std::sin(t), dir.x() * std::sin(t) + dir.y() * std::cos(t));
            }
            p = *nearest + dir * s_;
        }
        cells_[treeCellKey(cell(p.x()), cell(p.y()))].append(p);
        return p;
    }

private:
    qint64 cell(double v) const { return qint64(std::floor(v / s_)); }
    double s_;
    QHash<qint64, QList<QPointF>> cells_;
};

}  // namespace

size_t qHash(const TreeRoot& r, size_t seed) noexcept { return qHashMulti(seed, r.root, r.level); }

int treeLeafLevel(int learningLevel) {
    if (learningLevel >= 3) return 2;
    if (learningLevel == 2) return 1;
    return 0;
}

// The height is rounded to steps of 32, so small resizes keep the same design and need no new
// model. A 900 by 600 view asks for 400, which is 12.5 steps and becomes 416; the height then
// limits the scale to 1.44. Views up to 600 wide, empty or not finite, are their own design at
// scale 1.
TreeFit TreeFit::of(QSizeF view) {
    const double w = view.width(), h = view.height();
    TreeFit fit;
    if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 && w > kDesignWidth) {
        const double height =
            std::clamp(std::round(h * kDesignWidth / w / kHeightStep) * kHeightStep, kMinDesignHeight, kMaxDesignHeight);
        fit.design = QSizeF(kDesignWidth, height);
        fit.scale = std::min(w / kDesignWidth, h / height);
        // Centred across, but with the spare height all on top, so the ground stays at the view's
        // bottom edge.
        fit.offset = QPointF((w - kDesignWidth * fit.scale) / 2, h - height * fit.scale);
    } else {
        fit.design = view;
        fit.scale = 1;
        fit.offset = QPointF(0, 0);
    }
    return fit;
}

// Must follow the radius formula in build. The 1.1 is half of kRadiusSpread, the mean of the
// spread; per unit the result falls from 5.1 with no roots towards 4.
double TreeFit::meanLeafRadiusIn(int count, double width) {
    const double unit = width / kUnitWidth;
    return (kBaseRadius - kRadiusShrink * (1 - std::exp(-count / kRadiusShrinkCount))) * unit + 1.1 * unit;
}

double TreeFit::leafScreenDiameter(int count, double zoom) const {
    // Leaves grow more slowly than the zoom: at zoom 10 they are about 2.5 times as large.
    const double f = zoom == 1 ? 1 : std::pow(zoom, 0.4);
    return 2 * meanLeafRadius(count) * scale * f;
}

QString TreeFit::toString() const {
    auto num = [](double v) {
        QString s = QString::number(v, 'g', 15);
        if (!s.contains('.') && !s.contains('e') && !s.contains("inf") && !s.contains("nan")) s += ".0";
        return s;
    };
    return QStringLiteral("TreeFit(design: Size(%1, %2), scale: %3, Offset(%4, %5))")
        .arg(num(design.width()), num(design.height()), num(scale), num(offset.x()), num(offset.y()));
}

quint32 treeRootHash(const QString& text) {
    quint32 hash = 2166136261u;
    for (QChar c : text) hash = ((hash ^ quint32(c.unicode())) * 16777619u) & 0x7FFFFFFFu;
    return hash;
}

// Different cells may share a key. That only adds candidates to a lookup, and settle measures the
// distance to each.
qint64 treeCellKey(qint64 i, qint64 j) { return (i * 73856093LL) ^ (j * 19349663LL); }

// Set the three points before the first call: the kept path does not follow later changes, and
// copies of the branch share it.
const QPainterPath& TreeBranch::fullPath() const {
    if (!path_) {
        auto path = std::make_shared<QPainterPath>(start);
        path->quadTo(control, end);
        path_ = std::move(path);
    }
    return *path_;
}

// A quadratic curve stays within the triangle of its points, so their box is enough. The margin
// also gives the vertical trunk a box with some width.
QRectF TreeBranch::bounds() const {
    const double left = std::min({start.x(), control.x(), end.x()});
    const double right = std::max({start.x(), control.x(), end.x()});
    const double top = std::min({start.y(), control.y(), end.y()});
    const double bottom = std::max({start.y(), control.y(), end.y()});
    return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-thickness, -thickness, thickness, thickness);
}

TreeLeafGrid::TreeLeafGrid(const QList<TreeLeaf>& leaves) {
    if (!leaves.isEmpty()) {
        minX_ = leaves.first().position.x();
        minY_ = leaves.first().position.y();
        for (const TreeLeaf& l : leaves) {
            minX_ = std::min(minX_, l.position.x());
            minY_ = std::min(minY_, l.position.y());
            maxRadius_ = std::max(maxRadius_, l.radius);
        }
    }
    for (int i = 0; i < leaves.size(); ++i) cells_[key(leaves[i].position)].append(i);
}

std::pair<int, int> TreeLeafGrid::key(QPointF p) const {
    return {int(std::floor((p.x() - minX_) / kCell)), int(std::floor((p.y() - minY_) / kCell))};
}

// The reach grows by the largest leaf radius, so a leaf centred outside it but extending into it
// is still found. Whole cells are visited, so the visitor must test the distance itself.
void TreeLeafGrid::near(QPointF p, double reach, const std::function<bool(int)>& visit) const {
    if (cells_.isEmpty()) return;
    const double r = reach + maxRadius_;
    const auto low = key(p - QPointF(r, r));
    const auto high = key(p + QPointF(r, r));
    for (int c = low.first; c <= high.first; ++c)
        for (int row = low.second; row <= high.second; ++row) {
            auto it = cells_.constFind({c, row});
            if (it == cells_.constEnd()) continue;
            for (int i : *it)
                if (!visit(i)) return;
        }
}

const QPainterPath& kUnitBlade() {
    static const QPainterPath blade = [] {
        QPainterPath p(QPointF(0, 0));
        p.quadTo(QPointF(0.44, -0.26), QPointF(0.32, -0.62));
        p.quadTo(QPointF(0.2, -0.9), QPointF(0, -1));
        p.quadTo(QPointF(-0.2, -0.9), QPointF(-0.32, -0.62));
        p.quadTo(QPointF(-0.44, -0.26), QPointF(0, 0));
        return p;
    }();
    return blade;
}

std::shared_ptr<const TreeModel> TreeModel::build(QSizeF design, const QList<TreeRoot>& roots, const QStringList& buds) {
    auto model = std::make_shared<TreeModel>();
    const double W = design.width(), H = design.height();
    const int n = int(roots.size());
    TreeLcg lcg;
    QList<TreeSlot> places;

    const QPointF base(W / 2, H - kGroundInset);
    const double topY = (H - kGroundInset) - kTrunkHeight * H;
    // 8 units with no roots, 8.875 with 100, and 11.5 from 400 on. Buds do not count.
    const double T = std::min(n, int(kTrunkFullAt)) / kTrunkFullAt * kTrunkExtraThickness + kTrunkBaseThickness;
    TreeBranch trunk;
    trunk.start = base;
    trunk.control = QPointF(W / 2, ((H - kGroundInset) + topY) / 2);
    trunk.end = QPointF(W / 2, topY);
    trunk.thickness = T;
    trunk.depth = 0;
    trunk.growStart = 0;
    trunk.growEnd = kTrunkGrowEnd;
    model->branches.append(trunk);

    const QPointF crownBase(W / 2, topY);
    Grower grower{lcg, Dome{QPointF(W / 2, topY - kDomeLift * H), kDomeRadiusX * W, kDomeRadiusY * H}, kSlotRing * W,
                  model->branches, places};
    grower.grow(crownBase, kCrownLength * H, -M_PI / 2, kCrownThickness * T, 0);

    auto dist2 = [&](const TreeSlot& s) {
        const QPointF d = s.position - crownBase;
        return d.x() * d.x() + d.y() * d.y();
    };
    // Nearest to the crown's base first, so a place's index doubles as its turn to grow. Stable,
    // so that equal distances keep the order they were grown in.
    std::stable_sort(places.begin(), places.end(), [&](const TreeSlot& a, const TreeSlot& b) { return dist2(a) < dist2(b); });
    model->slotCount = int(places.size());

    // Claiming divides by the number of places. A design under about 38.7 high has none, since its
    // first crown branch is already too short.
    if ((n > 0 || !buds.isEmpty()) && !places.isEmpty()) {
        const int k = int(places.size());
        QList<bool> taken(k, false);
        const double u = W / TreeFit::kUnitWidth;
        Settler settler(kSpacingUnits * u);
        const double r = (kBaseRadius - kRadiusShrink * (1 - std::exp(-n / kRadiusShrinkCount))) * u;
        // Starts at the hash's place and takes the next free one, wrapping at the end: of 10
        // places, hash 27 tries 7, 8, 9, then 0. None is returned only when all are taken.
        auto claim = [&](quint32 hash) -> std::optional<int> {
            int i = int(hash % quint32(k));
            for (int step = 0; step < k; ++step, i = (i + 1) % k) {
                if (!taken[i]) {
                    taken[i] = true;
                    return i;
                }
            }
            return std::nullopt;
        };
        auto place = [&](const QString& text, int level, bool bud) -> bool {
            const quint32 hash = treeRootHash(text);
            const std::optional<int> index = claim(hash);
            if (!index) return false;
            const TreeSlot& slot = places[*index];
            TreeLeaf leaf;
            leaf.position = settler.settle(slot.position, hash);
            leaf.anchor = slot.anchor;
            leaf.radius = double(hash % 97) / 97 * kRadiusSpread * u + r;
            leaf.level = bud ? 0 : treeLeafLevel(level);
            // From 0.46 for the innermost place to just under 0.84 for the outermost.
            leaf.growthDelay = double(*index) / k * kDelaySpan + kDelayStart;
            leaf.root = text;
            // The share of detail from which the leaf shows, fixed by its text; a bud's 0 puts it
            // there from the start.
            leaf.reveal = bud ? 0 : double(hash % 10007) / 10007;
            leaf.hash = hash;
            leaf.bud = bud;
            model->leaves.append(leaf);
            return true;
        };
        bool full = false;
        for (const TreeRoot& root : roots)
            if (!place(root.root, root.level, false)) {
                full = true;
                break;
            }
        // A root that found no place means the crown is full, so the remaining roots and all buds
        // go without a leaf.
        if (!full)
            for (const QString& bud : buds)
                if (!place(bud, 0, true)) break;
    }
    model->groundY = H - kGroundInset;
    model->meanLeafRadius = TreeFit::meanLeafRadiusIn(n, W);
    return model;
}

// The grid stores indices into leaves, so the list must not change after the first call.
void TreeModel::leavesNear(QPointF p, double reach, const std::function<bool(const TreeLeaf&)>& visit) const {
    if (!grid_) grid_ = std::make_unique<TreeLeafGrid>(leaves);
    grid_->near(p, reach, [&](int i) { return visit(leaves[i]); });
}

// Above 100 the number flattens out towards 300: 550 roots show 226 leaves.
int treeLeavesFor(int count) {
    if (count <= 100) return count;
    return int(std::round(100 + 200 * (1 - std::exp((100.0 - count) / 450.0))));
}

}  // namespace app
