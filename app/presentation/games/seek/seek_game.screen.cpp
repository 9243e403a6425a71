/*
 * Binds one round controller to the letter board and the target card. The constructor hands the
 * board two callbacks, so traced cells travel down to the controller, and its reactive values come
 * back up through refresh(), which turns them into one board input set, the card's target and the
 * shake's refused flag. The view keeps no round state of its own. When a round ends,
 * buildEndSheet() fills the shared result inputs with this game's headline and its found and
 * missed roots.
 */
#include "app/presentation/games/seek/seek_game.screen.h"

#include "app/presentation/games/seek/seek_game.controller.h"
#include "app/presentation/games/seek/widgets/seek_letter_board.h"
#include "app/presentation/games/seek/widgets/seek_target_card.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/round_setup.h"

namespace app {

namespace {

// The board's margin inside its field, and the board's share of a stacked page.
constexpr int kBoardMargin = 14;
constexpr double kStageShare = 0.52;

GameRoundView::Look seekLook() {
    GameRoundView::Look look = GameRoundView::lookOf(QStringLiteral("root_seek"));
    look.stageShare = kStageShare;
    return look;
}

}  // namespace

SeekRoundView::SeekRoundView(const GameSetupResult& setup, QWidget* parent)
    : RoundViewOf(seekLook(), parent) {
    SeekGameController* c = own(makeRoundController<SeekGameController>(setup));
    // Both callbacks hold the raw controller pointer, so the controller has to live for as long as
    // the board can report cells.
    board_ = new SeekLetterBoard(look_.palette, [c](int i) { c->onCellEntered(i); }, [c] { c->clearPath(); });
    shake_ = ShakeOnTrigger::aroundMargin(board_, kBoardMargin);
    card_ = new SeekTargetCard(look_.palette);
    adopt();
    buildPage(shake_, nullptr, nullptr, card_);
}

int SeekRoundView::progressTotal() const { return controller()->goalCount(); }
std::optional<QString> SeekRoundView::progressLabel() const {
    return QStringLiteral("وجدت ") + gameNumber(controller()->foundRoots.peek().size()) + QStringLiteral(" من ") +
           gameNumber(controller()->goalCount());
}
int SeekRoundView::stripSlots() const { return controller()->goalCount(); }

void SeekRoundView::refresh() {
    SeekGameController* c = controller();
    const RoundPhase phase = c->phase.get();
    // Reads whose results are dropped are made for the read itself: get() is the tracked form, as
    // opposed to peek(), so a change of board, target or picked solution also leads back here.
    c->board.get();
    c->targetIndex.get();
    const bool reviewing = c->showingSolutions.get();
    c->selectedSolution.get();
    SeekLetterBoard::Inputs in;
    // With no visible board the inputs keep their defaults: no cells, size 4 and target length 3.
    if (const std::optional<SeekBoard> shown = c->visibleBoard()) {
        in.cells = shown->cells;
        in.size = shown->size;
        in.targetLength = int(shown->target.size());
    }
    // A review shows a picked solution only, so the player's own trace and the hint are blanked
    // and the gold path switches from the revealed root to that solution.
    in.path = reviewing ? QList<int>{} : c->path.get();
    in.hintCell = reviewing ? std::nullopt : c->shownHintCell.get();
    in.highlightPath = reviewing ? c->solutionPath.get() : c->revealedPath.get();
    in.verdict = c->lastResult.get();
    board_->setInputs(in);
    card_->setVisible(phase != RoundPhase::ended);
    card_->setTarget(c->targetRoot(), c->targetMeaning.get(), c->turnColor());
    // Every wrong trace shakes once: the verdict clears between two of them.
    shake_->setRefused(in.verdict && *in.verdict != SeekSubmitResult::correct);
    GameRoundView::refresh();
}

QWidget* SeekRoundView::buildEndSheet() {
    SeekGameController* c = controller();
    GameResultInputs in = roundResultInputs();
    in.title = starsHeadline(in.stars, QStringLiteral("أحسنت! وجدت كل الجذور"), QStringLiteral("اقتربت من الهدف"));
    const QStringList missed = c->missedTargets();
    // A subtitle already set by the shared inputs wins over this one.
    if (!in.subtitle && !missed.isEmpty()) in.subtitle = QStringLiteral("الجذر الذي أفلت منك مضاء على اللوحة بالذهبي");
    in.foundTitle = countedTitle(QStringLiteral("جذور وجدتها"), in.foundRoots.size());
    in.missedRoots = missed;
    in.missedTitle = QStringLiteral("أفلت منك");
    // With nothing found and nothing missed there is no solution to list, so the callback is
    // emptied.
    if (in.foundRoots.isEmpty() && missed.isEmpty()) in.onShowSolutions = {};
    return new GameResultSheet(in);
}

}  // namespace app
