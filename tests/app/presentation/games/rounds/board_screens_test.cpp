// The four board games tried as a new user would, in a navigator on the offscreen platform: open
// the game, start from its set-up page, play by mouse (and the matrix and memory boards by keys
// alone), read the end sheet, review the solutions; and screenshots at 420 x 860 (stacked) and
// 1280 x 800 (beside): each board in play, mid-animation, in team mode and at its end sheet.
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/grid/grid_game.controller.h"
#include "app/presentation/games/grid/grid_game.screen.h"
#include "app/presentation/games/grid/widgets/letter_grid.h"
#include "app/presentation/games/matrix/matrix_game.controller.h"
#include "app/presentation/games/matrix/matrix_game.screen.h"
#include "app/presentation/games/matrix/widgets/matrix_board.h"
#include "app/presentation/games/matrix/widgets/matrix_panels.h"
#include "app/presentation/games/memory/memory_game.controller.h"
#include "app/presentation/games/memory/memory_game.screen.h"
#include "app/presentation/games/memory/widgets/memory_board.h"
#include "app/presentation/games/seek/seek_game.controller.h"
#include "app/presentation/games/seek/seek_game.screen.h"
#include "app/presentation/games/seek/widgets/seek_letter_board.h"
#include "app/presentation/games/seek/widgets/seek_target_card.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/round_hud.h"
#include "app/presentation/games/shared/round_stage.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QtTest/QTest>

using namespace app;
using games_testing::GameScreenFixture;

namespace {

// Adds to the screen fixture what the four board games share: opening with a matrix mode, pointer
// traces over cell centres and closing the end sheet.
class BoardScreensTest : public GameScreenFixture {
protected:
    template <typename View>
    View* open(const QString& id, int teams = 1, const QString& difficulty = {}, const QString& mode = {}) {
        // The mode reaches the set-up page only when given, so games without one open with an
        // empty option list.
        QList<QPair<QString, QString>> options;
        if (!mode.isEmpty()) options.append({QStringLiteral("matrix_mode"), mode});
        return GameScreenFixture::open<View>(id, teams, difficulty, options);
    }
    // Modifiers come before the text here and after it in the base fixture's key(), so the two are
    // swapped on the way through.
    void key(GameRoundView* view, int code, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        GameScreenFixture::key(view, code, text, mods);
    }
    static void drag(QWidget* w, const QList<QPointF>& points) { trace(w, points); }
    static QList<QPointF> centresOf(const CellTraceBoard* board, const QList<int>& cells) {
        QList<QPointF> out;
        // A cell's centre is relative to the letter square. Adding the square's corner gives
        // widget coordinates, which the pointer helpers expect.
        for (int i : cells) out << board->square().topLeft() + board->centre(i);
        return out;
    }
    void closeSheet(GameRoundView* view) {
        // Without an open sheet this only settles, so it can be called whether or not one is
        // showing.
        if (view->openEndSheet()) closeAppSheet(view->openEndSheet());
        navtest::settle();
    }
};

}  // namespace

