/*
 * Checks the games hub from its layout arithmetic up to its live widgets. The first tests call
 * static functions with plain numbers: the tier for a width and the star count for a sky size. The
 * later ones show a view through the fixture, let events settle, then read sizes, parents and
 * render counts back from it, resizing where a change of tier or size matters. The last test
 * builds its own button and body and makes their refresh work throw, to see that both leave the
 * busy state.
 */
#include "app/presentation/games/games.tab.h"

#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/presentation/games/stats/games_stats.controller.h"
#include "app/presentation/games/widgets/game_card.h"
#include "app/presentation/games/controllers/games.controller.h"
#include "app/presentation/tools/screens/tools_section.screen.h"
#include "tests/app/presentation/tools/tools_fixture.h"
#include "tests/support/user_input.h"

#include <QScrollArea>
#include <QTest>

#include <stdexcept>

namespace tools_testing {
namespace {

class GamesHubTest : public ToolsTest {
protected:
    void TearDown() override {
        // The view goes before the base fixture is torn down, with a settle between so that work
        // queued by its destruction still runs against a live fixture. Tests that never call
        // open() delete a null pointer, which does nothing.
        delete view;
        navtest::settle();
        ToolsTest::TearDown();
    }
    GamesView& open(int width, int height = 900) {
        // Call this once per test: a second call would overwrite the pointer, and TearDown deletes
        // only the view it holds.
        view = new GamesView(56);
        view->resize(width, height);
        view->show();
        navtest::settle();
        return *view;
    }
    // The width of the grid's column inside its list.
    int gridWidth() const { return view->grid()->width(); }
    GamesView* view = nullptr;
};

TEST_F(GamesHubTest, TheTiersFollowTheUsableWidth) {
    const struct {
        // Each tier starts exactly at its boundary, so 759 and 760, and 1079 and 1080, sit on
        // opposite sides. A narrow column gives up 40 to its margins (420 - 40 = 380) until it
        // reaches 560, and the split at 1080 leaves 660 for the grid.
        double width;
        GamesHubTier tier;
        double content;
    } cases[] = {
        {759, GamesHubTier::column, 560},       {760, GamesHubTier::wideColumn, 720}, {420, GamesHubTier::column, 380},
        {1079, GamesHubTier::wideColumn, 720},  {1080, GamesHubTier::split, 1080 - 390 - 10 - 20},
    };
    for (const auto& c : cases) {
        const GamesHubLayout l = GamesHubLayout::forWidth(c.width);
        EXPECT_EQ(l.tier, c.tier) << c.width;
        EXPECT_DOUBLE_EQ(l.contentWidth(), c.content) << c.width;
    }
    const struct {
        double width, gutter, panel, start;
    } splits[] = {{1600, 80, 380, 490}, {1100, 0, 360, 390}, {1440, 0, 380, 410}};
    // In each row the start column is the gutter plus the panel plus 30: 80 + 380 + 30 = 490 at
    // 1600, and 0 + 360 + 30 = 390 at 1100.
    for (const auto& s : splits) {
        const GamesHubLayout l = GamesHubLayout::forWidth(s.width);
        EXPECT_DOUBLE_EQ(l.gutter, s.gutter) << s.width;
        EXPECT_DOUBLE_EQ(l.panel, s.panel) << s.width;
        EXPECT_DOUBLE_EQ(l.startColumn, s.start) << s.width;
    }
}

TEST_F(GamesHubTest, TheStarsCountByArea) {
    const struct {
        QSizeF size;
        int stars;
    } cases[] = {{{599, 2000}, 46}, {{1280, 860}, 154}, {{600, 844}, 71}, {{1920, 1080}, 160}, {{600, 400}, 46}};
    // Width counts before area: 599 x 2000 covers more than 1280 x 860 yet gets 46 stars, not 154.
    // At 1920 x 1080 the count stops at 160, though the area is nearly twice that of 1280 x 860.
    for (const auto& c : cases) EXPECT_EQ(StarfieldPainter::starsFor(c.size), c.stars) << c.size.width() << "x" << c.size.height();
    // Two calls for one size must place the stars identically, or the sky would change whenever it
    // is drawn anew.
    const auto a = StarfieldPainter::starsOf({1280, 860}), b = StarfieldPainter::starsOf({1280, 860});
    ASSERT_EQ(a.size(), 154);
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].at, b[i].at);
        EXPECT_LT(a[i].at.y(), 860 * 0.85);
        EXPECT_GE(a[i].radius, 0.6);
        EXPECT_LT(a[i].radius, 1.7);
        EXPECT_GE(a[i].opacity, 0.1);
        EXPECT_LT(a[i].opacity, 0.45);
    }
}

