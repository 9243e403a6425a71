/*
 * Connects the pair-matching controller to its board and to the shared round page. Taps travel
 * from the board to the controller, and refresh carries the controller's state back as one set of
 * board inputs plus a shake trigger. The end sheet is filled from the shared round result, with
 * wording of its own.
 */
#include "app/presentation/games/memory/memory_game.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/presentation/games/memory/memory_game.controller.h"
#include "app/presentation/games/memory/widgets/memory_board.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/round_setup.h"

namespace app {

namespace {

constexpr int kMemoryGameBoardMargin = 10;

GameRoundView::Look memoryLook() {
    GameRoundView::Look look = GameRoundView::lookOf(QStringLiteral("memory_pairs"));
    look.solutionsLabel = QStringLiteral("الأزواج");
    return look;
}

}  // namespace

MemoryRoundView::MemoryRoundView(const GameSetupResult& setup, QWidget* parent)
    : RoundViewOf(memoryLook(), parent) {
    MemoryGameController* c = own(makeRoundController<MemoryGameController>(setup));
    board_ = new MemoryBoard(look_.palette, [c](int id) { c->onCardTap(id); });
    // The board sits inside the shaking wrapper, so the page is given the wrapper and not the
    // board.
    shake_ = ShakeOnTrigger::aroundMargin(board_, kMemoryGameBoardMargin);
    adopt();
    buildPage(shake_, nullptr);
}

int MemoryRoundView::progressTotal() const { return controller()->pairCount(); }
std::optional<QString> MemoryRoundView::progressLabel() const {
    return QStringLiteral("كشفت ") + gameNumber(controller()->matchedPairs.peek().size()) + QStringLiteral(" من ") +
           arabicCount(controller()->pairCount(), nouns::pair(), ArabicCase::genitive) + QStringLiteral(" • محاولات ") +
           gameNumber(controller()->attempts.peek());
}
QString MemoryRoundView::restingMessage() const { return QStringLiteral("اقلب بطاقتين: كل زوج جذرٌ ومثله"); }

// Reads made with get() and then dropped are there to tie this refresh to those values. isFaceUp
// and selectedPairId use peek(), so a value they depend on must be named here too.
void MemoryRoundView::refresh() {
    MemoryGameController* c = controller();
    const RoundPhase phase = c->phase.get();
    c->round.get();
    c->faceUpCards.get();
    c->matchedPairs.get();
    c->hintedCards.get();
    c->attempts.get();
    const bool reviewing = c->showingSolutions.get();
    c->selectedSolution.get();
    const bool busy = c->isBusy.get();
    MemoryBoard::Inputs in;
    if (c->round.peek()) in.cards = c->round.peek()->cards;
    for (const MemoryCard& card : in.cards)
        if (c->isFaceUp(card.id)) in.faceUpIds.insert(card.id);
    in.matchedPairIds = c->matchedPairs.peek();
    in.hintedIds = c->hintedCards.peek();
    // A selection is passed on only during review, so a leftover one cannot mark a pair in play.
    in.selectedPairId = reviewing ? c->selectedPairId() : std::nullopt;
    in.tint = c->turnColor();
    // The board is told to refuse input while an attempt is being settled; onCardTap makes its own
    // checks as well.
    in.interactive = phase == RoundPhase::playing && !busy && !reviewing;
    board_->setInputs(in);
    // The trigger is empty again once the missed cards turn back, and the next miss brings a new
    // number.
    shake_->setTrigger(c->missTrigger.get());
    GameRoundView::refresh();
}

QWidget* MemoryRoundView::buildEndSheet() {
    MemoryGameController* c = controller();
    GameResultInputs in = roundResultInputs();
    in.title = starsHeadline(in.stars, QStringLiteral("أحسنت! كشفت كل الأزواج"), QStringLiteral("اقتربت من إتمام اللوحة"));
    // A subtitle already set by the shared result is kept; the attempts and pairs line only fills
    // the gap.
    if (!in.subtitle)
        in.subtitle = QStringLiteral("محاولات: ") + gameNumber(c->attempts.peek()) + QStringLiteral(" • أزواج: ") + gameNumber(c->pairCount());
    in.titleSections(QStringLiteral("أزواج كشفتها"), QStringLiteral("أزواج فاتتك"));
    return new GameResultSheet(in);
}

}  // namespace app