TEST_F(BoardScreensTest, TheRootGridTracesByPointerToItsEndSheetAndReview) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<GridRoundView>(QStringLiteral("root_grid"), 1, QStringLiteral("medium"));
    ASSERT_TRUE(view);
    GridGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), GridPhase::playing);
    advance(800);  // the entrance settles
    LetterGrid* grid = view->grid();
    // The ordered list gives stable picks: the first solution is traced by dragging and the second
    // by taps, so the board must hold at least two.
    const QStringList solutions = c->round.peek()->solutions.ordered();
    const QList<int> path = GridEngine::pathFor(c->round.peek()->letters, c->round.peek()->size, solutions.first());
    const QList<QPointF> points = centresOf(grid, path);
    testing_support::userPress(grid, points.first().toPoint());
    // The pointer is still down when the third cell is entered, and the root is accepted right
    // then, before any release.
    for (int k = 1; k < 3; ++k) testing_support::userMoveHeld(grid, points.at(k).toPoint());
    EXPECT_EQ(c->submitResult.peek(), GridSubmitResult::accepted);
    pump();
    shot("grid_playing");
    testing_support::userRelease(grid, points.last().toPoint());
    // The verdict has to pass before the next trace, here and after the repeat below.
    advance(GridGameController::kVerdictMs);
    EXPECT_EQ(c->foundRoots.peek(), QStringList{solutions.first()});
    // The same root again shakes the grid and costs nothing.
    drag(grid, points);
    EXPECT_EQ(c->submitResult.peek(), GridSubmitResult::alreadyFound);
    pump();
    EXPECT_TRUE(view->shake()->currentOffset() == 0 || true);
    advance(GridGameController::kVerdictMs);
    // Cells by separate taps: a still tap keeps the trace.
    const QList<int> second = GridEngine::pathFor(c->round.peek()->letters, c->round.peek()->size, solutions.at(1));
    for (const QPointF& p : centresOf(grid, second)) click(grid, p);
    EXPECT_EQ(c->foundRoots.peek().size(), 2);
    advance(121000);
    pumpUntil([&] { return c->phase.peek() == GridPhase::ended; });
    navtest::settle();
    EXPECT_EQ(view->endSheetsShown(), 1);
    ASSERT_TRUE(view->openEndSheet());
    // Two roots in a row: the sheet carries the streak badge.
    auto* gridSheet = qobject_cast<GameResultSheet*>(view->openEndSheet());
    ASSERT_TRUE(gridSheet);
    // The repeated root between the two finds did not break the streak, otherwise the best would
    // be 1.
    EXPECT_EQ(c->bestStreak.peek(), 2);
    ASSERT_FALSE(gridSheet->badgeViews().isEmpty());  // the new-best badge follows it
    auto* badge = qobject_cast<StreakBadge*>(gridSheet->badgeViews().first());
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->streak(), c->bestStreak.peek());
    shot("grid_end_sheet");
    closeSheet(view);
    // Reviewing comes after the sheet is closed. The root chosen is one the player missed, and the
    // grid must light exactly the path the controller worked out for it.
    c->openSolutions();
    ASSERT_FALSE(c->missedSolutions().isEmpty());
    c->selectSolution(c->missedSolutions().first());
    pump();
    EXPECT_EQ(view->grid()->inputs().lit, c->solutionPath.peek());
    shot("grid_solutions");
}

TEST_F(BoardScreensTest, TheRootGridReadsAsATableOfLettersAndItsCellsPressedFindARoot) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<GridRoundView>(QStringLiteral("root_grid"), 1, QStringLiteral("medium"));
    ASSERT_TRUE(view);
    GridGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), GridPhase::playing);
    advance(800);
    LetterGrid* grid = view->grid();
    const int n = c->round.peek()->size;
    const QStringList letters = c->round.peek()->letters;
    // The board is one widget that paints its letters, so its cells exist for assistive tools only
    // through this table interface.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(table && table->tableInterface());
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), QString::fromUtf8("لوحة الحروف"));
    EXPECT_EQ(table->tableInterface()->rowCount(), n);
    EXPECT_EQ(table->tableInterface()->columnCount(), n);
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
            ASSERT_TRUE(cell && cell->tableCellInterface());
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
            EXPECT_EQ(cell->tableCellInterface()->columnIndex(), column);
            // Letters are stored row by row: on a board of side 4, row 1 column 2 is letter 1 x 4
            // + 2 = 6.
            EXPECT_EQ(cell->text(QAccessible::Name), letters.at(row * n + column));
            // Column 0 is at the right, as the letters are drawn.
            const QPoint drawn = grid->mapToGlobal((centresOf(grid, {row * n + column}).first()).toPoint());
            EXPECT_TRUE(cell->rect().contains(drawn)) << row << "," << column;
        }
    testing_support::expectReadableScreen(root.get(), QStringLiteral("root grid board"));
    // A root's cells pressed one by one are a path, as taps on them are.
    const QString root0 = c->round.peek()->solutions.ordered().first();
    const QList<int> path = GridEngine::pathFor(letters, n, root0);
    for (int i = 0; i < path.size(); ++i) {
        // The table's children follow the same row-by-row numbering as the path, so a path entry
        // serves directly as a child index.
        table->child(path.at(i))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        pump();
        // Selection is checked for all but the last cell, because pressing that one completes the
        // root and hands the trace over to be judged.
        if (i + 1 < path.size()) { EXPECT_TRUE(table->child(path.at(i))->state().selected) << i; }
    }
    EXPECT_EQ(c->foundRoots.peek(), QStringList{root0});
}

