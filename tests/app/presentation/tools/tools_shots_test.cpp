// Pictures of the tools tab for a person to look at (written to $TAVREL_SHOT_DIR when set): the
// gateway signed out, the board on each section, the drawer and the games hub, light and dark.

#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "app/presentation/games/controllers/games.controller.h"
#include "app/presentation/tools/tools.screen.h"
#include "app/presentation/games/games.tab.h"
#include "app/presentation/tools/widgets/tools_board.widget.h"
#include "app/data/services/game_scores.service.h"
#include "app/presentation/shared/games/games_dark.h"
#include "tests/app/presentation/progress/progress_fixture.h"
#include "tests/support/shots.h"

namespace progress_testing {
namespace {

// Renders the tools tab and the games hub offscreen at fixed widths and saves each as a PNG. The
// tests assert which mode the tab is in and that each picture was saved; how it looks is left to a
// person. SetUp prepares canned answers and a games controller, open() builds a new screen at a
// given width, and shoot() lets it come to rest before grabbing it. One screen lives at a time, so
// a reference from open() dies at the next open().
class ToolsShotsTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built fixture.
        if (IsSkipped()) return;
        // Theme changes must land at once, or a grab could catch colours halfway between light and
        // dark.
        AppTheme::instance().transitionMs = 0;
        for (const char* path : {"/v2/duo", "/v2/root-photo", "/v2/difference"})
            service.on("GET", path, [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
        scores = std::make_shared<GameScoresService>(std::static_pointer_cast<StorageProvider>(kv));
        games = std::make_shared<GamesController>(nullptr, scores);
        platform::Registry::instance().put(games);
    }
    void TearDown() override {
        // The screen goes first, while the controller and the base fixture's objects still exist.
        // The QPointer is null when no screen was opened or its parent already deleted it, and
        // deleting null does nothing.
        delete screen.data();
        settle();
        games.reset();
        ProgressTest::TearDown();
    }
    QWidget* host(int width, int height) {
        root->resize(width, height);
        settle();
        return root.get();
    }
    ToolsScreen& open(int width, int height = 860) {
        delete screen.data();
        settle();
        screen = new ToolsScreen(host(width, height));
        screen->setGeometry(0, 0, width, height);
        screen->show();
        settle();
        return *screen;
    }
    void shoot(QWidget* w, const QString& name) {
        settle();
        QTest::qWait(60);
        settle();
        EXPECT_TRUE(testing_support::saveShot(w->grab(), name + ".png")) << name.toStdString();
    }
    void eachTheme(const std::function<void(const QString& theme)>& fn) {
        for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
            AppTheme::instance().mode = mode;
            settle();
            fn(mode == ThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark"));
        }
    }

    std::shared_ptr<GameScoresService> scores;
    std::shared_ptr<GamesController> games;
    QPointer<ToolsScreen> screen;
};

TEST_F(ToolsShotsTest, TheGatewaySignedOut) {
    eachTheme([&](const QString& theme) {
        for (int width : {420, 1280}) {
            ToolsScreen& s = open(width);
            // A failed ASSERT returns from the lambda only: the remaining widths of this theme are
            // skipped, but the next theme still runs.
            ASSERT_FALSE(s.isBoardMode());
            shoot(&s, QStringLiteral("gateway_%1_%2").arg(width).arg(theme));
        }
    });
}

TEST_F(ToolsShotsTest, TheBoardOnEachSection) {
    auth->signIn();
    eachTheme([&](const QString& theme) {
        ToolsScreen& s = open(1280);
        ASSERT_TRUE(s.isBoardMode());
        for (ToolsSection section : {ToolsSection::progress, ToolsSection::learning, ToolsSection::challenges, ToolsSection::muslimTools}) {
            // Signed in at 1280, this switches the section inside the same board, so s stays valid
            // through the loop.
            tools->openSection(section);
            settle();
            QTest::qWait(300);
            shoot(&s, QStringLiteral("board_1280_%1_%2").arg(toolsSectionSlug(section), theme));
        }
    });
}

TEST_F(ToolsShotsTest, TheDrawerAt700) {
    eachTheme([&](const QString& theme) {
        ToolsScreen& s = open(700);
        s.drawerHost()->open();
        QTest::qWait(700);
        shoot(&s, QStringLiteral("drawer_700_%1").arg(theme));
        s.drawerHost()->close();
    });
}

TEST_F(ToolsShotsTest, TheHubAtThreeWidths) {
    for (int width : {700, 1000, 1600}) {
        root->resize(width, 900);
        auto* hub = new GamesDark(new GamesView(56), root.get());
        hub->setGeometry(0, 0, width, 900);
        hub->show();
        shoot(hub, QStringLiteral("hub_%1").arg(width));
        // The hub is a child of root, so without this each width would leave its hub behind under
        // the next one.
        delete hub;
        settle();
    }
}

}  // namespace
}  // namespace progress_testing
