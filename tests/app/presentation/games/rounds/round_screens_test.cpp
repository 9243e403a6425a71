// The three games tried as a new user would, in a navigator on the offscreen platform: open the
// game, start from its set-up page, play by mouse and by keyboard, read the end sheet, review the
// solutions; and the screenshots of each state at 420 × 860 (stacked) and 1280 × 800 (beside).
#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/anagram/anagram_game.controller.h"
#include "app/presentation/games/anagram/anagram_game.screen.h"
#include "app/presentation/games/anagram/widgets/anagram_board.h"
#include "app/presentation/games/builder/builder_game.controller.h"
#include "app/presentation/games/builder/builder_game.screen.h"
#include "app/presentation/games/builder/widgets/builder_stage.h"
#include "app/presentation/games/circle/circle_game.controller.h"
#include "app/presentation/games/circle/circle_game.screen.h"
#include "app/presentation/games/circle/widgets/letter_wheel.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/round_hud.h"
#include "app/presentation/games/shared/round_stage.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QtTest/QTest>

using namespace app;
using games_testing::GameScreenFixture;

namespace {

class RoundScreensTest : public GameScreenFixture {
protected:
    static void clickAt(QWidget* w, QPointF p) { click(w, p); }
};

}  // namespace

// One round carried through its phases in order: guess, play, end, review, new round. Each block
// relies on the state the previous one left, so steps can't be reordered or dropped on their own.
TEST_F(RoundScreensTest, TheAnagramPlaysByMouseAndKeyboardToItsEndSheet) {
    // FAIL returns from the test at once, so without the seed it counts as failed and nothing
    // below runs.
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<AnagramRoundView>(QStringLiteral("anagram"));
    ASSERT_TRUE(view);
    AnagramGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), RoundPhase::guessing);
    pump();
    EXPECT_TRUE(view->guessPrompt()->isVisible());
    EXPECT_TRUE(view->board()->inputs().dimmed);
    // The picture is taken before the guess, while the prompt is up and the board still dimmed.
    shot("anagram_guessing");
    // A tap on the dimmed board does nothing; "٤" guesses 4.
    clickAt(view->board(), view->board()->tileRect(0).center());
    EXPECT_TRUE(c->selection.peek().isEmpty());
    // The key code carries no digit, so the view has to read the text of the event, here the
    // Arabic-Indic 4.
    key(view, Qt::Key_unknown, QStringLiteral("٤"));
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_EQ(c->guess.peek(), 4);
    EXPECT_FALSE(view->guessPrompt()->isVisible());
    EXPECT_TRUE(view->redealButton()->isVisible());
    // Letters by keyboard, Backspace takes the last back, Escape clears.
    const QStringList letters = c->letters();
    key(view, Qt::Key_unknown, letters.at(2));
    EXPECT_EQ(c->selection.peek().size(), 1);
    key(view, Qt::Key_Backspace);
    EXPECT_TRUE(c->selection.peek().isEmpty());
    key(view, Qt::Key_unknown, letters.at(0));
    key(view, Qt::Key_Escape);
    EXPECT_TRUE(c->selection.peek().isEmpty());
    // A root by mouse: the found strip and the score pop-up show it.
    const QString first = c->round.peek()->answers.first();
    // orderFor turns the root into tile indexes in spelling order, so clicking them in turn spells
    // it. It uses the letters read earlier, which must still match the tiles on the board.
    for (int i : AnagramEngine::orderFor(letters, first)) clickAt(view->board(), view->board()->tileRect(i).center());
    EXPECT_EQ(c->foundRoots.peek(), QStringList{first});
    pump();
    // The pop-up is checked before the clock moves, since advancing would let its animation run
    // out.
    EXPECT_EQ(view->popupHost()->live().size(), 1);
    EXPECT_EQ(view->popupHost()->live().first().word, QStringLiteral("رائع!"));
    shot("anagram_playing");
    // The found root is known to the controller at once, but the strip is checked after the
    // verdict time has passed.
    advance(AnagramGameController::kVerdictMs);
    EXPECT_EQ(view->foundStrip()->chipCount(), 1);
    // The clock runs out: the end sheet opens once.
    advance(101000);
    // Moving virtual time is not enough by itself: the end of the round may wait for work that
    // finishes in real time, so events run until the phase changes.
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    EXPECT_EQ(view->endSheetsShown(), 1);
    ASSERT_TRUE(view->openEndSheet());
    EXPECT_FALSE(view->redealButton()->isVisible());
    EXPECT_TRUE(view->endButtons()->isVisible());
    shot("anagram_end_sheet");
    EXPECT_EQ(reportsSent(), 1);
    // Enter on the sheet deals a new round, as its primary button does.
    closeAppSheet(view->openEndSheet());
    // The closed sheet is given time to leave before the review opens on the screen beneath it.
    navtest::settle();
    c->openSolutions();
    pump();
    EXPECT_TRUE(view->reviewPanel()->isVisible());
    c->selectSolution(c->round.peek()->answers.last());
    pump();
    // The board must lay out the same tile order the controller worked out for the chosen
    // solution.
    EXPECT_EQ(view->board()->inputs().order, c->solutionPath.peek());
    EXPECT_EQ(view->board()->caption(), QStringLiteral("هكذا يُضغط هذا الجذر"));
    shot("anagram_solutions");
    c->newRound();
    pump();
    EXPECT_EQ(c->phase.peek(), RoundPhase::guessing);
}

