/*
 * Builds the page of a letter swap round and keeps it in step with the controller. The constructor
 * creates and configures the controller, stacks the family line, the pattern row and the pad, then
 * hands the board to the shared round view. Input goes one way, from pad taps and typed letters
 * into onLetterTap(). The results come back through refresh(), which reads the controller's state
 * and pushes it into the widgets, so the widgets hold no game rules of their own.
 */
#include "app/presentation/games/swap/swap_game.screen.h"

#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/swap/swap_game.controller.h"
#include "app/presentation/games/swap/widgets/swap_board.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {

// The board
constexpr int kBoardMargin = 14;
constexpr int kBoardGap = 10;
constexpr double kFamilyLineSize = 13;
constexpr double kFamilyLineOpacity = 0.7;

}  // namespace

// The count tells apart two wrong taps on the same letter: the third and fourth wrong tap give
// keys starting with 3 and 4, so the shake can run again.
std::optional<QString> swapShakeKey(int wrongTaps, const QString& tapped, bool notARoot) {
    if (!notARoot) return std::nullopt;
    return QString::number(wrongTaps) + QLatin1Char(':') + tapped;
}

// An Arabic letter that the pad lacks is still reported as handled during play, though it taps
// nothing. Other keys, and keys pressed outside play, are left as ignored.
GameKeyResult onSwapKey(SwapGameController& c, const QKeyEvent& event) {
    if (!c.hasDeal() || !c.isPlaying()) return GameKeyResult::ignored;
    const std::optional<QString> letter = GameKeys::arabicLetterOf(event);
    if (!letter) return GameKeyResult::ignored;
    const QStringList pad = c.letters();
    if (const std::optional<int> at = GameKeys::pickLetter(pad, *letter)) c.onLetterTap(pad.at(*at));
    return GameKeyResult::handled;
}

SwapRoundView::SwapRoundView(const GameSetupResult& setup, QWidget* parent)
    : GoalRoundViewOf(lookOf(QStringLiteral("letter_swap"), QStringLiteral("تعذّر تحميل مجموعات التبديل")), parent) {
    SwapGameController* c = own(std::make_shared<SwapGameController>(findGameService<RootPoolService>(), findGameService<RootTopicsService>(),
                                                                      findGameService<GameScoresService>()));
    c->configure(setup);

    auto* board = new QWidget;
    auto* column = cardColumn(board, {kBoardMargin, kBoardMargin, kBoardMargin, kBoardMargin}, kBoardGap);
    family_ = new QLabel;
    family_->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Cairo"));
    f.setPixelSize(int(kFamilyLineSize));
    f.setWeight(QFont::Bold);
    family_->setFont(f);
    setTextColour(family_, withAlpha(Qt::white, kFamilyLineOpacity));
    column->addWidget(family_);
    row_ = new SwapPatternRow(look_.palette);
    shake_ = new ShakeOnTrigger(row_);
    shake_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The shaking wrapper is held at the row's own height, so the spare height goes to the pad,
    // which is the item with stretch.
    shake_->setFixedHeight(row_->sizeHint().height());
    column->addWidget(shake_);
    // The callback keeps a bare pointer to the controller, which this view holds through own();
    // the pad must not outlive it.
    pad_ = new AlphabetPad(look_.palette, [c](QString letter) { c->onLetterTap(letter); });
    column->addWidget(pad_, 1);

    // refresh() uses the label, the row, the shake and the pad without null checks, so all of them
    // have to exist before it can run.
    adopt();
    buildPage(board, nullptr);
}


void SwapRoundView::refresh() {
    SwapGameController* c = controller();
    const RoundPhase phase = c->phase.get();
    // The values of these bare get() calls are dropped on purpose: they tie the refresh to state
    // that the controller's helpers, such as familyLine() and solvedLetters(), read through
    // peek().
    c->round.get();
    c->foundRoots.get();
    c->stage.get();
    const bool reviewing = c->showingSolutions.get();
    const QString selected = c->selectedSolution.get();
    Q_UNUSED(selected);
    const QString tapped = c->tappedLetter.get();
    const std::optional<SwapTapResult> result = c->tapResult.get();
    family_->setText(c->familyLine());
    const std::optional<QColor> tint = c->turnColor();
    c->turn.get();
    // In the solutions review the slot shows the letter of the selected root and carries no
    // verdict, so it takes the neutral gold.
    if (reviewing) row_->setInputs(c->pattern(), c->varyingIndex(), c->selectedLetter(), std::nullopt, tint);
    else row_->setInputs(c->pattern(), c->varyingIndex(), tapped, result, tint);
    const std::optional<QString> key = swapShakeKey(c->wrongTaps.get(), tapped, result == SwapTapResult::notARoot);
    std::optional<int> trigger;
    if (key) {
        // Gives each new key the next whole number, the map's size before the insert: 0, then 1,
        // then 2. A refresh for some other reason finds the key again and yields the same number,
        // so it does not look like a new wrong tap.
        if (!shakeKeys_.contains(*key)) shakeKeys_.insert(*key, int(shakeKeys_.size()));
        trigger = shakeKeys_.value(*key);
    }
    shake_->setTrigger(trigger);
    AlphabetPadInputs pad;
    pad.letters = c->letters();
    pad.solved = c->solvedLetters();
    pad.wrong = c->wrongLetters.get();
    pad.ruledOut = c->ruledOutLetters.get();
    pad.tapped = tapped;
    pad.result = result;
    pad.highlighted = reviewing ? c->selectedLetter() : QString();
    pad.enabled = phase == RoundPhase::playing;
    pad_->setInputs(pad);
    GameRoundView::refresh();
}

GameKeyResult SwapRoundView::onKey(const QKeyEvent& event) { return onSwapKey(*controller(), event); }

QWidget* SwapRoundView::buildEndSheet() {
    SwapGameController* c = controller();
    GameResultInputs in = roundResultInputs();
    in.title = starsHeadline(in.stars, QStringLiteral("أحسنت! بلغت هدف الجولة"), QStringLiteral("اقتربت من الهدف"));
    // The family line only fills in when the shared inputs have not already set a subtitle.
    if (const QString family = c->familyLine(); !in.subtitle && !family.isEmpty()) in.subtitle = family;
    in.titleSections(QStringLiteral("جذور اكتشفتها"), QStringLiteral("جذور فاتتك"));
    return new GameResultSheet(in);
}

}  // namespace app
