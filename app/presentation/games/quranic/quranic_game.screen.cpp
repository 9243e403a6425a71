/*
 * Joins the sorting controller to its widgets. Box taps and horizontal arrows both end in the
 * controller's place(), and refresh() carries the resulting state back into the boxes, the card,
 * the recap and the progress line. The constructor has a fixed order: controller first, then the
 * widgets whose callbacks hold it, then the shared page, whose column is rearranged once it
 * exists. When a round is over, buildEndSheet() sums it up and can lead on to the recap.
 */
#include "app/presentation/games/quranic/quranic_game.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/quranic/quranic_game.controller.h"
#include "app/presentation/games/quranic/widgets/quranic_card_face.h"
#include "app/presentation/games/quranic/widgets/quranic_recap_panel.h"
#include "app/presentation/games/quranic/widgets/quranic_sort_boxes.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/round_setup.h"
#include "app/presentation/games/shared/round_stage.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr double kBoardShare = 0.54;

GameRoundView::Look quranicLook() {
    GameRoundView::Look look = GameRoundView::lookOf(QStringLiteral("quranic_sort"), QStringLiteral("تعذّر تحميل قائمة الجذور غير الواردة في القرآن"));
    look.title = QStringLiteral("ورد في القرآن أم لا؟");
    look.stageShare = kBoardShare;
    return look;
}

QString cardsText(int correct, int total) {
    return QStringLiteral("أصبت في ") + QString::number(correct) + QStringLiteral(" من ") + arabicCount(total, nouns::root(), ArabicCase::genitive);
}

}  // namespace

GameKeyResult quranicGameScreenOnKey(QuranicGameController& c, const QKeyEvent& event, Qt::LayoutDirection direction) {
    // The pair is a horizontal and a vertical step; no step, or one with a vertical part, is
    // passed on.
    const std::optional<std::pair<int, int>> step = GameKeys::stepOf(event, direction);
    // Held arrows sort one card only: repeats are passed on.
    if (!step || step->first == 0 || step->second != 0 || !GameKeys::isKeyDown(event) || c.phase.peek() != RoundPhase::playing)
        return GameKeyResult::ignored;
    if (c.isRevealing()) return GameKeyResult::handled;
    // A step back in reading order points at the start side, where "ورد في القرآن" stands.
    c.place(step->first == -1);
    // Also returned when place() turns the card down, for instance while a meaning question is
    // open, so the arrow does not reach another handler.
    return GameKeyResult::handled;
}

QuranicRoundView::QuranicRoundView(const GameSetupResult& setup, QWidget* parent) : RoundViewOf(quranicLook(), parent) {
    QuranicGameController* c = own(makeRoundController<QuranicGameController>(setup));

    card_ = new QuranicCardFace(look_.palette);
    // The callbacks here and below hold the plain controller pointer, so the controller must
    // outlive every widget that can still call them.
    boxes_ = new QuranicSortBoxes(look_.palette, [c](bool inQuran) { c->place(inQuran); });
    shake_ = new ShakeOnTrigger(boxes_);

    recap_ = new QuranicRecapPanel(look_.palette, {[c] { c->closeRecap(); }, [c] { c->newRound(); },
                                                   [](QString root) { openRootDetailFromGame(root); }});
    recapScroll_ = plainScrollArea(nullptr, {.clearViewport = false});
    // The scroll area, its viewport (addressed by Qt's own object name) and the panel are separate
    // widgets, so each needs its own transparent background for the page to show through.
    recapScroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                               "QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }"));
    recap_->setStyleSheet(QStringLiteral("QWidget#quranicRecap { background: transparent; }"));
    // From here the scroll area owns the panel; recap_ only points to it.
    recapScroll_->setWidget(recap_);

    adopt();
    // Has to come before the lookup below: card_ was made without a parent, so until the page is
    // built there is no column to find.
    buildPage(shake_, nullptr, recapScroll_, card_);
    // The card takes the free height between the progress line and the message line; this game
    // keeps no strip of found roots.
    if (auto* column = qobject_cast<QVBoxLayout*>(card_->parentWidget() ? card_->parentWidget()->layout() : nullptr)) {
        // Taken out and put back at index 1, which makes the progress line the second item of the
        // column. If the card's parent has no QVBoxLayout, the cast gives null and the page keeps
        // its shared order.
        column->removeWidget(progressLine());
        column->insertWidget(1, progressLine());
        column->setStretchFactor(card_, 1);
        column->setStretchFactor(foundStrip(), 0);
    }
    foundStrip()->hide();

    // A right placement pops its points over the score pill; a wrong one pops nothing.
    connect(&c->placements, &platform::RxBase::changed, this, [this, c] {
        // place() stores lastAward before it changes placements, so the popup shows the points of
        // this very placement; a wrong one stored 0.
        if (c->lastAward.peek() > 0 && popupHost()) popupHost()->show(c->lastAward.peek());
    });
}

bool QuranicRoundView::showsExtraInfo() const { return controller()->showingRecap.peek(); }

int QuranicRoundView::progressTotal() const { return controller()->cardCount(); }