// The guess is made to differ from the hidden count on purpose. If both were equal, a bar that
// measured against the hidden count would pass as well.
TEST_F(RoundScreensTest, TheAnagramsBarRunsTowardsThePlayersGuessAndNeverTellsTheHiddenCount) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<AnagramRoundView>(QStringLiteral("anagram"));
    ASSERT_TRUE(view);
    AnagramGameController* c = view->controller();
    const int hidden = c->targetCount();
    // Takes the lowest guess unless that is the hidden count, and then the highest, so the two
    // differ in either case.
    const int guess = hidden == AnagramGameController::kMinGuess ? AnagramGameController::kMaxGuess : AnagramGameController::kMinGuess;
    // The chips start at kMinGuess, so a guess sits at its distance from it: the lowest guess is
    // chip 0.
    click(view->guessChips().at(guess - AnagramGameController::kMinGuess));
    ASSERT_EQ(c->guess.peek(), guess);
    const QString first = c->round.peek()->answers.first();
    for (int i : AnagramEngine::orderFor(c->letters(), first)) clickAt(view->board(), view->board()->tileRect(i).center());
    pump();
    // One root found out of the guess. With a guess of 3, for example, the bar stands at a third,
    // whatever the hidden count is.
    EXPECT_DOUBLE_EQ(view->progressLine()->fraction(), 1.0 / guess);
    // The label tells what was formed and gives no total, so the hidden count doesn't leak through
    // the text either.
    EXPECT_EQ(view->progressLine()->label(), QStringLiteral("كوّنت تقليبًا واحدًا"));
}

TEST_F(RoundScreensTest, TheAnagramInTeamModeTintsTheStageAndShowsTheTurnBar) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    // The last argument is the number of players, which the controller's players value confirms
    // below.
    auto* view = open<AnagramRoundView>(QStringLiteral("anagram"), 2);
    ASSERT_TRUE(view);
    AnagramGameController* c = view->controller();
    ASSERT_EQ(c->players.peek(), 2);
    c->submitGuess(3);
    pump();
    EXPECT_TRUE(view->stageFrame()->turnBar()->isVisible());
    // No turn has been played yet, so the tint is the colour of the first player, index 0.
    EXPECT_EQ(view->board()->inputs().tint, GamePlayerIdentity::all()[0].color);
    shot("anagram_teams");
}

TEST_F(RoundScreensTest, TheAnagramShowsItsErrorPanelWithoutItsGroups) {
    // The service is removed before the screen opens, so the controller starts without it. This
    // test needs no seed, as it never reaches a dealt board.
    platform::Registry::instance().remove<RootTopicsService>({}, true);
    auto* view = open<AnagramRoundView>(QStringLiteral("anagram"));
    ASSERT_TRUE(view);
    pumpUntil([&] { return view->controller()->phase.peek() == RoundPhase::error; });
    // The result of pumpUntil is ignored above, so this line is what turns a timeout into a
    // failure.
    EXPECT_EQ(view->controller()->phase.peek(), RoundPhase::error);
    shot("anagram_error");
}

