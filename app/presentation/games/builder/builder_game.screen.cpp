/*
 * Joins a builder round to its page. Taps and keys go to the controller's toggleSlot, and the
 * round's state comes back through refresh, which builds a full set of stage inputs each time. The
 * stage drops inputs equal to its last ones, so a refresh that changes nothing costs little.
 */
#include "app/presentation/games/builder/builder_game.screen.h"

#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/builder/builder_game.controller.h"
#include "app/presentation/games/builder/widgets/builder_stage.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/letter_picks.h"
#include "app/presentation/games/shared/round_setup.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QKeyEvent>

namespace app {

GameKeyResult builderGameScreenOnBuilderKey(BuilderGameController& c, const QKeyEvent& event) {
    if (!GameKeys::isKeyDown(event) && !GameKeys::isKeyRepeat(event)) return GameKeyResult::ignored;
    // The deal is checked first because the tray is read through the round just below.
    if (!c.hasDeal() || !c.isPlaying()) return GameKeyResult::ignored;
    const auto toggle = [&c](int slot) { c.toggleSlot(slot); };
    return onLetterPickKey(event, {c.round.peek()->tray, c.selection.peek(), c.selection.peek(), toggle, toggle, [&c] { c.clearSelection(); }});
}

BuilderRoundView::BuilderRoundView(const GameSetupResult& setup, QWidget* parent)
    : GoalRoundViewOf(lookOf(QStringLiteral("root_builder")), parent) {
    // The controller is made before the stage, whose tap callback captures its pointer.
    BuilderGameController* c = own(makeRoundController<BuilderGameController>(setup));
    stage_ = new BuilderStage(look_.palette, [c](int i) { c->toggleSlot(i); });
    adopt();
    buildPage(stage_, nullptr);
}


// The get() calls with unused results mark the round and its stage as read, so a change in either
// refreshes the view; peek() then fetches the value.
void BuilderRoundView::refresh() {
    BuilderGameController* c = controller();
    const RoundPhase phase = c->phase.get();
    c->round.get();
    c->stage.get();
    const bool showing = c->showingSolutions.get();
    BuilderStage::Inputs in;
    if (c->round.peek()) in.tray = c->round.peek()->tray;
    // While solutions show, the marks follow the solution path instead of the player's picks, and
    // the blank word lets the slots empty.
    in.marked = showing ? c->solutionPath.get() : c->selection.get();
    in.word = showing ? QString() : c->currentWord();
    in.interactive = phase == RoundPhase::playing;
    in.shake = c->shakeTick.get();
    // The turn's colour applies during play only; at other times the slots fill without a glow.
    in.tint = phase == RoundPhase::playing ? c->turnColor() : std::nullopt;
    stage_->setInputs(in);
    GameRoundView::refresh();
}

GameKeyResult BuilderRoundView::onKey(const QKeyEvent& event) { return builderGameScreenOnBuilderKey(*controller(), event); }

QWidget* BuilderRoundView::buildEndSheet() {
    // The shared result is filled first, then the parts particular to this game are written over
    // it.
    GameResultInputs in = roundResultInputs();
    in.title = starsHeadline(in.stars, QStringLiteral("أحسنت! بلغت هدف الجولة"), QStringLiteral("اقتربت من الهدف"), QStringLiteral("انتهى الوقت"));
    // The root builder shows no streak badge: its rounds count no best streak.
    in.badges.clear();
    in.titleSections(QStringLiteral("جذور بنيتها"), QStringLiteral("جذور فاتتك"));
    return new GameResultSheet(in);
}

}  // namespace app
