/*
 * Holds one hand-made answer for each game that plays in a round view, keyed by the game's id. A
 * test opens a game, then passes its mouse hand and the open view to the answer, which finds the
 * right control, clicks it or traces over it, and reads the controller to tell whether the game
 * took it. The correct letters, paths and boxes come from the controller's own round, so the
 * answers fit whatever was dealt. Each one expects a round in play and the view of its own game.
 * The table is made once and shared by the lookup by id.
 */
#include "tests/app/presentation/games/rounds/mouse_answers.h"

#include "app/presentation/games/anagram/anagram_game.controller.h"
#include "app/presentation/games/anagram/anagram_game.screen.h"
#include "app/presentation/games/builder/builder_game.controller.h"
#include "app/presentation/games/builder/builder_game.screen.h"
#include "app/presentation/games/builder/widgets/builder_stage.h"
#include "app/presentation/games/cards/cards_game.controller.h"
#include "app/presentation/games/cards/cards_game.screen.h"
#include "app/presentation/games/cards/widgets/card_hand.h"
#include "app/presentation/games/circle/circle_game.controller.h"
#include "app/presentation/games/circle/circle_game.screen.h"
#include "app/presentation/games/circle/widgets/letter_wheel.h"
#include "app/presentation/games/crossword/crossword_game.controller.h"
#include "app/presentation/games/crossword/crossword_game.screen.h"
#include "app/presentation/games/crossword/widgets/crossword_clues.h"
#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/grid/grid_game.controller.h"
#include "app/presentation/games/grid/grid_game.screen.h"
#include "app/presentation/games/grid/widgets/letter_grid.h"
#include "app/presentation/games/matrix/matrix_game.controller.h"
#include "app/presentation/games/matrix/matrix_game.screen.h"
#include "app/presentation/games/matrix/widgets/matrix_board.h"
#include "app/presentation/games/memory/memory_game.controller.h"
#include "app/presentation/games/memory/memory_game.screen.h"
#include "app/presentation/games/memory/widgets/memory_board.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.controller.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.screen.h"
#include "app/presentation/games/odd_one_out/widgets/odd_option_board.h"
#include "app/presentation/games/quranic/quranic_game.controller.h"
#include "app/presentation/games/quranic/quranic_game.screen.h"
#include "app/presentation/games/quranic/widgets/quranic_sort_boxes.h"
#include "app/presentation/games/seek/seek_game.controller.h"
#include "app/presentation/games/seek/seek_game.screen.h"
#include "app/presentation/games/seek/widgets/seek_letter_board.h"
#include "app/presentation/games/swap/swap_game.controller.h"
#include "app/presentation/games/swap/swap_game.screen.h"
#include "app/presentation/games/swap/widgets/swap_board.h"

#include <stdexcept>

using namespace app;

