/*
 * Connects the letter grid to a grid round. Pointer events go from the board to the controller,
 * and each refresh copies the controller's state back into the board as one set of inputs. The
 * same verdict also drives the shake around the grid, and the end sheet is filled from the shared
 * round results.
 */
#include "app/presentation/games/grid/grid_game.screen.h"

#include "app/presentation/games/grid/grid_game.controller.h"
#include "app/presentation/games/grid/widgets/letter_grid.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/round_setup.h"

namespace app {

namespace {

// The board's margin inside its field.
constexpr int kBoardMargin = 14;

}  // namespace

GridRoundView::GridRoundView(const GameSetupResult& setup, QWidget* parent)
    : GoalRoundViewOf(lookOf(QStringLiteral("root_grid")), parent) {
    GridGameController* c = own(makeRoundController<GridGameController>(setup));
    // The callbacks keep a plain pointer to the controller, so it must live as long as the board
    // can report cells.
    grid_ = new LetterGrid(look_.palette, [c](int i) { c->onCellEntered(i); }, [c] { c->clearPath(); });
    shake_ = ShakeOnTrigger::aroundMargin(grid_, kBoardMargin);
    adopt();
    buildPage(shake_, nullptr);
}


void GridRoundView::refresh() {
    GridGameController* c = controller();
    c->phase.get();
    c->round.get();
    c->stage.get();
    const bool reviewing = c->showingSolutions.get();
    LetterGrid::Inputs in;
    if (const std::optional<GridRound>& r = c->round.peek()) {
        in.letters = r->letters;
        in.width = r->size;
    }
    // During review of the solutions the lit cells come from the chosen solution, otherwise from
    // the player's own trace.
    in.lit = reviewing ? c->solutionPath.get() : c->path.get();
    in.result = c->submitResult.get();
    in.tint = c->turnColor();
    // Without a round the letters stay empty, so the board has no cells to draw.
    grid_->setInputs(in);
    // A word that is no solution, or one found before, shakes the grid.
    shake_->setRefused(in.result && *in.result != GridSubmitResult::accepted);
    GameRoundView::refresh();
}

QWidget* GridRoundView::buildEndSheet() {
    GameResultInputs in = roundResultInputs();
    // The star count picks between the two headlines, so it must already be in the inputs.
    in.title = starsHeadline(in.stars, QStringLiteral("أحسنت! بلغت هدف الجولة"), QStringLiteral("اقتربت من الهدف"));
    in.titleSections(QStringLiteral("جذور اكتشفتها"), QStringLiteral("جذور فاتتك"));
    return new GameResultSheet(in);
}

}  // namespace app
