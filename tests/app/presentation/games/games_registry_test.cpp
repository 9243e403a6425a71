// The games registry: thirteen games in their order, ids that key everything, and art paths.
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/setup/game_setup_options.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace app;

TEST(GamesRegistry, ThirteenGamesInOrderWithTheirArtAndIcons) {
    const QList<GameInfo>& games = kTavrelGames();
    ASSERT_EQ(games.size(), 13);
    EXPECT_EQ(games.first().id, QStringLiteral("crossword"));
    EXPECT_EQ(games.last().id, QStringLiteral("quranic_sort"));
    QSet<QString> ids;
    for (const GameInfo& g : games) {
        EXPECT_FALSE(ids.contains(g.id));
        ids << g.id;
        EXPECT_EQ(g.image, QStringLiteral("assets/images/games/") + g.id + QStringLiteral(".png"));
        // The art ships with the app: it loads from the data folder as a picture.
        const QImage art(assetPath(g.image));
        EXPECT_FALSE(art.isNull()) << g.image.toStdString();
        EXPECT_GE(art.width(), 240) << g.image.toStdString();
        EXPECT_EQ(g.status, GameStatus::available);
        EXPECT_TRUE(QFileInfo::exists(appIconPath(g.iconName))) << g.iconName.toStdString();
        if (g.id != QStringLiteral("guess_root")) {
            ASSERT_TRUE(GameSetupSpec::of(g.id)) << g.id.toStdString();
            EXPECT_EQ(GameSetupSpec::of(g.id)->title, g.title);
        }
    }
    EXPECT_EQ(findGame("letter_matrix")->title, QStringLiteral("مصفوفة الحروف"));
    EXPECT_EQ(findGame("letter_matrix")->color, QColor::fromRgba(0xFF4079B5));
    EXPECT_FALSE(findGame("chess"));
}

TEST(GamesRegistry, EachIconShowsWhatItsGameIsDrawnAs) {
    // The table's pictures: a grid of lines, two circles, a star network, four squares, blocks,
    // fanned cards, refresh arrows, exchange arrows, a magnifier, panels, a funnel, masks, a fork.
    const QStringList expected = {"grid-4x4", "circles-overlap", "network-star", "layout-grid", "blocks-stacked",
                                  "playing-cards", "refresh-cw", "arrow-left-right", "search", "board-panels",
                                  "funnel", "theatre-masks", "split"};
    QStringList names;
    for (const GameInfo& g : kTavrelGames()) names << g.iconName;
    EXPECT_EQ(names, expected);
}