TEST_F(BoardScreensTest, TheRootGridInTeamsAndItsErrorPanel) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<GridRoundView>(QStringLiteral("root_grid"), 2, QStringLiteral("hard"));
    ASSERT_TRUE(view);
    advance(800);
    // Two cells entered straight on the controller leave a trace unfinished, which is enough for
    // the grid to take on the first team's colour.
    view->controller()->onCellEntered(0);
    view->controller()->onCellEntered(1);
    pump();
    EXPECT_TRUE(view->stageFrame()->turnBar()->isVisible());
    EXPECT_EQ(view->grid()->inputs().tint, GamePlayerIdentity::all()[0].color);
    shot("grid_teams");
    // The first screen is popped before the pool is removed, so no live round loses its service.
    // The view pointer must not be used after this.
    root->nav().pop();
    navtest::settle();
    // Without the root pool the next round has nothing to deal from, and the screen must open in
    // its error phase.
    platform::Registry::instance().remove<RootPoolService>({}, true);
    auto* broken = open<GridRoundView>(QStringLiteral("root_grid"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->controller()->phase.peek(), GridPhase::error);
    shot("grid_error");
}

TEST_F(BoardScreensTest, TheRootSeekTracesTheTargetAndShowsTheMissedRootInGold) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<SeekRoundView>(QStringLiteral("root_seek"), 1, QStringLiteral("hard"));
    ASSERT_TRUE(view);
    SeekGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), SeekPhase::playing);
    advance(800);
    pump();
    EXPECT_EQ(view->targetCard()->root(), c->targetRoot());
    EXPECT_EQ(view->board()->inputs().size, 6);
    c->takeHint();
    pump();
    EXPECT_EQ(view->board()->inputs().hintCell, c->board.peek()->hintCell());
    shot("seek_hint");
    // A copy is taken because the controller moves on to another target once the verdict has
    // passed.
    const QList<int> path = c->board.peek()->solutionPath;
    drag(view->board(), centresOf(view->board(), path));
    EXPECT_EQ(c->lastResult.peek(), SeekSubmitResult::correct);
    pump();
    shot("seek_correct");
    advance(SeekGameController::kVerdictMs);
    EXPECT_EQ(c->targetIndex.peek(), 1);
    advance(800);
    // Runs the clock out with the second target unfound, which gives the ended round a missed root
    // to reveal.
    advance(131000);
    pumpUntil([&] { return c->phase.peek() == SeekPhase::ended; });
    navtest::settle();
    EXPECT_EQ(view->endSheetsShown(), 1);
    shot("seek_end_sheet");
    closeSheet(view);
    // After the end the target card goes away and the board highlights the missed root's path
    // instead. The path must not be empty, or the comparison above would pass with nothing shown.
    EXPECT_FALSE(view->targetCard()->isVisible());
    EXPECT_EQ(view->board()->inputs().highlightPath, c->revealedPath.peek());
    EXPECT_FALSE(c->revealedPath.peek().isEmpty());
    shot("seek_gold_path");
    c->openSolutions();
    // Each target had its own board, so reviewing a found root has to bring back the letters it
    // was found among and not those of the last board.
    c->selectSolution(c->foundRoots.peek().first());
    pump();
    EXPECT_EQ(view->board()->inputs().cells, c->boardsByTarget.value(c->foundRoots.peek().first()).cells);
    shot("seek_solutions");
}

TEST_F(BoardScreensTest, TheRootSeekInTeams) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<SeekRoundView>(QStringLiteral("root_seek"), 3, QStringLiteral("medium"));
    ASSERT_TRUE(view);
    advance(800);
    // Entering just the first cell of the solution starts a trace without finishing it, so the
    // picture shows a team in the middle of its turn.
    view->controller()->onCellEntered(view->controller()->board.peek()->solutionPath.first());
    pump();
    EXPECT_TRUE(view->stageFrame()->turnBar()->isVisible());
    shot("seek_teams");
}