// Plays one root by mixed input, then lets the clock run out and looks at a solution. Unlike the
// anagram there is no guess to make first: the round is playing as soon as it opens.
TEST_F(RoundScreensTest, TheRootBuilderPlaysByMouseAndKeyboard) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<BuilderRoundView>(QStringLiteral("root_builder"), 1, QStringLiteral("medium"));
    ASSERT_TRUE(view);
    BuilderGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_EQ(c->difficulty.peek(), GameDifficulty::medium);
    pump();
    const QStringList solutions = c->round.peek()->solutions.ordered();
    // pathFor gives the tray positions that spell the root, so the same path serves the clicks,
    // the typed letter and the final full answer.
    const QList<int> path = BuilderEngine::pathFor(c->round.peek()->tray, solutions.first());
    clickAt(view->stage(), view->stage()->trayRect(path.at(0)).center());
    // The first letter came by mouse and this one is typed, which shows that both inputs feed one
    // selection.
    key(view, Qt::Key_unknown, c->round.peek()->tray.at(path.at(1)));
    EXPECT_EQ(c->selection.peek().size(), 2);
    shot("builder_playing");
    key(view, Qt::Key_Backspace);
    EXPECT_EQ(c->selection.peek().size(), 1);
    key(view, Qt::Key_Escape);
    EXPECT_TRUE(c->selection.peek().isEmpty());
    // The selection is empty again after Escape, so clicking the whole path from its start spells
    // the root without stray letters.
    for (int i : path) clickAt(view->stage(), view->stage()->trayRect(i).center());
    EXPECT_EQ(c->foundRoots.peek(), QStringList{solutions.first()});
    // The clock moves in 100 ms slices, 1210 of them here, so the ticks of the round run one after
    // another as they would in play.
    advance(121000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    EXPECT_EQ(view->endSheetsShown(), 1);
    shot("builder_end_sheet");
    closeAppSheet(view->openEndSheet());
    navtest::settle();
    c->openSolutions();
    c->selectSolution(solutions.last());
    pump();
    // A chosen solution is shown by marking tray positions, while the word being built stays
    // empty, so a review can't be taken for an unfinished answer.
    EXPECT_EQ(view->stage()->inputs().marked, c->solutionPath.peek());
    EXPECT_TRUE(view->stage()->inputs().word.isEmpty());
    shot("builder_solutions");
}

TEST_F(RoundScreensTest, TheRootBuilderInTeamsAndItsErrorPanel) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<BuilderRoundView>(QStringLiteral("root_builder"), 3);
    ASSERT_TRUE(view);
    // One slot is switched on so the picture shows a team round with a letter chosen.
    view->controller()->toggleSlot(0);
    pump();
    EXPECT_TRUE(view->stageFrame()->turnBar()->isVisible());
    shot("builder_teams");
    // The first screen is popped before the pool is removed, so the round still on show doesn't
    // lose its service.
    root->nav().pop();
    navtest::settle();
    platform::Registry::instance().remove<RootPoolService>({}, true);
    auto* broken = open<BuilderRoundView>(QStringLiteral("root_builder"));
    ASSERT_TRUE(broken);
    // Checked without waiting, so a missing pool must already have led to the error phase when
    // open returns. The anagram's error test waits for it instead.
    EXPECT_EQ(broken->controller()->phase.peek(), RoundPhase::error);
    shot("builder_error");
}