namespace games_testing {

namespace {

// Gives null for a view of another type, and the answers use the result unchecked, so an id must
// be paired with the view of its own game.
template <typename View>
View* as(GameRoundView* v) {
    return qobject_cast<View*>(v);
}

}  // namespace

// A cell's centre is counted from the corner of the board's square, while the mouse works in the
// widget's coordinates, so the corner is added to each point. The order of the cells is kept, as
// it is the order of the trace.
QList<QPointF> MouseHand::centres(const CellTraceBoard* board, const QList<int>& cells) {
    QList<QPointF> out;
    for (int i : cells) out << board->square().topLeft() + board->centre(i);
    return out;
}

const QList<MouseCase>& mouseAnswers() {
    // Made on the first call and kept until the program ends, so it is ready whenever the test
    // parameters are gathered, and the references handed out by mouseAnswerFor stay valid.
    static const QList<MouseCase> cases = {
    {"anagram",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<AnagramRoundView>(v);
         t.click(view->guessChips().at(1));
         // The guess must be set with the round still playing: choosing a chip alone does not end
         // it.
         return view->controller()->phase.peek() == RoundPhase::playing && view->controller()->guess.peek().has_value();
     }},
    {"root_builder",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<BuilderRoundView>(v);
         // The tray is reached as an area of the stage, not as a widget of its own, so the click
         // is given a point.
         t.click(view->stage(), view->stage()->trayRect(0).center());
         return view->controller()->selection.peek().size() == 1;
     }},
    {"crossword",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<CrosswordRoundView>(v);
         CrosswordGameController* c = view->controller();
         // Counts on the round opening with a cell already selected, since the key's letter goes
         // there.
         const int cell = *c->selectedCell.peek();
         const QString letter = *c->round.peek()->cells.at(cell);
         // The keys stand in the same order as crosswordKeyboardLetters, so a letter's index finds
         // its key. The letter must be on that keyboard, as a missing one would give index -1.
         t.click(view->keyboard()->letterKeys().at(crosswordKeyboardLetters().indexOf(letter)));
         return c->typedLetters.peek().at(cell) == letter;
     }},
    {"word_wheel",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<CircleRoundView>(v);
         CircleGameController* c = view->controller();
         t.advance(1000);  // the entrance settles
         const QList<int> path = CircleEngine::pathFor(c->round.peek()->letters, c->round.peek()->solutions.ordered().first());
         QList<QPointF> points;
         // The wheel's centres are relative to its square, like those of the cell boards, and need
         // the same shift.
         for (int i : path) points << view->wheel()->square().topLeft() + view->wheel()->centers().at(i);
         t.trace(view->wheel(), points, 1);
         // The traced word is judged only after the verdict time, so foundRoots would still be
         // empty without this wait.
         t.advance(CircleGameController::kVerdictMs);
         return c->foundRoots.peek().size() == 1;
     }},
    {"letter_cards",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<CardsRoundView>(v);
         LetterCardView* first = view->hand()->cards().at(0);
         t.click(first);
         // Compares the whole selection, so a click that also picked up another card would not
         // pass.
         return view->controller()->selection.peek() == QList<int>{first->card().id};
     }},
    {"letter_swap",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<SwapRoundView>(v);
         const QString letter = view->controller()->family()->answerLetters().at(0);
         // The tile is found by the name it gives a screen reader. If none carries the letter,
         // nothing is clicked and the answer comes out false.
         for (QAbstractButton* tile : view->pad()->tiles())
             if (tile->accessibleName() == letter) t.click(tile);
         return view->controller()->foundRoots.peek().size() == 1;
     }},
    {"root_grid",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<GridRoundView>(v);
         GridGameController* c = view->controller();
         t.advance(800);
         // The path needs the grid's size as well as its letters, because which cells are
         // neighbours depends on the row length.
         const QList<int> path = GridEngine::pathFor(c->round.peek()->letters, c->round.peek()->size, c->round.peek()->solutions.ordered().first());
         t.trace(view->grid(), MouseHand::centres(view->grid(), path));
         t.advance(GridGameController::kVerdictMs);
         return c->foundRoots.peek().size() == 1;
     }},
    {"letter_matrix",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<MatrixRoundView>(v);
         t.advance(1000);
         MatrixBoard* board = view->board();
         // The middle of cell 0 in the board's unscaled measure. The next line scales it and adds
         // the box's origin, in that order, since the origin is already in widget coordinates.
         const QPointF middle = MatrixBoard::cellOrigin(0) + QPointF(MatrixBoard::kTile / 2, MatrixBoard::kTile / 2);
         t.click(board, board->boxOrigin() + middle * board->scale());
         // Compared with an optional holding 0, so that no selection at all is not mistaken for
         // cell 0.
         return view->controller()->selectedCell.peek() == std::optional<int>(0);
     }},
    {"root_seek",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<SeekRoundView>(v);
         t.advance(800);
         t.trace(view->board(), MouseHand::centres(view->board(), view->controller()->board.peek()->solutionPath));
         return view->controller()->lastResult.peek() == SeekSubmitResult::correct;
     }},
    {"memory_pairs",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<MemoryRoundView>(v);
         t.click(view->board()->tiles().at(0));
         return view->controller()->faceUpCards.peek().size() == 1;
     }},
    {"odd_one_out",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<OddOneOutRoundView>(v);
         OddOneOutGameController* c = view->controller();
         t.click(view->board()->tiles().at(c->currentQuestion()->oddIndex));
         // Stops here when the tile was not taken, so the next button is used only after an
         // answer.
         if (!c->answered.peek()) return false;
         // "السؤال التالي" moves on.
         t.click(view->nextButton());
         return c->questionIndex.peek() == 1;
     }},
    {"quranic_sort",
     [](MouseHand& t, GameRoundView* v) {
         auto* view = as<QuranicRoundView>(v);
         QuranicGameController* c = view->controller();
         // Read before the click, because placing the card may bring up another one.
         const bool inQuran = c->currentCard()->inQuran;
         t.click(inQuran ? view->boxes()->quranBox() : view->boxes()->otherBox());
         // An empty verdict and a wrong one both fail here; only a verdict of true passes.
         return c->placements.peek().size() == 1 && c->revealedVerdict.peek() == std::optional<bool>(true);
     }},
};
    return cases;
}

const MouseCase& mouseAnswerFor(const QString& id) {
    for (const MouseCase& c : mouseAnswers())
        if (id == QLatin1String(c.id)) return c;
    // A reference has to point at something, so an unknown id throws, which fails the test that
    // asked and names the id.
    throw std::out_of_range("no mouse answer for " + id.toStdString());
}

}  // namespace games_testing