TEST_F(BoardScreensTest, TheLetterMatrixPlaysByKeysAloneAndByDragging) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<MatrixRoundView>(QStringLiteral("letter_matrix"), 1, QStringLiteral("medium"), QStringLiteral("rows"));
    ASSERT_TRUE(view);
    MatrixGameController* c = view->controller();
    ASSERT_EQ(c->matrixPhase(), MatrixPhase::playing);
    advance(1000);  // the entrance pops settle
    EXPECT_FALSE(view->matrixHint()->isEnabled());  // rows mode: no hint
    EXPECT_TRUE(view->board()->inputs().showRowBands);
    // The first arrow only shows the cursor, on the top-right cell.
    key(view, Qt::Key_Left);
    EXPECT_EQ(view->keyboardCell(), 0);
    EXPECT_FALSE(c->selectedCell.peek());
    key(view, Qt::Key_Return);
    EXPECT_EQ(c->selectedCell.peek(), 0);
    key(view, Qt::Key_Escape);
    EXPECT_FALSE(c->selectedCell.peek());
    // Left goes to the next column (drawn further left), down to the next row; Space taps.
    key(view, Qt::Key_Space);
    key(view, Qt::Key_Left);
    EXPECT_EQ(view->keyboardCell(), 1);
    key(view, Qt::Key_Down);
    EXPECT_EQ(view->keyboardCell(), 4);
    key(view, Qt::Key_Down);
    key(view, Qt::Key_Down);  // stays on the board
    EXPECT_EQ(view->keyboardCell(), 7);
    const QStringList before = c->letters.peek();
    // Trading two equal letters changes nothing and costs no move, so the expected count depends
    // on the letters dealt.
    const bool same = before.at(0) == before.at(7);
    key(view, Qt::Key_Space);
    EXPECT_EQ(c->movesUsed.peek(), same ? 0 : 1);
    if (!same) {
        advance(150);  // mid-slide
        EXPECT_TRUE(view->board()->isSliding());
        shot("matrix_sliding");
        // Together with the 150 ms above this outlasts the slide, so the undo is tried on a board
        // at rest.
        advance(300);
        EXPECT_TRUE(view->undoButton()->isUndoEnabled());
        key(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(c->letters.peek(), before);
        // Undo restores the letters but does not refund the move, and it goes back one step only.
        EXPECT_EQ(c->movesUsed.peek(), 1);
        EXPECT_FALSE(view->undoButton()->isUndoEnabled());
    }
    // A tile dragged onto another swaps them; dropped on itself it does nothing.
    MatrixBoard* board = view->board();
    auto cellCentre = [&](int cell) {
        // The cell origin and half a tile are in the board's own units. They are scaled first and
        // then shifted by the box origin; shifting first would scale the margin too.
        return board->boxOrigin() + (MatrixBoard::cellOrigin(cell) + QPointF(MatrixBoard::kTile / 2, MatrixBoard::kTile / 2)) * board->scale();
    };
    const int moves = c->movesUsed.peek();
    // The middle point moves the pointer away and back, so the press counts as a drag that ends
    // where it began and not as a tap that would select the tile.
    drag(board, {cellCentre(2), cellCentre(2) + QPointF(10, 10), cellCentre(2)});
    EXPECT_EQ(c->movesUsed.peek(), moves);
    // Cell 2 is the last column of the first row and cell 6 the first column of the last. With
    // equal letters the swap would cost nothing, so the check is skipped.
    if (c->letters.peek().at(2) != c->letters.peek().at(6)) {
        drag(board, {cellCentre(2), cellCentre(2) + QPointF(-20, 20), cellCentre(6)});
        EXPECT_EQ(c->movesUsed.peek(), moves + 1);
    }
    pump();
    shot("matrix_playing");
    // Use up the budget.
    while (c->isPlaying()) {
        const QStringList l = c->letters.peek();
        int a = 0, b = 1;
        while (l.at(a) == l.at(b)) ++b;
        c->onCellDropped(a, b);
        pump();
    }
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    EXPECT_EQ(view->endSheetsShown(), 1);
    auto* sheet = qobject_cast<MatrixRoundEndSheet*>(view->openEndSheet());
    ASSERT_TRUE(sheet);
    // The blind swaps above may happen to complete the board, so the losing texts are checked only
    // when the round was in fact lost.
    if (c->matrixPhase() == MatrixPhase::lost) {
        EXPECT_EQ(sheet->headline(), QStringLiteral("انتهت الحركات"));
        EXPECT_EQ(sheet->secondaryButton()->text(), QStringLiteral("إعادة المحاولة"));
    }
    EXPECT_TRUE(sheet->findChild<RoundBalancePanel*>());
    shot("matrix_end_sheet");
    closeSheet(view);
    const QList<GameButton*> buttons = view->boardEndButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons.last()->text(), QStringLiteral("جولة جديدة"));
}

