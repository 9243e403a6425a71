// The letter swap and letter cards tried as a new user would, in a navigator on the offscreen
// platform: opened from the games list, played by mouse and by keyboard to the end sheet, with
// the screenshots of each state (ruled-out letters, the stuck notice, the end sheets, team
// rounds) at 420 × 860 and 1280 × 800.
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/cards/cards_game.controller.h"
#include "app/presentation/games/cards/cards_game.screen.h"
#include "app/presentation/games/cards/widgets/card_hand.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/round_hud.h"
#include "app/presentation/games/shared/round_stage.h"
#include "app/presentation/games/swap/swap_game.controller.h"
#include "app/presentation/games/swap/swap_game.screen.h"
#include "app/presentation/games/swap/widgets/swap_board.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QtTest/QTest>

using namespace app;
using games_testing::GameScreenFixture;

namespace {

class LetterGamesScreensTest : public GameScreenFixture {
protected:
    // Tiles and slots blend in about 200 ms.
    void shot(const QString& name, QList<QSize> sizes = {QSize(420, 860), QSize(1280, 800)}) {
        GameScreenFixture::shot(name, sizes, 300);
    }
    static QAbstractButton* tileOf(AlphabetPad* pad, const QString& letter) {
        for (QAbstractButton* t : pad->tiles())
            if (t->accessibleName() == letter) return t;
        return nullptr;
    }
};

}  // namespace

TEST_F(LetterGamesScreensTest, TheLetterSwapPlaysByMouseAndKeyboardWithRuledOutLetters) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<SwapRoundView>(QStringLiteral("letter_swap"), 1, QStringLiteral("hard"));
    ASSERT_TRUE(view);
    SwapGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_EQ(view->familyLabel()->text(), c->familyLine());
    EXPECT_EQ(view->pad()->tiles().size(), c->letters().size());
    const QStringList answers = c->family()->answerLetters();
    // A root by mouse, a root by keyboard, a wrong letter by mouse.
    click(tileOf(view->pad(), answers.at(0)));
    EXPECT_EQ(c->foundRoots.peek().size(), 1);
    EXPECT_EQ(view->patternRow()->blankText(), answers.at(0));
    advance(SwapGameController::kFeedbackMs);
    key(view, Qt::Key_unknown, answers.at(1));
    EXPECT_EQ(c->foundRoots.peek().size(), 2);
    advance(SwapGameController::kFeedbackMs);
    QString wrong;
    for (const QString& l : c->letters())
        if (!answers.contains(l)) wrong = l;
    click(tileOf(view->pad(), wrong));
    EXPECT_EQ(c->wrongTaps.peek(), 1);
    EXPECT_EQ(view->patternRow()->blankColor(), swapResultColor(SwapTapResult::notARoot));
    shot("swap_wrong_tap", {QSize(420, 860)});
    advance(SwapGameController::kFeedbackMs);
    // Two hints rule letters out: struck through, and no tap or key reaches them.
    c->takeHint();
    c->takeHint();
    pump();
    ASSERT_FALSE(c->ruledOutLetters.peek().isEmpty());
    const QString out = *c->ruledOutLetters.peek().cbegin();
    click(tileOf(view->pad(), out));
    key(view, Qt::Key_unknown, out);
    EXPECT_EQ(c->wrongTaps.peek(), 1);
    EXPECT_TRUE(view->messageLine()->text().contains(QStringLiteral("استبعدنا")));
    shot("swap_ruled_out");
    // The clock runs out: the end sheet, then the solutions highlight a root's letter.
    advance(76000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    EXPECT_EQ(view->endSheetsShown(), 1);
    ASSERT_TRUE(view->openEndSheet());
    shot("swap_end_sheet");
    closeAppSheet(view->openEndSheet());
    navtest::settle();
    c->openSolutions();
    c->selectSolution(c->missedSolutions().first());
    pump();
    EXPECT_EQ(view->pad()->inputs().highlighted, c->selectedLetter());
    EXPECT_EQ(view->patternRow()->blankText(), c->selectedLetter());
    EXPECT_FALSE(view->pad()->inputs().enabled);
    shot("swap_solutions", {QSize(1280, 800)});
}

