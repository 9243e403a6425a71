// Pictures of the three quiz games for a person to look at, in the light and the dark theme, at a
// narrow 700 and a wide 1400: odd one out before and after an answer, the Quranic sort during a
// reveal and its recap, and guess the root from its first step to its results.
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/guess_root/guess_root_game.controller.h"
#include "app/presentation/games/guess_root/guess_root_game.screen.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.controller.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.screen.h"
#include "app/presentation/games/quranic/quranic_game.controller.h"
#include "app/presentation/games/quranic/quranic_game.screen.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QtTest/QTest>

using namespace app;
using games_testing::GameScreenFixture;

namespace {

// Drives real game screens on a virtual clock and saves a PNG at each stop; what it asserts is
// little more than that the screens open and the pictures get written. For each theme a game gets
// a fresh window from openRoot, start takes it past its set-up page, and from there the test calls
// the controller directly and leaves the pictures to shot. The window in root and the single
// AppTheme instance are shared by all the helpers, so the order is fixed: drop the old window, set
// the mode, build the new one.
class QuizGamesShotsTest : public GameScreenFixture {
protected:
    void SetUp() override {
        AppTheme::loadFonts();
        AppTheme::instance().install();
        // With no transition time a change of theme is complete at once, so no picture catches
        // colours halfway.
        AppTheme::instance().transitionMs = 0;
    }
    void TearDown() override {
        // The window goes first, so putting the mode back repaints nothing. The mode has to be put
        // back because the theme instance outlives this test.
        root.reset();
        navtest::settle();
        AppTheme::instance().mode = ThemeMode::system;
    }
    QSize windowSize() const override { return {700, 900}; }
    void openRoot(ThemeMode mode) {
        // The old window is gone and its pending work settled before the mode changes, so the new
        // window is built wholly in the requested theme.
        root.reset();
        navtest::settle();
        AppTheme::instance().mode = mode;
        openWindow();
    }
    void start(const char* game) {
        // A failed ASSERT leaves only this helper, not the test that called it, which is why the
        // test checks for the round view again after each start.
        ASSERT_TRUE(openGameScreen(QString::fromLatin1(game)));
        navtest::settle();
        // A set-up page is passed by a click on its start button; a game that opens without one
        // goes straight on.
        if (auto* gate = root->findChild<GameSetupGate*>()) {
            testing_support::userClick(gate->setupScreen()->startButton());
            navtest::settle();
        }
        pump();
    }
    void shot(const QString& name, ThemeMode mode) {
        const QString suffix = mode == ThemeMode::dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        // Let the short cross-fades finish on the virtual clock (less than a reveal lasts).
        advance(300);
        // One call writes two files: "odd_question" in the light theme gives
        // odd_question_700_light.png and odd_question_1400_light.png. Settling and pumping after
        // the resize lets the layout catch up before the grab.
        for (const QSize size : {QSize(700, 900), QSize(1400, 860)}) {
            root->resize(size);
            navtest::settle();
            pump();
            EXPECT_TRUE(testing_support::saveShot(root->grab(), name + QStringLiteral("_") + QString::number(size.width()) + suffix + ".png"));
        }
        // Back to the size windowSize gives, so the next step does not run in the wide layout.
        root->resize(700, 900);
        navtest::settle();
    }
};

}  // namespace

TEST_F(QuizGamesShotsTest, TheThreeGamesInBothThemes) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        SCOPED_TRACE(int(mode));
        openRoot(mode);
        start("odd_one_out");
        auto* odd = root->findChild<OddOneOutRoundView*>();
        ASSERT_TRUE(odd);
        // The question exists only once loading is over, and the answer below reads it.
        pumpUntil([&] { return odd->controller()->phase.peek() != RoundPhase::loading; });
        shot(QStringLiteral("odd_question"), mode);
        // Picks a wrong answer whatever was dealt: an oddIndex of 0 gives 1, any other gives 0.
        odd->controller()->answer(odd->controller()->currentQuestion()->oddIndex == 0 ? 1 : 0);
        pump();
        shot(QStringLiteral("odd_answered"), mode);

        openRoot(mode);
        start("quranic_sort");
        auto* sort = root->findChild<QuranicRoundView*>();
        ASSERT_TRUE(sort);
        QuranicGameController* q = sort->controller();
        pumpUntil([&] { return q->phase.peek() != RoundPhase::loading; });
        // Negating inQuran puts the card in the wrong box, so the picture shows a reveal with a
        // miss.
        q->place(!q->currentCard()->inQuran);
        pump();
        shot(QStringLiteral("quranic_reveal"), mode);
        // Each pass runs the clock a whole reveal further, then sorts the next card rightly. The
        // guard skips the placement when no card is left or a reveal still holds the board.
        while (q->phase.peek() == RoundPhase::playing) {
            advance(QuranicGameController::kRevealMs);
            if (q->currentCard() && !q->isRevealing()) q->place(q->currentCard()->inQuran);
        }
        pumpUntil([&] { return q->phase.peek() == RoundPhase::ended; });
        navtest::settle();
        shot(QStringLiteral("quranic_end_sheet"), mode);
        // The sheet is closed before the recap opens, or it would lie over the next picture.
        if (sort->openEndSheet()) closeAppSheet(sort->openEndSheet());
        navtest::settle();
        q->openRecap();
        pump();
        shot(QStringLiteral("quranic_recap"), mode);

        openRoot(mode);
        start("guess_root");
        auto* guess = root->findChild<GuessRootGameScreen*>();
        ASSERT_TRUE(guess);
        GuessRootGameController* g = guess->controller();
        pumpUntil([&] { return g->phase.peek() != GuessRootPhase::loading; });
        shot(QStringLiteral("guess_how_to_play"), mode);
        g->openMatchSettings();
        pump();
        shot(QStringLiteral("guess_settings"), mode);
        g->startMatch();
        pump();
        shot(QStringLiteral("guess_intro"), mode);
        g->beginTurn();
        advance(4000);
        g->markCorrect();
        pump();
        shot(QStringLiteral("guess_play"), mode);
        // No call ends this turn: the clock is run 61 seconds on to reach the round end pictured
        // next.
        advance(61 * 1000);
        pump();
        shot(QStringLiteral("guess_round_end"), mode);
        // The second turn ends the other way, by skipping roots until the phase leaves playing;
        // the nextTurn after it leads to the results.
        g->nextTurn();
        g->beginTurn();
        advance(4000);
        while (g->phase.peek() == GuessRootPhase::playing) g->skipRoot();
        g->nextTurn();
        pumpUntil([&] { return g->phase.peek() == GuessRootPhase::results; });
        pump();
        shot(QStringLiteral("guess_results"), mode);
    }
}
