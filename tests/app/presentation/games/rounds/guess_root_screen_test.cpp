// The guess-the-root page tried as a new user would, in a navigator on the offscreen platform:
// the two set-up steps by tap and keys (a team named "<b>x</b>" shows as typed), a turn by the
// buttons, by a swipe judged during the drag and by the arrow keys, the round end, the results and
// the review; Escape leaves the page from a turn. Screenshots of every phase at 420 × 860 and
// 1280 × 800, in two team colours.
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/guess_root/guess_root_game.controller.h"
#include "app/presentation/games/guess_root/guess_root_game.screen.h"
#include "app/presentation/games/guess_root/widgets/guess_root_controls.h"
#include "app/presentation/games/guess_root/widgets/guess_root_results.h"
#include "app/presentation/games/guess_root/widgets/guess_root_turn.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

using namespace app;
using games_testing::GameScreenFixture;

namespace {

class GuessRootScreenTest : public GameScreenFixture {
protected:
    GuessRootGameScreen* open() {
        EXPECT_TRUE(openGameScreen(QStringLiteral("guess_root")));
        navtest::settle();
        auto* screen = root->findChild<GuessRootGameScreen*>();
        if (screen) pumpUntil([&] { return screen->controller()->phase.peek() != GuessRootPhase::loading; });
        pump();
        return screen;
    }
    GameKeyResult key(GuessRootGameScreen* s, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        const GameKeyResult r = s->handleKey(press);
        pump();
        return r;
    }
    void shot(const QString& name) {
        // Let the short cross-fades finish on the virtual clock (less than a reveal lasts).
        advance(300);
        GameScreenFixture::shot(name);
    }
    template <typename W>
    W* inView(GuessRootGameScreen* s) {
        if (!s->phaseView()) return nullptr;
        if (auto* self = qobject_cast<W*>(s->phaseView())) return self;
        return s->phaseView()->findChild<W*>();
    }
};

}  // namespace

TEST_F(GuessRootScreenTest, AMatchFromTheSetUpStepsThroughTwoTurnsToTheResultsAndReview) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    GuessRootGameScreen* s = open();
    ASSERT_TRUE(s);
    GuessRootGameController* c = s->controller();
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::howToPlay);
    EXPECT_FALSE(s->inRoundWorld());
    // A team name is plain text: typed markup shows as typed.
    QLineEdit* first = s->nameField(0);
    ASSERT_TRUE(first->isVisible());
    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("<b>x</b>"));
    pump();
    EXPECT_EQ(c->teamNameOf(0), QStringLiteral("<b>x</b>"));
    // Arabic letters as a keyboard sends them: each key with its text.
    for (const QChar ch : QStringLiteral("النحل")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(s->nameField(1), &press);
    }
    pump();
    EXPECT_EQ(c->teamNameOf(1), QStringLiteral("النحل"));
    // The last mode card.
    QList<GuessRootChoiceCard*> cards = s->phaseView()->findChildren<GuessRootChoiceCard*>();
    ASSERT_EQ(cards.size(), 4);
    click(cards.at(3));
    pump();
    EXPECT_EQ(c->settings.peek().mode(), GuessRootMode::random);
    EXPECT_EQ(s->nameField(0)->text(), QStringLiteral("<b>x</b>"));
    shot("guess_how_to_play");
    EXPECT_EQ(key(s, Qt::Key_Return), GameKeyResult::handled);
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::matchSettings);
    // Thirty seconds by chip, then ten more on the stepper.
    auto* duration = s->phaseView()->findChildren<GuessRootChips*>().value(1);
    ASSERT_TRUE(duration);
    click(duration->chips().at(0));
    pump();
    EXPECT_EQ(c->settings.peek().roundSeconds(), 30);
    auto* stepper = inView<GuessRootStepper>(s);
    ASSERT_TRUE(stepper);
    click(stepper->plusButton());
    pump();
    EXPECT_EQ(c->settings.peek().roundSeconds(), 40);
    EXPECT_EQ(inView<GuessRootStepper>(s)->caption(), QStringLiteral("مدة مخصصة (ثانية)"));
    shot("guess_match_settings");
    ASSERT_TRUE(inView<GuessRootStep>(s));
    click(inView<GuessRootStep>(s)->primaryButton());
    pump();

    // Turn one for the blue team: the intro, the countdown, then play by button, swipe and key.
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::turnIntro);
    EXPECT_TRUE(s->inRoundWorld());
    ASSERT_TRUE(inView<TurnIntroView>(s));
    EXPECT_EQ(inView<TeamNamePlate>(s)->name(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(inView<TurnIntroView>(s)->turnLine(), QStringLiteral("الجولة 1 من 2 · 40 ثانية"));
    shot("guess_turn_intro_blue");
    EXPECT_EQ(key(s, Qt::Key_Up), GameKeyResult::ignored);
    EXPECT_EQ(key(s, Qt::Key_Space), GameKeyResult::handled);
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::countdown);
    EXPECT_EQ(key(s, Qt::Key_Return), GameKeyResult::ignored);
    EXPECT_EQ(inView<TurnCountdownView>(s)->shownText(), QStringLiteral("3"));
    advance(1000);
    shot("guess_countdown_blue");
    advance(3000);
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::playing);
    PlayStage* stage = inView<PlayStage>(s);
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->statusText(), QStringLiteral("<b>x</b> • 00:40"));
    shot("guess_play_blue");
    click(stage->correctButton());
    pump();
    EXPECT_EQ(c->scoreOf(0), 10);
    EXPECT_TRUE(stage->flashVisible());
    shot("guess_flash_blue");
    advance(500);
    EXPECT_FALSE(stage->flashVisible());
    // A slow swipe up: one verdict at 74.4 px, none more until the finger comes back.
    stage->dragBy(-70);
    EXPECT_EQ(c->verdictCount.peek(), 1);
    stage->dragBy(-10);
    EXPECT_EQ(c->verdictCount.peek(), 2);
    stage->dragBy(-220);
    EXPECT_EQ(c->verdictCount.peek(), 2);
    stage->dragBy(280);
    stage->dragBy(-60);
    EXPECT_EQ(c->verdictCount.peek(), 3);
    stage->endDrag();
    EXPECT_EQ(stage->dragOffset(), 0);
    EXPECT_EQ(key(s, Qt::Key_Down), GameKeyResult::handled);
    EXPECT_EQ(c->turnSkippedCount(), 1);
    // The clock runs out: red from 5 seconds, the card on show counted as skipped.
    advance(35 * 1000);
    EXPECT_TRUE(inView<PlayStage>(s)->clockIsRed());
    advance(5 * 1000);
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::roundEnd);
    auto* end = inView<RoundEndView>(s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->headline(), QStringLiteral("انتهى الوقت!"));
    EXPECT_EQ(end->statTexts().value(1), QStringLiteral("↷ 2"));
    EXPECT_EQ(end->nextButton()->text(), QStringLiteral("ابدأ جولة النحل"));
    shot("guess_round_end_blue");
    EXPECT_EQ(key(s, Qt::Key_Up), GameKeyResult::ignored);
    EXPECT_EQ(key(s, Qt::Key_Space), GameKeyResult::handled);

    // Turn two for the green team.
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::turnIntro);
    shot("guess_turn_intro_green");
    key(s, Qt::Key_Return);
    advance(1000);
    shot("guess_countdown_green");
    advance(3000);
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::playing);
    shot("guess_play_green");
    while (c->phase.peek() == GuessRootPhase::playing) key(s, Qt::Key_Up);
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::roundEnd);
    EXPECT_EQ(inView<RoundEndView>(s)->headline(), QStringLiteral("انتهت جذور الدور"));
    EXPECT_EQ(inView<RoundEndView>(s)->nextButton()->text(), QStringLiteral("النتائج"));
    shot("guess_round_end_green");
    click(inView<RoundEndView>(s)->nextButton());
    ASSERT_TRUE(pumpUntil([&] { return c->phase.peek() == GuessRootPhase::results; }));
    pump();
    EXPECT_FALSE(s->inRoundWorld());
    auto* board = inView<ResultsBoard>(s);
    ASSERT_TRUE(board);
    ASSERT_EQ(board->teamRows().size(), 2);
    EXPECT_TRUE(board->isHighlighted(0));
    EXPECT_FALSE(board->isHighlighted(1));
    EXPECT_EQ(board->previousBestText(), QStringLiteral("أفضل نتيجة سابقة: 0"));
    shot("guess_results");
    click(board->reviewButton());
    pump();
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::review);
    EXPECT_EQ(inView<RootsReviewList>(s)->rows().size(), c->plays.peek().size());
    shot("guess_review");
}

