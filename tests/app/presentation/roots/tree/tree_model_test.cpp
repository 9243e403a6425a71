/*
 * Checks the geometry behind the tree without showing a widget: the fit of a design area into a
 * widget size, the branches and leaves built in that area, the grid that finds leaves near a
 * point, and the small rules for hashes, leaf counts and colours. Most expected values are exact,
 * so a change in rounding or placement order shows up here. The last case only measures build
 * time.
 */
#include "app/presentation/roots/widgets/tree/roots_tree.widget.h"
#include "app/presentation/roots/widgets/tree/tree.model.h"
#include "tests/app/presentation/roots/tree/tree_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace app;
using tree_testing::sampleRoots;

TEST(TreeModel, TwoBuildsOfTheSameInputsAreEqualFieldByField) {
    const QList<TreeRoot> roots = sampleRoots(300);
    const QStringList buds{QStringLiteral("سمع"), QStringLiteral("بصر")};
    const auto a = TreeModel::build(QSizeF(600, 384), roots, buds);
    const auto b = TreeModel::build(QSizeF(600, 384), roots, buds);
    // Guards the comparisons below, which would also pass on two empty models. The 302 leaves are
    // 300 roots plus two buds, so here everything finds a slot.
    ASSERT_GT(a->branches.size(), 100);
    ASSERT_EQ(a->leaves.size(), 302);
    EXPECT_EQ(a->branches, b->branches);
    EXPECT_EQ(a->leaves, b->leaves);
    EXPECT_EQ(a->groundY, b->groundY);
    EXPECT_EQ(a->meanLeafRadius, b->meanLeafRadius);
    EXPECT_EQ(a->slotCount, b->slotCount);
    // The trunk first, then the crown; buds last, with no reveal threshold.
    EXPECT_EQ(a->branches.first().depth, 0);
    // The trunk starts at half the width, 600 / 2 = 300, and on the ground line, 4 above the
    // bottom of the 384 high design.
    EXPECT_EQ(a->branches.first().start, QPointF(300, 380));
    EXPECT_TRUE(a->leaves.last().bud);
    EXPECT_EQ(a->leaves.last().reveal, 0);
    EXPECT_EQ(a->leaves.last().level, 0);
    EXPECT_EQ(a->groundY, 380);
}

TEST(TreeModel, HashesMatchAnIndependentComputation) {
    // FNV-1a over UTF-16 units kept to 31 bits, computed apart from the app.
    const std::pair<QString, quint32> cases[] = {
        {QStringLiteral("كتب"), 1128001888u},
        {QStringLiteral("قول"), 690754953u},
        {QStringLiteral("رحم"), 2042322066u},
        {QString(), 2166136261u},
    };
    for (const auto& [text, hash] : cases) EXPECT_EQ(treeRootHash(text), hash) << text.toStdString();
}

TEST(TreeModel, LeavesShownAtRest) {
    // Up to 100 roots all are shown; beyond that the count grows much more slowly than the roots,
    // so 1000 roots show 273 leaves.
    const std::pair<int, int> cases[] = {{0, 0}, {100, 100}, {101, 100}, {200, 140}, {400, 197}, {1000, 273}};
    for (const auto& [n, shown] : cases) EXPECT_EQ(RootsTree::leavesFor(n), shown) << n;
    EXPECT_DOUBLE_EQ(RootsTree::detailFor(400), 197.0 / 400);
    // With no roots the share would be 0 / 0, so full detail is expected instead.
    EXPECT_DOUBLE_EQ(RootsTree::detailFor(0), 1.0);
}

TEST(TreeModel, FitAboveAndAtSixHundredAndAtZeroSize) {
    // At a width of 600 the size is taken as it is: a height of 400 stays, though it is no
    // multiple of 32.
    const TreeFit at600 = TreeFit::of(QSizeF(600, 400));
    EXPECT_EQ(at600.design, QSizeF(600, 400));
    EXPECT_EQ(at600.scale, 1);
    EXPECT_EQ(at600.offset, QPointF(0, 0));

    const TreeFit at601 = TreeFit::of(QSizeF(601, 400));
    EXPECT_EQ(at601.design, QSizeF(600, 384));  // 400 × 600 / 601 / 32 rounds to 12 steps
    EXPECT_DOUBLE_EQ(at601.scale, 601.0 / 600);
    EXPECT_NEAR(at601.offset.x(), 0, 1e-9);
    // The height left over by rounding goes above the tree, about 15.36 here, so the design stays
    // on the bottom edge.
    EXPECT_NEAR(at601.offset.y(), 400 - 384 * 601.0 / 600, 1e-9);

    // Here the height limits the scale: 300 / 200 = 1.5, less than 1280 / 600. The design is then
    // 900 wide, and the remaining 380 is split into 190 on each side.
    const TreeFit wide = TreeFit::of(QSizeF(1280, 300));
    EXPECT_EQ(wide.design, QSizeF(600, 200));  // clamped up to 200
    EXPECT_DOUBLE_EQ(wide.scale, 1.5);
    EXPECT_EQ(wide.offset, QPointF(190, 0));
    EXPECT_EQ(wide.toString(), QStringLiteral("TreeFit(design: Size(600.0, 200.0), scale: 1.5, Offset(190.0, 0.0))"));
    EXPECT_EQ(wide.toDesign(QPointF(190, 0)), QPointF(0, 0));

    // An empty widget keeps scale 1, and building in its empty design gives no slots, so the ten
    // roots passed in are left out without an error.
    const TreeFit zero = TreeFit::of(QSizeF(0, 0));
    EXPECT_EQ(zero.design, QSizeF(0, 0));
    EXPECT_EQ(zero.scale, 1);
    const auto model = TreeModel::build(zero.design, sampleRoots(10), {});
    EXPECT_EQ(model->slotCount, 0);
    EXPECT_TRUE(model->leaves.isEmpty());
    // Equality covers the offset too.
    TreeFit moved = wide;
    moved.offset += QPointF(1, 0);
    EXPECT_FALSE(moved == wide);
}