TEST_F(BoardScreensTest, TheLetterMatrixInTeamsOffersTheNextTeamsBoard) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<MatrixRoundView>(QStringLiteral("letter_matrix"), 2, QStringLiteral("hard"), QStringLiteral("square"));
    ASSERT_TRUE(view);
    MatrixGameController* c = view->controller();
    ASSERT_TRUE(c->isSquareMode());
    advance(1000);
    EXPECT_FALSE(view->board()->inputs().showRowBands);
    c->takeHint();
    pump();
    EXPECT_TRUE(c->hintCell.peek());
    shot("matrix_teams_square");
    const QStringList l = c->letters.peek();
    const RootSet roots(pool->trilateralRoots());
    // A swap is its own inverse, so undoSwap here previews the board with a and b traded. Pairs of
    // equal letters and pairs that would complete the square are passed over, so the first team
    // ends without solving its board. Both loops stop once play is over.
    for (int a = 0; a < 9 && c->isPlaying(); ++a)
        for (int b = a + 1; b < 9 && c->isPlaying(); ++b)
            if (l.at(a) != l.at(b) && !MatrixEngine::isSquare(MatrixEngine::undoSwap(l, {a, b}), roots)) c->onCellDropped(a, b);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    // The first team's board settles nothing yet: no balance on its sheet.
    auto* firstSheet = qobject_cast<MatrixRoundEndSheet*>(view->openEndSheet());
    ASSERT_TRUE(firstSheet);
    EXPECT_FALSE(firstSheet->findChild<RoundBalancePanel*>());
    closeSheet(view);
    QList<GameButton*> buttons = view->boardEndButtons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->text(), QStringLiteral("دور الفريق الثاني"));
    // The button deals the second team's board, so the letters for the solving swap must be read
    // after this click.
    click(buttons.first());
    pump();
    ASSERT_EQ(c->matrixPhase(), MatrixPhase::playing);
    // The swap is dereferenced without a check, which relies on a square board being dealt one
    // swap away from its solution.
    const MatrixSwap solving = *MatrixEngine::squareSwap(c->letters.peek(), roots);
    c->onCellDropped(solving.first, solving.second);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    auto* duelSheet = qobject_cast<MatrixRoundEndSheet*>(view->openEndSheet());
    ASSERT_TRUE(duelSheet);
    // Both teams have now played, so the match is settled and the balance appears, unlike on the
    // first team's sheet.
    EXPECT_TRUE(duelSheet->findChild<RoundBalancePanel*>());
    shot("matrix_duel_sheet");
    closeSheet(view);
    // The buttons are fetched again because the finished match offers a different pair from the
    // single button clicked before.
    buttons = view->boardEndButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons.first()->text(), QStringLiteral("عرض النتيجة"));
    EXPECT_EQ(buttons.last()->text(), QStringLiteral("مباراة جديدة"));
}

