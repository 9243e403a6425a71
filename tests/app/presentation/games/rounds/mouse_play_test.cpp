// Every game started and answered with the mouse alone, as a user's hand does it: a press, the
// event loop running (the page's keyboard scope at work meanwhile), then the release. A control
// that drops its press while held would click nothing here.
#include "app/presentation/games/guess_root/guess_root_game.controller.h"
#include "app/presentation/games/guess_root/guess_root_game.screen.h"
#include "app/presentation/games/guess_root/widgets/guess_root_controls.h"
#include "app/presentation/games/guess_root/widgets/guess_root_turn.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/widgets/game_card.h"
#include "app/presentation/games/controllers/games.controller.h"
#include "app/presentation/games/games.tab.h"
#include "tests/app/presentation/games/rounds/mouse_answers.h"
#include "tests/support/async.h"
#include "tests/support/semantics_audit.h"

#include <QPointer>
#include <QScrollBar>

using namespace app;
using games_testing::MouseCase;
using games_testing::MouseHand;

namespace {

// The fixture is itself the mouse hand, so a test passes *this to the answer, and the parameter
// brings the game's id and answer together.
class MousePlayTest : public MouseHand, public ::testing::WithParamInterface<MouseCase> {};

// This game has its own screen and phases instead of a round view, so it is not in the shared
// table and is played step by step below.
class GuessRootMouseTest : public MouseHand {};

class HubMouseTest : public MouseHand {};

}  // namespace

TEST_P(MousePlayTest, StartsFromItsSetUpPageAndTakesAnAnswerByAUsersClick) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    const MouseCase& game = GetParam();
    // Opens the game and clicks its start button; a null view means the round was never reached,
    // so nothing below could be checked.
    auto* view = open<GameRoundView>(QString::fromLatin1(game.id));
    ASSERT_TRUE(view) << "the start button took no click";
    const RoundPhase phase = view->roundController()->phase.peek();
    // Some games are in the guessing phase when they first wait for the player, so either phase
    // counts as started.
    ASSERT_TRUE(phase == RoundPhase::playing || phase == RoundPhase::guessing);
    EXPECT_TRUE(game.answer(*this, view)) << "the answer control took no click";
    // After the click the page's keys work again.
    EXPECT_TRUE(view->scaffold()->keyboardScope()->hasFocus());
}

TEST_P(MousePlayTest, TheRoundEndSheetClosedByEscapeGivesThePageItsKeysBack) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    const MouseCase& game = GetParam();
    auto* view = open<GameRoundView>(QString::fromLatin1(game.id));
    ASSERT_TRUE(view) << "the start button took no click";
    view->showEndSheet();
    ASSERT_TRUE(pumpUntil([&] { return view->openEndSheet() != nullptr; }));
    pump();
    // Turns null when the sheet is destroyed, which is how the test learns that it closed. A plain
    // pointer would be left dangling.
    QPointer<QWidget> sheet = view->openEndSheet();
    // The key goes to whatever has the focus, as a real key press would, and to the sheet only
    // when nothing has it.
    testing_support::userKey(QApplication::focusWidget() ? QApplication::focusWidget() : sheet.data(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !sheet; })) << "Escape left the round-end sheet open";
    pump();
    EXPECT_TRUE(view->scaffold()->keyboardScope()->hasFocus())
        << "the keys went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

TEST_P(MousePlayTest, ItsSetUpPageAndItsBoardReadToAScreenReader) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    const MouseCase& game = GetParam();
    const QString id = QString::fromLatin1(game.id);
    ASSERT_TRUE(openGameScreen(id));
    // The set-up page has to be in place before it is read; the same window is read again after
    // the start, once for each page.
    navtest::settle();
    ASSERT_TRUE(setupPage());
    testing_support::expectReadableScreen(root.get(), id + QStringLiteral(" set-up"));
    click(setupPage()->startButton());
    navtest::settle();
    auto* view = root->findChild<GameRoundView*>();
    ASSERT_TRUE(view);
    // Without this wait the reading could be done on the loading view instead of the board.
    pumpUntil([&] { return view->roundController()->phase.peek() != RoundPhase::loading; });
    pump();
    testing_support::expectReadableScreen(root.get(), id + QStringLiteral(" board"));
}

// Each game becomes a test named by its id. Test names allow only letters, digits and underscores,
// so a new id must keep to these, and ids must not repeat.
INSTANTIATE_TEST_SUITE_P(EveryGame, MousePlayTest, ::testing::ValuesIn(games_testing::mouseAnswers()),
                         [](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.id); });