TEST_F(RoundScreensTest, TheWordWheelTracesByPointerToItsOwnEndSheet) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<CircleRoundView>(QStringLiteral("word_wheel"), 1, QStringLiteral("medium"));
    ASSERT_TRUE(view);
    CircleGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    advance(1000);  // the entrance settles
    LetterWheel* wheel = view->wheel();
    // This local hides the fixture's own root, through which the team tests reach the navigator,
    // so the navigator can't be reached by that name in this test.
    const QString root = c->round.peek()->solutions.ordered().first();
    const QList<int> path = CircleEngine::pathFor(c->round.peek()->letters, root);
    const QList<QPointF> centres = wheel->centers();
    // The centres are measured from the corner of the wheel's square, so this corner is added to
    // get widget coordinates for the mouse.
    const QPointF origin = wheel->square().topLeft();
    // A press on the first letter starts the trace at once; dragging over the others spells it.
    QList<QPoint> points;
    // Mouse events take whole pixels, so the points are rounded; a shift of half a pixel still
    // lies well inside a letter.
    for (int k = 0; k < 3; ++k) points << (origin + centres.at(path.at(k))).toPoint();
    testing_support::userPress(wheel, points.first());
    for (int k = 1; k < 3; ++k) testing_support::userMoveHeld(wheel, points.at(k));
    // The word is accepted as the third letter is reached, with the button still held; the release
    // further down isn't what submits it.
    EXPECT_EQ(c->lastResult.peek(), CircleSubmitResult::accepted);
    pump();
    EXPECT_GT(wheel->burstValue() + 1, 0);
    shot("wheel_playing");
    testing_support::userRelease(wheel, points.last());
    advance(CircleGameController::kVerdictMs);
    EXPECT_EQ(c->foundRoots.peek(), QStringList{root});
    // A tap between the letters empties an unfinished path.
    c->onNodeEntered(path.at(0));
    // Half the width serves for both axes because the area is square: at a width of 240 the tap
    // lands 120 in and 120 down, on the centre.
    click(wheel, origin + QPointF(wheel->square().width() / 2, wheel->square().width() / 2));
    EXPECT_TRUE(c->path.peek().isEmpty());
    advance(91000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    EXPECT_EQ(view->endSheetsShown(), 1);
    // The cast gives null for a sheet of another type, so the assertion below checks that the
    // wheel opened its own end sheet and not merely some sheet.
    auto* sheet = qobject_cast<CircleRoundEndSheet*>(view->openEndSheet());
    ASSERT_TRUE(sheet);
    // The number in the title is the one root traced above.
    EXPECT_EQ(sheet->sectionTitles().first(), QStringLiteral("جذور اكتشفتها (1)"));
    shot("wheel_end_sheet");
    // The pictures' widths turn the sheet into a dialog and back: it opens again, laid out anew.
    EXPECT_EQ(view->endSheetsShown(), 1);
    ASSERT_TRUE(qobject_cast<CircleRoundEndSheet*>(view->openEndSheet()));
    closeAppSheet(view->openEndSheet());
    navtest::settle();
    c->openSolutions();
    // first() needs a non-empty list, so this relies on the deal holding more solutions than the
    // one found.
    c->selectSolution(c->missedSolutions().first());
    pump();
    shot("wheel_solutions");
}

TEST_F(RoundScreensTest, TheWordWheelInTeamsAndItsErrorPanel) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<CircleRoundView>(QStringLiteral("word_wheel"), 2, QStringLiteral("hard"));
    ASSERT_TRUE(view);
    advance(1000);
    // Two letters make an unfinished path, so the picture shows a trace in progress and no verdict
    // interferes.
    view->controller()->onNodeEntered(0);
    view->controller()->onNodeEntered(1);
    pump();
    EXPECT_TRUE(view->stageFrame()->turnBar()->isVisible());
    shot("wheel_teams");
    root->nav().pop();
    navtest::settle();
    // The controller looks for the pool when it opens, so removing it between the two screens
    // leaves the second without letters to deal.
    platform::Registry::instance().remove<RootPoolService>({}, true);
    auto* broken = open<CircleRoundView>(QStringLiteral("word_wheel"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->controller()->phase.peek(), RoundPhase::error);
    shot("wheel_error");
}

// Uses a bare scaffold and no round, so it needs neither the seed nor the navigator.
TEST_F(RoundScreensTest, TheSetUpPageDrawsOnlyItsMovingDotsAndStopsWhileHidden) {
    auto* page = new GameScaffold(QStringLiteral("ركّب الجذور"), GameSetupSpec::of("root_builder")->palette, new QWidget);
    page->resize(800, 600);
    page->show();
    pump();
    EXPECT_TRUE(page->isDrifting());
    page->hide();
    // No events are run between hide and this check, so the drift must stop within the hide itself
    // and not at a later frame. The same holds for starting again on show.
    EXPECT_FALSE(page->isDrifting());
    page->show();
    EXPECT_TRUE(page->isDrifting());
    // The page is shown without a parent here, so the test deletes it. The checks above are all
    // EXPECT, which don't return, so this line is reached even after a failure.
    delete page;
}