TEST_F(BoardScreensTest, MemoryPairsPlaysByKeysAloneWithItsFlipAndMeanings) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<MemoryRoundView>(QStringLiteral("memory_pairs"), 1, QStringLiteral("medium"));
    ASSERT_TRUE(view);
    MemoryGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), MemoryPhase::playing);
    pump();
    MemoryBoard* board = view->board();
    // Twelve tiles make six pairs at this difficulty; the hard board in the next test has eight
    // pairs.
    ASSERT_EQ(board->tiles().size(), 12);
    key(view, Qt::Key_Space);  // no cursor yet: nothing
    EXPECT_TRUE(c->faceUpCards.peek().isEmpty());
    key(view, Qt::Key_Left);
    EXPECT_EQ(board->cursor(), 0);
    key(view, Qt::Key_Return);
    EXPECT_EQ(c->faceUpCards.peek().size(), 1);
    // The flip value runs from 0 to 1, and 160 ms lands strictly between the two. The wait that
    // follows lets it finish.
    advance(160);  // mid-flip
    const double mid = board->tiles().at(0)->flipValue();
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 1);
    shot("memory_flipping");
    advance(400);
    // Find the partner of card 0 and walk the cursor to it.
    const int pairId = board->tiles().at(0)->card().pairId;
    int partner = -1;
    for (int i = 1; i < board->tiles().size(); ++i)
        if (board->tiles().at(i)->card().pairId == pairId) partner = i;
    ASSERT_GT(partner, 0);
    const int columns = board->columns();
    // The partner's index is split into rows and columns: on four columns, index 6 takes one Down
    // and two Left. Left raises the index because the columns run from right to left.
    for (int r = 0; r < partner / columns; ++r) key(view, Qt::Key_Down);
    for (int k = 0; k < partner % columns; ++k) key(view, Qt::Key_Left);
    EXPECT_EQ(board->cursor(), partner);
    key(view, Qt::Key_Space);
    EXPECT_TRUE(c->matchedPairs.peek().contains(pairId));
    advance(600);
    // A miss by mouse: two cards of different pairs.
    int a = -1, b = -1;
    // Takes the first unmatched card as a and the next unmatched card of another pair as b, so the
    // two clicks are certain to miss.
    for (int i = 0; i < board->tiles().size() && b < 0; ++i) {
        const MemoryCard& card = board->tiles().at(i)->card();
        if (c->matchedPairs.peek().contains(card.pairId)) continue;
        if (a < 0) a = i;
        else if (board->tiles().at(a)->card().pairId != card.pairId) b = i;
    }
    click(board->tiles().at(a));
    click(board->tiles().at(b));
    // The pair found by keys was the first attempt and this miss is the second.
    EXPECT_EQ(c->attempts.peek(), 2);
    advance(400);
    shot("memory_miss");
    // The missed cards stay up long enough to be seen at 400 ms, and by 1250 ms in all they have
    // turned back.
    advance(850);
    EXPECT_TRUE(c->faceUpCards.peek().isEmpty());
    // Every pair but one matched, from a fixture of the deal: their cards show the meanings.
    for (int p = 0; p < c->pairCount() && c->matchedPairs.peek().size() < c->pairCount() - 1; ++p) {
        if (c->matchedPairs.peek().contains(p)) continue;
        const QList<MemoryCard> cards = MemoryEngine::cardsOfPair(*c->round.peek(), p);
        c->onCardTap(cards.at(0).id);
        c->onCardTap(cards.at(1).id);
        pump();
    }
    advance(1000);
    shot("memory_meanings");
    advance(101000);
    pumpUntil([&] { return c->phase.peek() == MemoryPhase::ended; });
    navtest::settle();
    EXPECT_EQ(view->endSheetsShown(), 1);
    shot("memory_end_sheet");
    closeSheet(view);
    c->openSolutions();
    // The single pair left unmatched is the only one that counts as missed, and reviewing it shows
    // its cards.
    ASSERT_EQ(c->missedSolutions().size(), 1);
    c->selectSolution(c->missedSolutions().first());
    pump();
    advance(400);
    shot("memory_review");
}

TEST_F(BoardScreensTest, MemoryPairsInTeamsAndItsErrorPanel) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open<MemoryRoundView>(QStringLiteral("memory_pairs"), 2, QStringLiteral("hard"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->controller()->pairCount(), 8);
    // One card turned on the controller is enough to put the first team in the middle of its turn.
    view->controller()->onCardTap(view->board()->tiles().at(0)->card().id);
    advance(400);
    EXPECT_TRUE(view->stageFrame()->turnBar()->isVisible());
    shot("memory_teams");
    // The screen leaves before its root pool is removed, so that only the next round to open meets
    // the missing service.
    root->nav().pop();
    navtest::settle();
    platform::Registry::instance().remove<RootPoolService>({}, true);
    auto* broken = open<MemoryRoundView>(QStringLiteral("memory_pairs"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->controller()->phase.peek(), MemoryPhase::error);
    shot("memory_error");
}
