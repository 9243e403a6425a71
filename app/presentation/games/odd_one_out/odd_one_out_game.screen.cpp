/*
 * Builds the page of one round once and from then on only feeds it. The constructor makes the
 * controller, the banner, the board, the move-on button and the shake; refresh() reads the
 * controller and pushes the current question into them, so the rules of the round stay out of the
 * widgets. Taps and keys go the other way, to answer(), inspect() or next() on the controller. A
 * tap and a digit share one rule: boardRevealed() decides whether an index is a pick or a request
 * to explain a root.
 */
#include "app/presentation/games/odd_one_out/odd_one_out_game.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.controller.h"
#include "app/presentation/games/odd_one_out/widgets/odd_option_board.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/round_setup.h"
#include "app/presentation/games/shared/round_hud.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int kStageGap = 10;
constexpr int kNextSlot = 56;

}  // namespace

GameKeyResult oddOneOutGameScreenOnKey(OddOneOutGameController& c, const QKeyEvent& event) {
    const std::optional<OddQuestion> q = c.boardQuestion();
    // Without a question, outside the playing phase or while the solutions are shown, a key is
    // passed on unhandled and cannot change the round.
    if (!q || c.phase.peek() != RoundPhase::playing || c.showingSolutions.peek()) return GameKeyResult::ignored;
    if (const std::optional<int> digit = GameKeys::digitOf(event)) {
        if (*digit >= 1 && *digit <= q->options.size()) {
            if (c.boardRevealed()) c.inspect(*digit - 1);
            else c.answer(*digit - 1);
        }
        // A digit beyond the last tile is swallowed too: on a board of 4, pressing 6 does nothing
        // yet counts as handled. Digits count from 1 and indexes from 0, so pressing 3 picks index
        // 2.
        return GameKeyResult::handled;
    }
    // Before an answer, Enter and Space fall through as ignored, so they cannot skip an open
    // question.
    if (GameKeys::isActivate(event) && c.answered.peek()) {
        c.next();
        return GameKeyResult::handled;
    }
    return GameKeyResult::ignored;
}

OddOneOutRoundView::OddOneOutRoundView(const GameSetupResult& setup, QWidget* parent)
    : RoundViewOf(lookOf(QStringLiteral("odd_one_out"), QStringLiteral("تعذّر تحميل جذور اللعبة")), parent) {
    OddOneOutGameController* c = own(makeRoundController<OddOneOutGameController>(setup));

    stage_ = new QWidget;
    auto* column = cardColumn(stage_, {0, 0, 0, 0}, kStageGap);
    banner_ = new RelationBanner;
    column->addWidget(banner_);
    board_ = new OddOptionBoard(look_.palette, [c](int i) {
        if (c->boardRevealed()) c->inspect(i);
        else c->answer(i);
    });
    column->addWidget(board_, 1);
    auto* slot = new QWidget;
    // The slot keeps its height while the button is hidden, so the board above neither grows nor
    // jumps when the button comes and goes.
    slot->setFixedHeight(kNextSlot);
    auto* slotRow = new QHBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    next_ = new GameButton(QStringLiteral("السؤال التالي"), look_.palette, false, [c] { c->next(); });
    next_->setObjectName(QStringLiteral("oddNext"));
    slotRow->addWidget(next_, 0, Qt::AlignCenter);
    // The button comes and goes over the slot's time; gone, it lets taps through.
    nextOpacity_ = new QGraphicsOpacityEffect(next_);
    nextOpacity_->setOpacity(0);
    next_->setGraphicsEffect(nextOpacity_);
    next_->hide();
    nextFader_ = new LookFader(slot);
    nextFader_->setOnFrame([this] {
        const double shown = nextShown_.at();
        nextOpacity_->setOpacity(shown);
        // On the first frame of a fade-in the opacity is still 0, so the target is checked as
        // well. On the way out the target is 0 at once, and the button stays visible until the
        // opacity gets there too.
        next_->setVisible(shown > 0 || nextShown_.to > 0);
    });
    column->addWidget(slot);
    shake_ = new ShakeOnTrigger(stage_);

    // refresh() uses the banner, board, button, fader and shake without null checks, so all of
    // them exist before the controller is adopted and the page is built.
    adopt();
    buildPage(shake_, nullptr);
}

int OddOneOutRoundView::progressTotal() const { return controller()->questionCount(); }

