// Pictures of the games hub with its header filled as a player sees it: the statistics and the
// standing served by the fake challenges service, signed in at the three tiers' widths and
// signed out on a narrow one (written to $TAVREL_SHOT_DIR when set).

#include "app/presentation/shared/games/games_dark.h"
#include "app/presentation/games/stats/games_stats_card.h"
#include "app/presentation/games/controllers/games.controller.h"
#include "app/presentation/games/games.tab.h"
#include "tests/app/presentation/games/challenges/games_world.h"

#include <QTest>

#include <gtest/gtest.h>

namespace games_testing {
namespace {

QJsonObject played(const QString& key, int rounds, int total, int best) {
    return QJsonObject{{"key", key}, {"name", key}, {"rounds", rounds}, {"total_points", total}, {"best_points", best}};
}

class GamesHubShotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::AppTheme::loadFonts();
        app::AppTheme::instance().install();
        app::AppTheme::instance().mode = app::ThemeMode::light;
    }
    // The hub in the games' dark theme, as the challenges section holds it, once its header has
    // its statistics.
    void shootHub(GamesWorld& w, int width, const QString& name, const QString& cardState) {
        w.root->resize(width, 900);
        w.settle();
        auto* view = new app::GamesView(56);
        auto* hub = new app::GamesDark(view, w.root.get());
        hub->setGeometry(0, 0, width, 900);
        hub->show();
        w.settle();
        auto* card = hub->findChild<app::GamesStatsCard*>();
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(GamesWorld::until([&] { return card->state() == cardState; })) << card->state().toStdString();
        w.settle();
        QTest::qWait(80);
        w.settle();
        EXPECT_TRUE(testing_support::saveShot(hub->grab(), name + ".png")) << name.toStdString();
        delete hub;
        w.settle();
    }
};

TEST_F(GamesHubShotsTest, TheHubWithItsStatisticsAtTheThreeTiersAndSignedOut) {
    {
        GamesWorld w;
        w.server.stats = QJsonObject{{"totals", QJsonObject{{"total_rounds", 9}, {"total_points", 640}, {"best_points", 120},
                                                          {"accuracy", 82}, {"games_played", 3}}},
                                     {"games", QJsonArray{played("anagram", 4, 300, 120), played("crossword", 3, 220, 90),
                                                          played("word_wheel", 2, 120, 70)}}};
        w.server.overallRows = GamesWorld::rows(5);
        w.server.me = challenges_testing::boardRow(4, 7, "me", 640);
        w.start(7);
        w.stats();
        w.profile();
        w.nav({1600, 900});
        platform::Registry::instance().put(std::make_shared<app::GamesController>(nullptr, nullptr));
        for (int width : {700, 1000, 1600}) shootHub(w, width, QStringLiteral("hub_stats_%1").arg(width), "totals");
    }
    platform::Registry::instance().reset();
    {
        GamesWorld w;
        w.start(std::nullopt);
        w.stats();
        w.profile();
        w.nav({700, 900});
        platform::Registry::instance().put(std::make_shared<app::GamesController>(nullptr, nullptr));
        auto* probe = new app::GamesStatsCard;
        probe->show();
        w.settle();
        const QString signedOut = probe->state();
        delete probe;
        shootHub(w, 700, QStringLiteral("hub_signed_out_700"), signedOut);
    }
    platform::Registry::instance().reset();
}

}  // namespace
}  // namespace games_testing
