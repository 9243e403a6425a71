// The odd-one-out game tried as a new user would, in a navigator on the offscreen platform: open
// it from the games list, start from its set-up page, answer by tap and by digit, move on with
// Enter, read the end sheet and review the intruders; screenshots at 420 × 860 and 1280 × 800.
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.controller.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.screen.h"
#include "app/presentation/games/odd_one_out/widgets/odd_option_board.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/round_hud.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QtTest/QTest>

using namespace app;
using games_testing::GameScreenFixture;

namespace {

class OddOneOutScreenTest : public GameScreenFixture {
protected:
    OddOneOutRoundView* open(int teams = 1) {
        return GameScreenFixture::open<OddOneOutRoundView>(QStringLiteral("odd_one_out"), teams);
    }
    GameKeyResult key(OddOneOutRoundView* view, int code, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        const GameKeyResult r = view->handleKey(press);
        pump();
        return r;
    }
};

}  // namespace

TEST_F(OddOneOutScreenTest, PlaysByTapAndKeysToItsEndSheetAndReview) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open();
    ASSERT_TRUE(view);
    OddOneOutGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    ASSERT_EQ(view->board()->tiles().size(), 4);
    EXPECT_FALSE(view->nextButton()->isVisible());
    EXPECT_FALSE(view->banner()->isRevealed());
    shot("odd_question");
    // Enter before an answer is passed on; a digit past the board is swallowed.
    EXPECT_EQ(key(view, Qt::Key_Return), GameKeyResult::ignored);
    EXPECT_EQ(key(view, Qt::Key_6, QStringLiteral("6")), GameKeyResult::handled);
    EXPECT_FALSE(c->answered.peek());
    EXPECT_TRUE(view->hintButton()->isEnabled());
    // A wrong pick by tap: red with a cross on the pick, green on the intruder, the banner says so.
    const OddQuestion q = *c->currentQuestion();
    const int wrong = q.oddIndex == 0 ? 1 : 0;
    click(view->board()->tiles().at(wrong));
    pump();
    EXPECT_EQ(view->board()->tiles().at(wrong)->state(), OddTileState::wrongPick);
    EXPECT_EQ(view->board()->tiles().at(q.oddIndex)->state(), OddTileState::intruder);
    // The answered question takes no hint until the next one.
    EXPECT_FALSE(view->hintButton()->isEnabled());
    EXPECT_EQ(view->banner()->verdictText(), QStringLiteral("ليس هو — الدخيل مُعلَّم بالأخضر"));
    EXPECT_TRUE(view->banner()->relationText().startsWith(QStringLiteral("العلاقة: ")));
    EXPECT_TRUE(view->nextButton()->isVisible());
    shot("odd_answered");
    // A tap on a member explains it with the gold border.
    const int member = [&] {
        for (int i = 0; i < 4; ++i)
            if (i != q.oddIndex && i != wrong) return i;
        return 0;
    }();
    click(view->board()->tiles().at(member));
    pump();
    EXPECT_TRUE(view->board()->tiles().at(member)->highlighted());
    // Enter moves on; the rest by digit keys.
    EXPECT_EQ(key(view, Qt::Key_Enter), GameKeyResult::handled);
    EXPECT_EQ(c->questionIndex.peek(), 1);
    EXPECT_TRUE(view->hintButton()->isEnabled());
    while (c->phase.peek() == RoundPhase::playing) {
        const int odd = c->currentQuestion()->oddIndex;
        key(view, Qt::Key_1 + odd, QString::number(odd + 1));
        ASSERT_TRUE(c->answered.peek());
        key(view, Qt::Key_Space, QStringLiteral(" "));
    }
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    EXPECT_EQ(view->endSheetsShown(), 1);
    ASSERT_TRUE(view->openEndSheet());
    EXPECT_EQ(c->correctCount(), 5);
    shot("odd_end_sheet");
    closeAppSheet(view->openEndSheet());
    navtest::settle();
    c->openSolutions();
    pump();
    c->selectSolution(c->missedIntruders().first());
    pump();
    EXPECT_EQ(c->reviewIndex.peek(), 0);
    EXPECT_EQ(view->board()->tiles().at(wrong)->state(), OddTileState::wrongPick);
    shot("odd_review");
}

TEST_F(OddOneOutScreenTest, TheBoardLaysOddCountsOutWithAnEmptyCell) {
    OddOptionBoard board(ArcadePalette{QColor(0xFFC46B), QColor(0xB86E12), QColor(0xE09A33)}, {});
    board.setLayoutDirection(Qt::RightToLeft);
    board.resize(400, 300);
    OddOptionBoard::Inputs in;
    in.options = {QStringLiteral("كتب"), QStringLiteral("علم"), QStringLiteral("رحم"), QStringLiteral("قول"), QStringLiteral("سمع")};
    in.intruderIndex = 2;
    board.setInputs(in);
    ASSERT_EQ(board.tiles().size(), 5);
    // Three rows; the first option at the right; the last row holds one tile.
    EXPECT_GT(board.tiles().at(0)->geometry().left(), board.tiles().at(1)->geometry().left());
    EXPECT_EQ(board.tiles().at(4)->geometry().top(), 2 * 100 + 5);
    EXPECT_EQ(board.tiles().at(4)->geometry().left(), board.tiles().at(0)->geometry().left());
    in.eliminated = {1};
    board.setInputs(in);
    EXPECT_EQ(board.tiles().at(1)->state(), OddTileState::eliminated);
    EXPECT_FALSE(board.tiles().at(1)->isEnabled());
    in.revealed = true;
    in.chosenIndex = 2;
    board.setInputs(in);
    EXPECT_EQ(board.tiles().at(2)->state(), OddTileState::intruder);
    EXPECT_EQ(board.tiles().at(1)->state(), OddTileState::member);
}