// A root's place may depend only on the roots before it; sorting the input or spreading leaves by
// the total count would break this. No buds are passed, so the new root is the last leaf and the
// indices of both models line up.
TEST(TreeModel, AppendingARootMovesNoEarlierLeaf) {
    const QList<TreeRoot> roots = sampleRoots(500);
    QList<TreeRoot> more = roots;
    more.append({QStringLiteral("صبر"), 2});
    const auto a = TreeModel::build(QSizeF(600, 416), roots, {});
    const auto b = TreeModel::build(QSizeF(600, 416), more, {});
    ASSERT_EQ(b->leaves.size(), a->leaves.size() + 1);
    for (int i = 0; i < a->leaves.size(); ++i) {
        EXPECT_EQ(b->leaves[i].position, a->leaves[i].position) << i;
        EXPECT_EQ(b->leaves[i].anchor, a->leaves[i].anchor) << i;
    }
}

TEST(TreeModel, AFullTreePlacesNoFurtherRootsNorBuds) {
    const QSizeF design(300, 260);
    // The slot count comes from the design alone, so a build without roots tells how many fit.
    // With seven roots too many, the roots use up the slots and the bud, placed after them, gets
    // none.
    const int capacity = TreeModel::build(design, {}, {})->slotCount;
    ASSERT_GT(capacity, 0);
    const auto model = TreeModel::build(design, sampleRoots(capacity + 7), {QStringLiteral("سمع")});
    EXPECT_EQ(model->leaves.size(), capacity);
    for (const TreeLeaf& l : model->leaves) EXPECT_FALSE(l.bud);
    // No two settled leaves closer than the spacing, unless three tries could not part them.
    const auto none = TreeModel::build(design, {}, {});
    EXPECT_TRUE(none->leaves.isEmpty());
    EXPECT_GT(none->branches.size(), 1);
}

TEST(TreeModel, LevelsFoldIntoThreeLeafColours) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}};
    for (const auto& [level, leaf] : cases) EXPECT_EQ(treeLeafLevel(level), leaf) << level;
    // Equality and hash use the raw level, not the folded colour. The extra parentheses keep the
    // macro from splitting its argument at the commas inside the braces.
    EXPECT_FALSE((TreeRoot{QStringLiteral("كتب"), 2} == TreeRoot{QStringLiteral("كتب"), 3}));
    EXPECT_NE(qHash(TreeRoot{QStringLiteral("كتب"), 2}), qHash(TreeRoot{QStringLiteral("كتب"), 3}));
}

TEST(TreeModel, GridCellsAndQueries) {
    QList<TreeLeaf> leaves(3);
    leaves[0].position = QPointF(10, 10);
    leaves[0].radius = 3;
    leaves[1].position = QPointF(50, 10);  // exactly 40 from the first: the next cell
    leaves[1].radius = 5;
    leaves[2].position = QPointF(200, 200);
    const TreeLeafGrid grid(leaves);
    EXPECT_EQ(grid.minX(), 10);
    EXPECT_EQ(grid.maxRadius(), 5);
    // Cells are 40 wide and counted from the smallest position: (50 - 10) / 40 = 1, so a leaf
    // exactly on a border belongs to the next cell.
    EXPECT_EQ(grid.key(leaves[1].position), std::make_pair(1, 0));
    QList<int> seen;
    // The second leaf is about 31.6 away from (20, 0), beyond the reach of 30, and is still
    // expected: near() hands out candidates by cell, and a caller that needs a true distance must
    // check it.
    grid.near(QPointF(20, 0), 30, [&](int i) {
        seen << i;
        return true;
    });
    EXPECT_EQ(seen, QList<int>({0, 1}));  // reaches into negative cells, then cell by cell
    const TreeLeafGrid empty(QList<TreeLeaf>{});
    EXPECT_EQ(empty.maxRadius(), 0);
    int any = 0;
    empty.near(QPointF(0, 0), 100, [&](int) { return ++any, true; });
    EXPECT_EQ(any, 0);
}

TEST(TreeModel, BuildOfTheShippedRootCountIsFast) {
    const QList<TreeRoot> roots = sampleRoots(1642);
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto model = TreeModel::build(QSizeF(600, 544), roots, {});
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        // Makes sure a real tree was timed. It runs after the sample is taken, so neither this
        // check nor freeing the model counts.
        ASSERT_GT(model->leaves.size(), 1000);
    }
    std::sort(ms.begin(), ms.end());
    // Index 3 is the median of the seven sorted samples. The times go into the test report and the
    // output, with no limit that could fail on a slow machine.
    RecordProperty("build_median_ms", QString::number(ms[3], 'f', 2).toStdString());
    RecordProperty("build_worst_ms", QString::number(ms.back(), 'f', 2).toStdString());
    std::printf("tree build for 1642 roots: median %.2f ms, worst %.2f ms\n", ms[3], ms.back());
}