std::optional<QString> OddOneOutRoundView::progressLabel() const {
    // The index counts from 0, so the first of 5 questions reads as question 1 of 5.
    return QStringLiteral("السؤال ") + QString::number(controller()->questionIndex.peek() + 1) + QStringLiteral(" من ") +
           QString::number(controller()->questionCount());
}


void OddOneOutRoundView::refresh() {
    OddOneOutGameController* c = controller();
    const RoundPhase phase = c->phase.get();
    c->round.get();
    c->questionIndex.get();
    const int chosen = c->chosenIndex.get();
    const bool answered = c->answered.get();
    c->answerResults.get();
    c->eliminated.get();
    c->reviewIndex.get();
    const bool reviewing = c->showingSolutions.get();
    const QString highlighted = c->lastRoot.get();
    // With no question to show, the board, banner and button keep their last inputs; only the base
    // refresh below still runs.
    if (const std::optional<OddQuestion> q = c->boardQuestion()) {
        OddOptionBoard::Inputs in;
        in.options = q->options;
        in.intruderIndex = q->oddIndex;
        in.chosenIndex = c->boardChosenIndex();
        in.eliminated = c->boardEliminated();
        in.revealed = c->boardRevealed();
        in.highlightedRoot = highlighted;
        in.glow = c->turnColor();
        board_->setInputs(in);
        RelationBanner::Outcome outcome = RelationBanner::Outcome::none;
        // A chosen index of -1 means no pick and leaves the outcome at none. With the intruder at
        // index 2, a pick of 2 is right and a pick of 0 is wrong.
        if (in.chosenIndex >= 0) outcome = in.chosenIndex == q->oddIndex ? RelationBanner::Outcome::right : RelationBanner::Outcome::wrong;
        banner_->setInputs(in.revealed, q->relationSummary(), outcome);
        // A wrong pick shakes the board once.
        const bool wrong = answered && chosen != q->oddIndex && !reviewing;
        // The trigger carries the question index: further refreshes of the same wrong answer pass
        // the same value, while wrong answers on indexes 1 and 2 pass different ones. A right
        // answer or the solutions view passes no value.
        shake_->setTrigger(wrong ? std::optional<int>(c->questionIndex.peek()) : std::nullopt);
        next_->setText(c->isLastQuestion() ? QStringLiteral("أنهِ الجولة") : QStringLiteral("السؤال التالي"));
        const bool canMoveOn = answered && phase == RoundPhase::playing && !reviewing;
        // While fading out the button is still on screen; letting taps through from the start of
        // the fade keeps a late second tap from reaching next().
        next_->setAttribute(Qt::WA_TransparentForMouseEvents, !canMoveOn);
        nextFader_->retarget(nextShown_, canMoveOn ? 1.0 : 0.0, kNextMs);
    }
    // The base refresh comes first, so the message set below is the last one written in this call.
    GameRoundView::refresh();
    // The message line: the hint, else what the board asks or offers.
    if (const std::optional<OddQuestion> q = c->boardQuestion(); q && !reviewing) {
        QString message = c->hintMessage.peek();
        if (message.isEmpty()) message = c->boardRevealed() ? QStringLiteral("اضغط أي جذر لتقرأ معناه") : q->prompt();
        messageLine()->setInputs(c->lastRoot.peek(), c->lastMeaning.peek(), message, c->hintsUsed.peek());
    }
}

// The answered question waits for "السؤال التالي": no hint until then.
bool OddOneOutRoundView::hintsOpen() const { return !controller()->answered.get(); }

GameKeyResult OddOneOutRoundView::onKey(const QKeyEvent& event) { return oddOneOutGameScreenOnKey(*controller(), event); }

QWidget* OddOneOutRoundView::buildEndSheet() {
    OddOneOutGameController* c = controller();
    GameResultInputs in = roundResultInputs();
    in.title = starsHeadline(in.stars, QStringLiteral("ما فاتك دخيل واحد!"), QStringLiteral("أمسكت أكثرهم"));
    // A subtitle already present in the shared inputs wins; the score line only fills an empty
    // one.
    if (!in.subtitle)
        in.subtitle = QStringLiteral("أصبت في ") + QString::number(c->correctCount()) + QStringLiteral(" من ") +
                      arabicCount(c->questionCount(), nouns::question(), ArabicCase::genitive);
    in.foundRoots = c->solvedIntruders();
    in.missedRoots = c->missedIntruders();
    in.titleSections(QStringLiteral("دخلاء أمسكتهم"), QStringLiteral("دخلاء فاتوك"));
    return new GameResultSheet(in);
}

}  // namespace app