std::optional<QString> QuranicRoundView::progressLabel() const {
    const QuranicGameController* c = controller();
    const int total = c->cardCount();
    // The inner max keeps the upper bound at 1 or more when no card is dealt. During the reveal of
    // the third card cardIndex is still 2, so the label says 3 until the next card comes.
    const int position = c->phase.peek() == RoundPhase::ended ? total : std::clamp(c->cardIndex.peek() + 1, 1, std::max(total, 1));
    return QStringLiteral("الجذر ") + QString::number(position) + QStringLiteral(" من ") + QString::number(total);
}


QString QuranicRoundView::restingMessage() const {
    return controller()->phase.peek() == RoundPhase::ended ? QStringLiteral("اعرض «الحلول» لتقرأ ما كان صوابًا")
                                                          : QStringLiteral("أين يوضع هذا الجذر؟");
}

// Cards never reached are listed too, with no placement: if the round stops after 4 of 7, the last
// three entries have none.
QList<QuranicRecapEntry> QuranicRoundView::recapEntries() const {
    const QuranicGameController* c = controller();
    const QList<QuranicCard> cards = c->cards();
    const QList<bool>& placed = c->placements.peek();
    QList<QuranicRecapEntry> out;
    for (int i = 0; i < cards.size(); ++i)
        out << QuranicRecapEntry{cards.at(i).root, cards.at(i).inQuran, i < placed.size() ? std::optional<bool>(placed.at(i)) : std::nullopt,
                                 c->explanationFor(cards.at(i))};
    return out;
}

void QuranicRoundView::refresh() {
    QuranicGameController* c = controller();
    const RoundPhase phase = c->phase.get();
    c->round.get();
    c->cardIndex.get();
    // The size also serves as the shake trigger. Wrong answers on the third and fourth cards give
    // 3 and then 4, so the second is a new value and not a repeat.
    const QList<bool>& placed = c->placements.get();
    const std::optional<bool> revealed = c->revealedPlacement.get();
    // Has three states: none outside a reveal, otherwise true or false. The comparison with false
    // below holds only for a stored false, so the boxes stay still when there is no verdict.
    const std::optional<bool> verdict = c->revealedVerdict.get();
    const bool recap = c->showingRecap.get();
    c->turn.get();
    if (c->hasDeal()) {
        // Each wrong placement shakes the boxes once.
        shake_->setTrigger(verdict == false ? std::optional<int>(int(placed.size())) : std::nullopt);
        QuranicSortBoxes::Inputs boxes;
        // Matches the reveal guard in place(), so the boxes look closed for as long as a tap would
        // be ignored.
        boxes.enabled = phase == RoundPhase::playing && !revealed;
        boxes.revealedPlacement = revealed;
        boxes.revealedVerdict = verdict;
        boxes.placedInQuran = c->placedInQuran();
        boxes.placedOutsideQuran = c->placedOutsideQuran();
        boxes_->setInputs(boxes);
        QuranicCardFace::Inputs face;
        const std::optional<QuranicCard> card = c->currentCard();
        // An empty root is what makes the card face show the tally, so it is left empty once the
        // round has ended, although cardIndex still points at a card.
        face.root = phase != RoundPhase::ended && card ? card->root : QString();
        face.verdicts = c->verdicts();
        face.tally = cardsText(c->correctCount(), c->cardCount());
        face.glow = c->turnColor();
        card_->setInputs(face);
        // The entries look up a meaning for each Quranic card, so they are built only while the
        // recap is open.
        if (recap) recap_->setEntries(recapEntries(), c->correctCount());
    }
    GameRoundView::refresh();
    // Runs after the base refresh, so these are the last values set on the line. The bar counts
    // settled cards while the label names the card on show.
    if (c->hasDeal() && !recap)
        progressLine()->setProgress(c->settledCount(), c->cardCount(), RoundStage::required, progressLabel());
}

GameKeyResult QuranicRoundView::onKey(const QKeyEvent& event) { return quranicGameScreenOnKey(*controller(), event, layoutDirection()); }

QWidget* QuranicRoundView::buildEndSheet() {
    QuranicGameController* c = controller();
    // Without a deal there is nothing to sum up, so the caller gets an empty widget and not a null
    // pointer.
    if (c->cardCount() == 0) return new QWidget;
    GameResultInputs in = roundResultInputs();
    in.title = starsHeadline(in.stars, QStringLiteral("صنّفتها كلها صوابًا!"), QStringLiteral("أخطأت في القليل"));
    QString sub = cardsText(c->correctCount(), c->cardCount()) + QStringLiteral(" — وردت منها ") + QString::number(c->quranicDealt()) +
                  QStringLiteral(" في القرآن");
    // Text already supplied by roundResultInputs() is kept, on a line below the tally.
    if (in.subtitle) sub += QStringLiteral("\n") + *in.subtitle;
    in.subtitle = sub;
    in.foundRoots = c->solvedQuranicRoots();
    in.missedRoots = c->missedQuranicRoots();
    in.titleSections(QStringLiteral("جذور قرآنية أصبتها"), QStringLiteral("جذور قرآنية فاتتك"));
    // openRecap() acts only in the ended phase, which is the phase this sheet belongs to.
    in.onShowSolutions = afterClosingEndSheet(this, [c] { c->openRecap(); });
    // No retry in this game: "إنهاء" only closes the sheet.
    in.onFinish = afterClosingEndSheet(this, {});
    return new GameResultSheet(in);
}

}  // namespace app