TEST_F(GuessRootScreenTest, EscapeDuringATurnLeavesThePageAndRecordsNothing) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    GuessRootGameScreen* s = open();
    ASSERT_TRUE(s);
    s->controller()->openMatchSettings();
    s->controller()->startMatch();
    pump();
    key(s, Qt::Key_Return);
    advance(4000);
    ASSERT_EQ(s->controller()->phase.peek(), GuessRootPhase::playing);
    EXPECT_EQ(key(s, Qt::Key_Escape), GameKeyResult::handled);
    navtest::settle();
    EXPECT_FALSE(root->findChild<GuessRootGameScreen*>());
    advance(5000);
    EXPECT_EQ(reportsSent(), 0);
}

TEST(GuessRootResultsTest, TiedLeadersShareTheGoldAndTheFourthShowsItsDigit) {
    EXPECT_EQ(ResultsBoard::medalOf(1), QStringLiteral("🥇"));
    EXPECT_EQ(ResultsBoard::medalOf(3), QStringLiteral("🥉"));
    EXPECT_TRUE(ResultsBoard::medalOf(4).isEmpty());
    ResultsBoard::Inputs in;
    in.scores = {20, 20, 5};
    in.standings = GuessRootEngine::standings(in.scores);
    in.ranks = GuessRootEngine::ranks(in.scores);
    in.teamName = [](int i) { return QStringLiteral("فريق ") + QString::number(i + 1); };
    in.palette = guessRootPalette();
    ResultsBoard board(in);
    ASSERT_EQ(board.teamRows().size(), 3);
    EXPECT_TRUE(board.isHighlighted(0));
    EXPECT_TRUE(board.isHighlighted(1));
    EXPECT_FALSE(board.isHighlighted(2));
    EXPECT_EQ(PlayStage::clockText(75), QStringLiteral("01:15"));
    EXPECT_EQ(PlayStage::clockText(-3), QStringLiteral("00:00"));
    EXPECT_EQ(teamCountLabel(1), QStringLiteral("فريق واحد"));
    EXPECT_EQ(teamCountLabel(2), QStringLiteral("فريقان"));
    EXPECT_EQ(teamCountLabel(3), QStringLiteral("3 فرق"));
}
