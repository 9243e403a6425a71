/*
 * Builds the page of a letter cards round and keeps it matched to the round's controller. The
 * constructor makes the controller and the widgets once; refresh() then copies the controller's
 * state into them. Taps, keys and the new-hand button change nothing on the page themselves: they
 * call the controller, and the next refresh shows the outcome. When the round is over,
 * buildEndSheet() turns the same controller's state into the result sheet.
 */
#include "app/presentation/games/cards/cards_game.screen.h"

#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/cards/cards_game.controller.h"
#include "app/presentation/games/cards/widgets/card_hand.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/letter_picks.h"
#include "app/presentation/games/shared/round_hud.h"
#include "app/presentation/games/shared/round_setup.h"
#include "app/presentation/games/shared/round_stage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {

// The stage
constexpr int kStageGap = 12;
constexpr int kPromptSize = 13;
constexpr int kStuckSize = 14;

}  // namespace

// Restates the hand as tiles for the shared key handler. Letters and used tiles go by position in
// the hand, picks by card id: with ids 7, 3, 9 and card 9 picked, usedTiles is {2} and picks is
// {9}.
GameKeyResult onCardsKey(CardsGameController& c, const QKeyEvent& event) {
    if (!c.isPlaying()) return GameKeyResult::ignored;
    const QList<LetterCard>& hand = c.hand.peek();
    LetterPicks p{.picks = c.selection.peek()};
    for (int i = 0; i < hand.size(); ++i) {
        p.letters << hand.at(i).letter;
        if (p.picks.contains(hand.at(i).id)) p.usedTiles << i;
    }
    // The handler answers with a position here but with a card id in takeBack, so only this one is
    // looked up in the hand.
    p.pickTile = [&c, &hand](int at) { c.toggleCard(hand.at(at).id); };
    p.takeBack = [&c](int id) { c.toggleCard(id); };
    p.clear = [&c] { c.clearSelection(); };
    return onLetterPickKey(event, p);
}

CardsRoundView::CardsRoundView(const GameSetupResult& setup, QWidget* parent)
    : RoundViewOf(lookOf(QStringLiteral("letter_cards")), parent) {
    // Made before the widgets, whose callbacks capture this pointer.
    CardsGameController* c = own(makeRoundController<CardsGameController>(setup));

    auto* stage = new QWidget;
    auto* column = cardColumn(stage, {8, 8, 8, 8}, kStageGap);
    column->addStretch(1);
    hand_ = new CardHand(look_.palette, [c](int id) { c->toggleCard(id); });
    shake_ = new ShakeOnTrigger(hand_);
    column->addWidget(shake_);
    QColor dim(Qt::white);
    dim.setAlphaF(0.6f);
    prompt_ = arcadeLabel(QString(), kPromptSize, QFont::Bold, dim);
    column->addWidget(prompt_);
    stuck_ = arcadeLabel(QString(), kStuckSize, QFont::Bold, kArcadeRed);
    stuck_->setText(QStringLiteral("لا يوجد جذر ممكن في يدك"));
    column->addWidget(stuck_);
    newHand_ = new GameButton(QStringLiteral("يد جديدة (\u2066\u22123\u2069 بطاقات)"), look_.palette, false, [c] { c->redeal(); });
    column->addWidget(newHand_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    adopt();
    buildPage(stage, nullptr);
    // No hints, no message line and no solutions review in this game.
    hintButton()->hide();
    messageLine()->hide();
    // The button is found by its caption, so this text must stay equal to the one the end buttons
    // are built with.
    for (GameButton* b : endButtons()->findChildren<GameButton*>())
        if (b->text() == QStringLiteral("الحلول")) b->hide();
}

int CardsRoundView::progressTotal() const { return controller()->config().pileSize; }

void CardsRoundView::refresh() {
    CardsGameController* c = controller();
    const bool playing = c->phase.get() == RoundPhase::playing;
    // The value is dropped; the get() marks the turn as something this refresh depends on, since
    // the tint below changes with it.
    c->turn.get();
    CardHandInputs in;
    in.cards = c->hand.get();
    in.selection = c->selection.get();
    in.interactive = playing;
    in.tint = playing ? c->turnColor() : std::nullopt;
    hand_->setInputs(in);
    // Measured after setInputs(), because the height follows from the number of card views. The
    // floor of 300 keeps a width not yet laid out from stacking the cards singly: at 300, three
    // fit in a line.
    shake_->setFixedHeight(hand_->heightForWidth(std::max(shake_->width(), 300)));
    shake_->setTrigger(c->shakeTick.get());
    c->pile.get();
    const bool stuck = playing && c->isStuck();
    stuck_->setVisible(stuck);
    newHand_->setVisible(stuck);
    // Outside play stuck is false as well, so prompt, notice and button are all hidden.
    prompt_->setVisible(playing && !stuck);
    const int picked = int(in.selection.size());
    prompt_->setText(picked > 0 ? QStringLiteral("اختر ") + arabicCount(3 - picked, nouns::otherCard(), ArabicCase::accusative)
                                : QStringLiteral("اختر ثلاث بطاقات لتكوّن جذرًا"));
    GameRoundView::refresh();
    if (!c->hasDeal() || c->showingSolutions.peek()) return;
    // The pile's progress, and each laid root once.
    const int size = c->config().pileSize;
    // The bar counts cards gone from the pile while the text counts those left: 12 left of 30
    // gives 18 of 30. Cards in the hand are not counted as left.
    progressLine()->setProgress(size - c->cardsLeft(), size, RoundStage::required,
                                QStringLiteral("بقي ") + gameNumber(c->cardsLeft()) + QStringLiteral(" من ") +
                                    arabicCount(size, nouns::card(), ArabicCase::genitive));
    QStringList once;
    for (const QString& root : c->foundRoots.peek())
        if (!once.contains(root)) once << root;
    foundStrip()->setRoots(once, 0);
}

GameKeyResult CardsRoundView::onKey(const QKeyEvent& event) { return onCardsKey(*controller(), event); }

QWidget* CardsRoundView::buildEndSheet() {
    CardsGameController* c = controller();
    GameResultInputs in = roundResultInputs();
    // Only a cleared pile earns the top headline; three stars without it say time ran out.
    const QString timeUp = QStringLiteral("انتهى الوقت");
    in.title = c->clearedDeck.peek() ? QStringLiteral("أفرغت الكومة بالكامل!")
                                     : starsHeadline(c->starsEarned(), timeUp, QStringLiteral("أحسنت! قاربت على إفراغ الكومة"), timeUp);
    // A subtitle already set by the shared inputs wins over the count of cards left.
    if (!in.subtitle && !c->clearedDeck.peek())
        in.subtitle = QStringLiteral("بقي ") + arabicCount(c->cardsLeft(), nouns::card()) + QStringLiteral(" في الكومة.");
    // Repeats stay in this list, so the title counts lays: a root laid twice adds two here but one
    // entry to the strip in refresh().
    in.foundRoots = c->laidRoots();
    in.foundTitle = countedTitle(QStringLiteral("جذور وضعتها"), in.foundRoots.size());
    // The piles have nothing to review: no missed roots and no solutions button.
    in.missedRoots = {};
    in.onShowSolutions = {};
    return new GameResultSheet(in);
}

}  // namespace app