TEST_F(LetterGamesScreensTest, TheLetterSwapInTeamModeShowsTheTurnBarAndTheTeamsOnItsSheet) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<SwapRoundView>(QStringLiteral("letter_swap"), 3, QStringLiteral("medium"));
    ASSERT_TRUE(view);
    SwapGameController* c = view->controller();
    const QStringList answers = c->family()->answerLetters();
    for (int i = 0; i < 3; ++i) {
        key(view, Qt::Key_unknown, answers.at(i));
        advance(SwapGameController::kFeedbackMs);
    }
    EXPECT_EQ(c->turn.peek(), 0);
    EXPECT_TRUE(view->stageFrame()->turnBar()->isVisible());
    shot("swap_teams");
    advance(101000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    ASSERT_TRUE(view->openEndSheet());
    shot("swap_teams_sheet");
}

TEST_F(LetterGamesScreensTest, LetterCardsPlayByMouseAndKeyboardAndOfferANewHandWhenStuck) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<CardsRoundView>(QStringLiteral("letter_cards"));
    ASSERT_TRUE(view);
    CardsGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_FALSE(view->hintButton()->isVisible());
    EXPECT_FALSE(view->messageLine()->isVisible());
    EXPECT_EQ(view->hand()->cards().size(), 7);
    EXPECT_EQ(view->progressLine()->label(), QStringLiteral("بقي 24 من 24 بطاقة"));
    // One card by mouse, one by key: the prompt counts down.
    LetterCardView* first = view->hand()->cards().at(0);
    click(first);
    EXPECT_EQ(c->selection.peek(), QList<int>{first->card().id});
    EXPECT_EQ(view->prompt()->text(), QStringLiteral("اختر بطاقتين أخريين"));
    key(view, Qt::Key_unknown, view->hand()->cards().at(3)->card().letter);
    EXPECT_EQ(c->selection.peek().size(), 2);
    shot("cards_picking", {QSize(420, 860)});
    key(view, Qt::Key_Escape);
    EXPECT_TRUE(c->selection.peek().isEmpty());
    // A hand that spells nothing: the notice and the new hand.
    QList<LetterCard> stuck;
    for (int i = 0; i < 7; ++i) stuck << LetterCard{9000 + i, i % 2 ? QStringLiteral("ظ") : QStringLiteral("غ")};
    c->hand = stuck;
    pump();
    ASSERT_TRUE(c->isStuck());
    EXPECT_TRUE(view->stuckNotice()->isVisible());
    EXPECT_TRUE(view->newHandButton()->isVisible());
    EXPECT_FALSE(view->prompt()->isVisible());
    shot("cards_stuck");
    const int pile = c->cardsLeft();
    click(view->newHandButton());
    EXPECT_EQ(c->cardsLeft(), pile - 3);
    // The clock runs out: the end sheet.
    advance(121000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    EXPECT_EQ(view->endSheetsShown(), 1);
    ASSERT_TRUE(view->openEndSheet());
    shot("cards_end_sheet");
}

TEST_F(LetterGamesScreensTest, LetterCardsInTeamModeGlowInTheTeamsColourAndShowTheTeamsOnTheSheet) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<CardsRoundView>(QStringLiteral("letter_cards"), 2);
    ASSERT_TRUE(view);
    CardsGameController* c = view->controller();
    EXPECT_EQ(c->cardsLeft(), 23);
    click(view->hand()->cards().at(0));
    EXPECT_EQ(view->hand()->inputs().tint, GamePlayerIdentity::all()[0].color);
    EXPECT_TRUE(view->stageFrame()->turnBar()->isVisible());
    shot("cards_teams");
    advance(121000);
    // One team laid nothing: the turns are even, so the clock ends the round.
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    ASSERT_TRUE(view->openEndSheet());
    shot("cards_teams_sheet");
}