TEST_F(GuessRootMouseTest, ItsStepsItsTurnAndAVerdictTakeAUsersClicksAndItsKeysWorkAfter) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    ASSERT_TRUE(openGameScreen(QStringLiteral("guess_root")));
    navtest::settle();
    auto* s = root->findChild<GuessRootGameScreen*>();
    ASSERT_TRUE(s);
    GuessRootGameController* c = s->controller();
    ASSERT_TRUE(pumpUntil([&] { return c->phase.peek() != GuessRootPhase::loading; }));
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::howToPlay);
    // Looked up afresh on each call, because the phase view changes with the phase. The view may
    // be the step itself or hold it, and findChild searches only below a widget, so the view is
    // tried first.
    auto step = [&]() -> GuessRootStep* {
        if (auto* own = qobject_cast<GuessRootStep*>(s->phaseView())) return own;
        return s->phaseView() ? s->phaseView()->findChild<GuessRootStep*>() : nullptr;
    };
    ASSERT_TRUE(step());
    click(step()->primaryButton());
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::matchSettings) << "the how-to-play step took no click";
    // Fetched again after the click: the step used before belonged to the how-to-play phase.
    GuessRootStep* settings = step();
    ASSERT_TRUE(settings);
    click(settings->primaryButton());
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::turnIntro) << "the match start took no click";
    auto* intro = s->phaseView()->findChild<TurnIntroView*>();
    ASSERT_TRUE(intro);
    click(intro->startButton());
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::countdown) << "the turn start took no click";
    // Moves the virtual clock past the countdown, which has to run out before the verdict buttons
    // come into play.
    advance(4000);
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::playing);
    auto* stage = s->phaseView()->findChild<PlayStage*>();
    ASSERT_TRUE(stage);
    click(stage->correctButton());
    EXPECT_EQ(c->verdictCount.peek(), 1) << "the verdict button took no click";
    // One right verdict is worth 10, credited to the first team.
    EXPECT_EQ(c->scoreOf(0), 10);
    // The turn's keys after the click: down skips the root on show.
    testing_support::userKey(stage, Qt::Key_Down);
    EXPECT_EQ(c->turnSkippedCount(), 1);
}

TEST_F(HubMouseTest, AGameCardOfTheHubTakesAUsersClickAndItsRoundStartsByClicksToo) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    // Registered before the view is built, so that the hub finds its controller in place.
    platform::Registry::instance().put(std::make_shared<GamesController>(pool, scores));
    GamesView hub(56);
    hub.resize(700, 900);
    hub.show();
    navtest::settle();
    GameCard* card = nullptr;
    // The card is picked by object name, so the test does not depend on where the hub places it.
    for (GameCard* c : hub.grid()->cards())
        if (c->objectName() == QStringLiteral("games.card.letter_swap")) card = c;
    ASSERT_TRUE(card);
    click(card);
    navtest::settle();
    // The card's click leads to the game's set-up page and not straight into a round, so the start
    // button still has to be clicked.
    ASSERT_TRUE(pumpUntil([&] { return setupPage() != nullptr; })) << "the card took no click";
    EXPECT_EQ(root->nav().current().name, QStringLiteral("/games/letter_swap"));
    click(setupPage()->startButton());
    navtest::settle();
    auto* view = root->findChild<GameRoundView*>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(pumpUntil([&] { return view->roundController()->phase.peek() == RoundPhase::playing; }));
    // Borrows the table's answer for this game, to show that a round reached through the hub plays
    // like one opened directly.
    EXPECT_TRUE(games_testing::mouseAnswerFor(QStringLiteral("letter_swap")).answer(*this, view));
}

TEST_F(HubMouseTest, LeavingAGameBringsTheHubBackWhereTheUserLeftItsList) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    platform::Registry::instance().put(std::make_shared<GamesController>(pool, scores));
    // The hub is the window's page, as in the app: the navigator gives its focus back on return.
    root.reset();
    navtest::settle();
    root = std::make_unique<platform::NavRoot>();
    root->resize(560, 700);
    root->setLayoutDirection(Qt::RightToLeft);
    // With animations off, a page change is complete once events settle, and positions can be read
    // at once.
    root->nav().setAnimationsEnabled(false);
    platform::Page hubPage = navtest::page("/main");
    hubPage.screen = [] { return new GamesView(56); };
    root->nav().setRoutes({hubPage});
    navtest::resultOf(root->nav().offAll("/main"));
    root->show();
    // Focus is given only in an active window, and the last check here is about focus, so the
    // window is made active and its exposure awaited.
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    navtest::settle();
    auto* hub = root->findChild<GamesView*>();
    ASSERT_TRUE(hub);
    QScrollArea* list = hub->body()->gridList();
    // Guarded, because the hub may replace its cards while the game is open; the last line then
    // finds null and not a dead card.
    QPointer<GameCard> card;
    for (GameCard* c : hub->grid()->cards())
        if (c->objectName() == QStringLiteral("games.card.anagram")) card = c;
    ASSERT_TRUE(card);
    // The user scrolls the list until the card shows, short of the list's end.
    list->ensureWidgetVisible(card.data());
    pump();
    const int before = list->verticalScrollBar()->value();
    // Strictly between the two ends, so that a list sent back to the top, or down to its end,
    // could not pass for one left in place.
    ASSERT_GT(before, 0);
    ASSERT_LT(before, list->verticalScrollBar()->maximum());
    click(card.data());
    navtest::settle();
    ASSERT_TRUE(pumpUntil([&] { return setupPage() != nullptr; })) << "the card took no click";
    // A round finished meanwhile: its score is on record when the hub comes back.
    (void)testing_support::runTask(scores->recordRound(QStringLiteral("anagram"), 60000, 3, 3, 120));
    testing_support::userKey(setupPage(), Qt::Key_Escape);
    navtest::settle();
    ASSERT_TRUE(pumpUntil([&] { return root->nav().current().name == QStringLiteral("/main"); }));
    pump();
    EXPECT_EQ(list->verticalScrollBar()->value(), before);
    // The card is checked for null before its focus is read, so a card destroyed in the meantime
    // fails the test without being touched.
    EXPECT_TRUE(card && card->hasFocus()) << "the card that opened the game no longer has the keyboard";
}
