// The root page's layout and the home board's metrics by width, at the edges where they change.
#include "app/presentation/roots/screens/search_details/root_details.layout.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// One row of the table: the first three fields go into resolve() and the others are what it must
// return. `meaningMax` is the limit on the meaning's width, kept apart from the width of its
// column.
struct LayoutCase {
    double width;
    bool hasList, listHidden;
    RootDetailsMode mode;
    bool roomy;
    double list, meaning, ayahs, index, meaningMax;
};

class RootDetailsLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

// Runs once for each row. resolve() takes the width last while the row has it first. Widths that
// can be fractions, such as 530.4, are compared with a tolerance; the fixed ones are compared as
// doubles.
TEST_P(RootDetailsLayoutCases, ResolvesTheColumnsOfTheWidth) {
    const LayoutCase c = GetParam();
    const RootDetailsLayout l = RootDetailsLayout::resolve(c.hasList, c.listHidden, c.width);
    EXPECT_EQ(l.mode, c.mode);
    EXPECT_EQ(l.roomy, c.roomy);
    EXPECT_DOUBLE_EQ(l.listWidth, c.list);
    EXPECT_NEAR(l.meaningWidth, c.meaning, 1e-9);
    EXPECT_NEAR(l.ayahsWidth, c.ayahs, 1e-9);
    EXPECT_DOUBLE_EQ(l.indexWidth, c.index);
    EXPECT_DOUBLE_EQ(l.streamMaxWidth, 760);
    EXPECT_NEAR(l.meaningMaxWidth, c.meaningMax, 1e-9);
    // The list column fits only in two panes from 1280, shown or not.
    EXPECT_EQ(l.listFits(), c.mode == RootDetailsMode::twoPane && c.width >= 1280);
}

constexpr auto S = RootDetailsMode::single;
constexpr auto T = RootDetailsMode::twoPane;
// The pairs 599/600, 839/840 and 1279/1280 stand on either side of a step. In two panes the list,
// meaning and ayahs columns leave 72 of the width over, or 96 with a list: 1280 - 288 - 400 - 496
// = 96. The index isn't part of that sum.
INSTANTIATE_TEST_SUITE_P(Widths, RootDetailsLayoutCases,
                         ::testing::Values(LayoutCase{599, false, false, S, false, 0, 0, 0, 0, 800},
                                           LayoutCase{600, false, false, S, true, 0, 0, 0, 0, 680},
                                           LayoutCase{839, true, false, S, true, 0, 0, 0, 0, 680},
                                           LayoutCase{840, false, false, T, true, 0, 400, 368, 0, 400},
                                           LayoutCase{1279, true, false, T, true, 0, 440, 767, 208, 440},
                                           LayoutCase{1280, true, false, T, true, 288, 400, 496, 0, 400},
                                           LayoutCase{1280, true, true, T, true, 0, 440, 768, 208, 440},
                                           LayoutCase{1280, false, false, T, true, 0, 440, 768, 208, 440},
                                           LayoutCase{1920, false, false, T, true, 0, 560, 1288, 208, 560},
                                           LayoutCase{1920, true, false, T, true, 288, 530.4, 1005.6, 208, 530.4}));

TEST(RootDetailsLayout, TextFormEqualityAndHash) {
    const RootDetailsLayout wide = RootDetailsLayout::resolve(true, false, 1280);
    // Whole widths are printed without decimals.
    EXPECT_EQ(wide.toString(), "RootDetailsLayout(1280: twoPane, list 288, meaning 400, ayahs 496, index 0)");
    EXPECT_EQ(RootDetailsLayout::resolve(false, false, 700).toString(),
              "RootDetailsLayout(700: single, list 0, meaning 0, ayahs 0, index 0)");
    // A folded list is the layout without one.
    EXPECT_EQ(RootDetailsLayout::resolve(true, true, 1280), RootDetailsLayout::resolve(false, false, 1280));
    // Equal layouts need equal hashes, or a hash container would treat the folded and the listless
    // layout as two keys.
    EXPECT_EQ(qHash(RootDetailsLayout::resolve(true, true, 1280)), qHash(RootDetailsLayout::resolve(false, false, 1280)));
    EXPECT_FALSE(wide == RootDetailsLayout::resolve(false, false, 1280));
}

// One row for the home board: a width and the metrics expected for it. `cap` is compared with
// maxWidth, which can be larger than the width itself, as 720 is for 700.
struct HomeCase {
    double width;
    double cap;
    bool sideBySide;
    int columns;
    double treeWidth, treeHeight, gap;
};

class HomeLayoutCases : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeLayoutCases, ResolvesTheBoardMetrics) {
    const HomeCase c = GetParam();
    const HomeLayout h = HomeLayout::resolve(c.width);
    EXPECT_DOUBLE_EQ(h.maxWidth, c.cap);
    EXPECT_EQ(h.sideBySide, c.sideBySide);
    EXPECT_EQ(h.columns, c.columns);
    EXPECT_NEAR(h.treeWidth, c.treeWidth, 1e-9);
    EXPECT_NEAR(h.treeHeight, c.treeHeight, 1e-9);
    EXPECT_DOUBLE_EQ(h.gap, c.gap);
}

// 700 and 720 differ only in `sideBySide`, so that step comes before the second column and the
// wider gap, which both show at 840. The tree is as wide as the page at 599 and 640 in the other
// rows, even at 1600.
INSTANTIATE_TEST_SUITE_P(Widths, HomeLayoutCases,
                         ::testing::Values(HomeCase{599, 600, false, 1, 599, 232, 11},
                                           HomeCase{700, 720, false, 1, 640, 371.2, 11},
                                           HomeCase{720, 720, true, 1, 640, 371.2, 11},
                                           HomeCase{840, 900, true, 2, 640, 371.2, 16},
                                           HomeCase{1600, 1040, true, 2, 640, 371.2, 16}));

TEST(HomeLayout, TextForm) {
    // The text gives the cap of 720, not the 700 passed in, and keeps the fraction of the tree's
    // height.
    EXPECT_EQ(HomeLayout::resolve(700).toString(), "HomeLayout(max 720, sideBySide false, columns 1, tree 640 x 371.2, gap 11)");
}

}  // namespace