TEST_F(GamesHubTest, TheSkyIsDrawnOncePerSize) {
    GamesView& v = open(760);
    v.sky()->repaint();
    v.sky()->repaint();
    EXPECT_EQ(v.sky()->renders(), 1);
    v.resize(1000, 900);
    navtest::settle();
    v.sky()->repaint();
    EXPECT_EQ(v.sky()->renders(), 2);
}

TEST_F(GamesHubTest, At760TheHubIsOneWideColumnAndAt1080ItSplits) {
    GamesView& v = open(760);
    EXPECT_EQ(v.body()->tier(), GamesHubTier::wideColumn);
    EXPECT_EQ(v.body()->headerList(), nullptr);
    // The column is 720 wide, less the list's scroll bar.
    const int room = v.body()->gridList()->viewport()->width();
    EXPECT_EQ(gridWidth(), std::min(720, room - 40));
    EXPECT_GT(room, 700);
    // A scroll area keeps its content inside its viewport, so three steps up from the header
    // (content, viewport, list) must reach the grid's list.
    EXPECT_EQ(v.body()->header()->parentWidget()->parentWidget()->parentWidget(), v.body()->gridList());
    EXPECT_EQ(GamesGrid::columnsFor(720), 4);
    v.resize(1080, 900);
    navtest::settle();
    EXPECT_EQ(v.body()->tier(), GamesHubTier::split);
    ASSERT_NE(v.body()->headerList(), nullptr);
    EXPECT_EQ(v.body()->headerList()->width(), 390);
    EXPECT_EQ(v.body()->gridList()->width(), 1080 - 390);
    EXPECT_EQ(gridWidth(), v.body()->gridList()->viewport()->width() - 10 - 20);
    // Right to left: the header column stands on the right.
    EXPECT_GT(v.body()->headerList()->x(), v.body()->gridList()->x());
    // Only the grid's list refreshes.
    ASSERT_NE(v.body()->refresher(), nullptr);
    EXPECT_EQ(v.body()->refresher()->parent(), v.body()->gridList());
    EXPECT_TRUE(v.body()->headerList()->findChildren<PullToRefresh*>().isEmpty());
}

TEST_F(GamesHubTest, TheGridHasOneCardPerGameAndTheServerBestsOnly) {
    GamesView& v = open(700);
    ASSERT_EQ(v.grid()->cards().size(), kTavrelGames().size());
    for (GameCard* c : v.grid()->cards()) EXPECT_EQ(c->height(), GamesGrid::kTileHeight);
    EXPECT_LE(v.grid()->cards()[0]->width(), GamesGrid::kMaxTile);
    v.grid()->setBests({{kTavrelGames()[1].id, 90}});
    EXPECT_EQ(v.grid()->bestOf(kTavrelGames()[1].id), 90);
    EXPECT_FALSE(v.grid()->bestOf(kTavrelGames()[0].id).has_value());  // no server statistics: no best
    // The figures fit tiles of at most 200 with 10 between them: two columns cover 2 x 200 + 10 =
    // 410, so 411 needs a third.
    const struct {
        int width, columns;
    } cols[] = {{200, 1}, {201, 2}, {410, 2}, {411, 3}, {560, 3}};
    for (const auto& c : cols) EXPECT_EQ(GamesGrid::columnsFor(c.width), c.columns) << c.width;
}

TEST_F(GamesHubTest, AFailingRefreshReenablesTheButtonAndEndsThePull) {
    auto games = std::make_shared<GamesController>(nullptr, nullptr);
    platform::Registry::instance().put(games);
    // The statistics cannot be made once: the hub's refresh fails.
    auto fails = std::make_shared<int>(1);
    platform::Registry::instance().lazyPut<GamesStatsController>([fails]() -> std::shared_ptr<GamesStatsController> {
        if ((*fails)-- > 0) throw std::runtime_error("statistics down");
        return std::make_shared<GamesStatsController>();
    });
    GamesRefreshButton button;
    button.show();
    testing_support::userClick(&button);
    navtest::settle();
    // Zero means the factory ran exactly once, since a second run would have left -1.
    EXPECT_EQ(*fails, 0);
    EXPECT_FALSE(button.isBusy());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(games->isRefreshingHub());

    // The pull ends as well when the refresh it runs throws.
    int runs = 0;
    GamesHubBody body(56, [&runs]() -> QCoro::Task<> {
        ++runs;
        throw std::runtime_error("down");
        // This unreachable co_return makes the lambda a coroutine, so the exception travels inside
        // the task and surfaces where it is awaited, not at the call.
        co_return;
    }, new QWidget, new QWidget);
    body.resize(700, 800);
    body.show();
    navtest::settle();
    body.refresher()->refreshNow();
    navtest::settle();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(body.refresher()->isRefreshing());
}

}  // namespace
}  // namespace tools_testing
