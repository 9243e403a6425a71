/*
 * Builds the page of a game round and redraws it whenever the controller's observed values change.
 * A stacked layout holds the spinner, the error panel and the play page; refresh picks one and
 * then feeds the HUD, the board's frame, the solutions review and the meaning question. Control
 * runs back through callbacks: buttons call the controller, and the controller's phase change to
 * ended opens the end sheet. A game holds its controller first, then registers it and builds the
 * page, because the builders and refresh dereference it. What may outlive the view, such as the
 * early-end question and the sheet's callbacks, goes through a QPointer.
 */
#include "app/presentation/games/shared/game_round.view.h"

#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/shared/games/games_dark.h"
#include "app/presentation/games/shared/meaning_question_host.h"
#include "app/presentation/games/shared/round_hud.h"
#include "app/presentation/games/shared/round_setup.h"
#include "app/presentation/games/shared/round_stage.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// The loading and error states
constexpr double kErrorTextOpacity = 0.7;
// The pop-ups over the score pill
constexpr int kPopupPastStart = 4;
constexpr int kPopupAboveBottom = 30;
// The end buttons
constexpr int kEndButtonGap = 10;

}  // namespace

// The id must have a set-up entry, since the result of the look-up is dereferenced untested. The
// fields not listed keep their defaults, for example a stageShare of 0.58 and no trailingLead.
GameRoundView::Look GameRoundView::lookOf(const QString& gameId, QString errorText) {
    const GameSetupSpec& spec = *GameSetupSpec::of(gameId);
    return {spec.title, spec.palette, std::move(errorText)};
}

// Makes what needs no controller: spinner, error panel, scaffold and key listener. The tag is the
// view's own address, so two views alive together never share one. The play page joins the stack
// later, from buildPage or buildOwnPage.
GameRoundView::GameRoundView(Look look, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), tag_(QString::number(reinterpret_cast<quintptr>(this))) {
    auto* body = new QWidget;
    // The first widget added to a stacked layout becomes the current one, so the spinner shows
    // until refresh chooses.
    states_ = new QStackedLayout(body);

    spinner_ = gameLoadingPage();
    states_->addWidget(spinner_);

    auto* errorText = new QLabel(look_.errorText);
    errorText->setAlignment(Qt::AlignCenter);
    errorText->setWordWrap(true);
    QFont f(QStringLiteral("Cairo"));
    f.setPixelSize(15);
    f.setWeight(QFont::Bold);
    errorText->setFont(f);
    setTextColour(errorText, withAlpha(Qt::white, kErrorTextOpacity));
    error_ = gameErrorPage(errorText);
    states_->addWidget(error_);

    QWidget* trailing = new GameSetupButton(look_.palette);
    if (look_.trailingLead) {
        auto* pair = new QWidget;
        auto* row = cardRow(pair, {0, 0, 0, 0}, 6);
        row->addWidget(look_.trailingLead);
        row->addWidget(trailing);
        trailing = pair;
    }
    scaffold_ = new GameScaffold(look_.title, look_.palette, body, trailing);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);
    // The listener calls the virtual onKey when a key arrives, not during construction, so the
    // game's own override is reached.
    new GameKeyListener(body, [this](const QKeyEvent& e) { return onKey(e); }, 0, true);
}

GameRoundView::~GameRoundView() {
    // Deleting the controller from the registry runs its close; a pending step keeps it alive.
    if (unregister_) unregister_();
}

// Reads with peek, since these handlers are driven by the signals and need no tracking. The view
// is the context of both connections, so they end with it.
void GameRoundView::installWatchers() {
    GameRoundController* c = controller_.get();
    connect(&c->phase, &platform::RxBase::changed, this, [this, c] {
        if (c->phase.peek() == RoundPhase::ended) showEndSheet();
    });
    connect(&c->foundRoots, &platform::RxBase::changed, this, [this, c] {
        // An emptied list, as after a reset, shows no pop-up, and popups_ is null until buildPage
        // has run. The award is read when the change arrives, so lastAward has to hold the new
        // figure by then.
        if (!c->foundRoots.peek().isEmpty() && popups_) popups_->show(c->lastAward.peek());
    });
}

void GameRoundView::buildPage(QWidget* board, QWidget* leadingControls, QWidget* extraInfo, QWidget* underHud) {
    GameRoundController* c = controller_.get();
    pill_ = new HudScorePill(look_.palette);
    timer_ = new RoundTimer(look_.palette);
    hint_ = new HintButton(look_.palette, [c] { c->takeHint(); });
    QWidget* leading = hint_;
    if (leadingControls) {
        leading = new QWidget;
        auto* row = cardRow(leading, {0, 0, 0, 0}, 8);
        row->addWidget(hint_);
        row->addWidget(leadingControls);
    }
    auto* hudRow = new GameHudRow(leading, timer_, pill_);
    progress_ = new GameProgressLine(look_.palette);
    strip_ = new FoundRootsStrip([](QString root) { openRootDetailFromGame(root); });
    message_ = new GameMessageLine;
    endButtons_ = new QWidget;
    auto* endRow = cardRow(endButtons_, {16, 4, 16, 8}, kEndButtonGap);
    endRow->addStretch(1);
    endRow->addWidget(new GameButton(QStringLiteral("عرض النتيجة"), look_.palette, true, [this] { showEndSheet(); }));
    endRow->addWidget(new GameButton(look_.solutionsLabel, look_.palette, true, [c] { c->openSolutions(); }));
    endRow->addWidget(new GameButton(QStringLiteral("جولة جديدة"), look_.palette, false, [c] { c->newRound(); }));
    endRow->addStretch(1);

    hudColumn_ = new QWidget;
    auto* column = cardColumn(hudColumn_, {0, 0, 0, 0}, 0);
    column->addWidget(hudRow);
    if (underHud) column->addWidget(underHud);
    column->addWidget(progress_);
    column->addWidget(strip_, 1);
    column->addWidget(message_);
    column->addWidget(endButtons_);
    // Must stay the last item of the column: the besideChanged handler below finds this spacer as
    // count() - 1.
    column->addStretch(0);

    review_ = new SolutionsReviewPanel(look_.palette, {[c](QString root) { c->selectSolution(root); }, [c] { c->closeSolutions(); },
                                                       [c] { c->newRound(); }});
    // The review scrolls: a round's solutions can run to many lines of chips.
    auto* reviewScroll = plainScrollArea();
    review_->setObjectName(QStringLiteral("solutionsReview"));
    reviewScroll->setWidget(review_);
    clearScrollArea(reviewScroll);
    info_ = new QStackedWidget;
    info_->addWidget(hudColumn_);
    info_->addWidget(reviewScroll);
    reviewPage_ = reviewScroll;
    if (extraInfo) {
        extraInfo_ = extraInfo;
        info_->addWidget(extraInfo);
    }

    frame_ = new PlayerStageFrame(board);
    stageView_ = new GameStageView(info_, frame_, look_.palette, look_.stageShare);
    // Stacked, the message and the end buttons sit at the foot of the pane, just above the board;
    // beside the board they follow the found roots, and the free height stays below them.
    connect(stageView_, &GameStageView::besideChanged, hudColumn_, [column, strip = strip_](bool beside) {
        // The strip and the closing spacer trade the free height: 1 to 0 when stacked, 0 to 1 when
        // beside the board.
        column->setStretchFactor(strip, beside ? 0 : 1);
        column->setStretch(column->count() - 1, beside ? 1 : 0);
    });
    host_ = new MeaningQuestionHost(stageView_, look_.palette, [c](int i) { c->answerMeaningQuestion(i); });
    play_ = host_;
    states_->addWidget(play_);

    // A child of the view itself and in no layout, so placePopups has to position it by hand in
    // the view's coordinates.
    popups_ = new ScorePopupHost(this);
    // Comes last because refresh uses the widgets made above without testing each of them.
    platform::observe(this, [this] { refresh(); });
}

// Leaves host_, popups_ and pill_ null; refresh stops on the first and placePopups on the others.
void GameRoundView::buildOwnPage(QWidget* play) {
    play_ = play;
    states_->addWidget(play_);
    platform::observe(this, [this] { refresh(); });
}

int GameRoundView::roundLimitSeconds() const { return controller_->roundClockSeconds(); }

// Values read with get() are tracked and bring refresh back when they change; peek() only looks.
// Reads below an early return happen only in runs that get that far, so a value that must always
// trigger a redraw belongs above it.
void GameRoundView::refresh() {
    GameRoundController* c = controller_.get();
    const RoundPhase phase = c->phase.get();
    // The result is dropped on purpose: hasDeal() is a plain call, and this read is what reruns
    // refresh when a new deal is stored.
    c->dealSerial.get();
    if (!c->hasDeal()) {
        // Without a deal, any phase but loading shows the error panel, even if the phase itself is
        // not error.
        states_->setCurrentWidget(phase == RoundPhase::loading ? spinner_ : error_);
        return;
    }
    states_->setCurrentWidget(play_);
    if (!host_) return;
    const bool ended = phase == RoundPhase::ended;
    const int teams = c->players.get();
    const std::optional<QColor> tint = c->turnColor();
    // These four reads only register the values; setTeams below then peeks at them.
    c->turn.get();
    c->balances.get();
    c->parkedStreaks.get();
    c->lastVerdict.get();
    host_->show(c->meaningQuestion.get(), c->meaningChoice.get(), c->turnName(), tint);
    stageView_->setTint(tint);
    frame_->setTeams(teams > 1, c->turn.peek(), c->balances.peek(), c->parkedStreaks.peek(), c->lastVerdict.peek());

    if (c->showingSolutions.get()) {
        info_->setCurrentWidget(reviewPage_);
        review_->setSolutions(c->bankedSolutions(), c->missedSolutions(), c->selectedSolution.get(), c->selectedMeaning.get());
        return;
    }
    // Whatever a game's showsExtraInfo depends on has to be read with get() during this run, or a
    // change would not switch the page.
    if (extraInfo_ && showsExtraInfo()) {
        info_->setCurrentWidget(extraInfo_);
        return;
    }
    info_->setCurrentWidget(hudColumn_);
    c->points.get();
    c->streak.get();
    pill_->setScore(c->hudScore(), c->streak.peek());
    timer_->setTime(c->secondsLeft.get(), roundLimitSeconds(), c->points.peek());
    // The empty function takes the early end away again once the controller no longer allows it.
    if (c->canEndRoundEarly()) timer_->setEndEarly([this] { confirmEarlyEnd(); });
    else timer_->setEndEarly({});
    hint_->setState(c->hintsUsed.get(), !ended && c->isPlaying() && hintsOpen());
    const QStringList& found = c->foundRoots.get();
    progress_->setProgress(int(found.size()), progressTotal(), stageIsBonus() ? RoundStage::bonus : RoundStage::required,
                           progressLabel());
    strip_->setRoots(found, stripSlots(), !ended);
    // A pending notice wins over the game's resting text, which returns when the notice is
    // emptied.
    const QString& notice = c->hintMessage.get();
    message_->setInputs(c->lastRoot.get(), c->lastMeaning.get(), notice.isEmpty() ? restingMessage() : notice, c->hintsUsed.peek());
    endButtons_->setVisible(ended);
    placePopups();
}

// The flag keeps a second press from opening a second question while the first is awaited; either
// answer clears it.
void GameRoundView::confirmEarlyEnd() {
    if (earlyEndAsking_) return;
    earlyEndAsking_ = true;
    QPointer<GameRoundView> self(this);
    std::shared_ptr<GameRoundController> c = controller_;
    // The coroutine takes parameters instead of captures: parameters are copied into its frame,
    // while captures would die with the temporary lambda at the first suspension. The shared
    // pointer keeps the controller alive through the wait, and isClosed() then tells whether the
    // round may still be ended.
    platform::detach([](QPointer<GameRoundView> self, std::shared_ptr<GameRoundController> c, ArcadePalette palette) -> QCoro::Task<> {
        QCoro::Task<bool> asking = confirmEndRound(palette, c->points.peek(), c->secondsLeft.peek());
        const bool end = co_await std::move(asking);
        if (self) self->earlyEndAsking_ = false;
        if (!end || c->isClosed()) co_return;
        QCoro::Task<> ending = c->endRoundEarly();
        co_await std::move(ending);
    }(self, c, look_.palette));
}

GameResultInputs GameRoundView::roundResultInputs() {
    GameRoundController* c = controller_.get();
    GameResultInputs in;
    in.palette = look_.palette;
    in.stars = c->starsEarned();
    in.subtitle = c->meaningScoreLine();
    in.score = c->points.peek();
    in.isNewBest = c->isNewBest.peek();
    in.foundRoots = c->foundRoots.peek();
    in.missedRoots = c->missedSolutions();
    // A best streak of 1 earns no badge; 3 adds a factory that makes StreakBadge(3) when called.
    if (const int best = c->bestStreak.peek(); best > 1) in.badges << [best] { return new StreakBadge(best); };
    in.teamScores = c->isDuel() ? c->balances.peek() : QList<int>{};
    in.onNewRound = afterClosingEndSheet(this, [c] { c->newRound(); });
    in.onShowSolutions = afterClosingEndSheet(this, [c] { c->openSolutions(); });
    return in;
}

void GameRoundView::showEndSheet() {
    if (!controller_->hasDeal()) return;
    ++sheetsShown_;
    // A notice of the round (the goal reached, say) would stand over the sheet's buttons: the
    // round is over, and so are its notices.
    if (platform::Nav* nav = platform::Nav::tryInstance()) nav->clearSnackBars();
    QPointer<GameRoundView> self(this);
    showRoundEndSheet([self]() -> QWidget* {
        // The builder has to return a widget even if the view has gone meanwhile, so an empty one
        // stands in.
        if (!self) return new QWidget;
        QWidget* sheet = self->buildEndSheet();
        self->openSheet_ = sheet;
        // The sheet gone, the keys are the game's again, not those of whatever control the
        // window's focus chain handed them to (a found root's chip, whose Enter opens the root).
        QObject::connect(sheet, &QObject::destroyed, self.data(), [self] {
            if (!self) return;
            // Waits for the next turn of the event loop, so that the keys are reclaimed after the
            // sheet's destruction and the focus moves it causes.
            QTimer::singleShot(0, self.data(), [self] {
                if (self) self->scaffold_->keyboardScope()->reclaim();
            });
        });
        return sheet;
    });
}

void GameRoundView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Show events come again when a hidden view returns; only the first one takes the keyboard.
    if (focusedOnce_) return;
    focusedOnce_ = true;
    // The round starts from the set-up page's start button, which held the focus: the keys go to
    // the game from the first one, without a click on the board first.
    QPointer<GameRoundView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible()) return;
        GameKeyboardScope* scope = self->scaffold_->keyboardScope();
        const QWidget* focused = QApplication::focusWidget();
        // Focus already in the scope or in a text field is left alone, so a player's typing is not
        // interrupted.
        if (focused && (focused == scope || qobject_cast<const QLineEdit*>(focused) || qobject_cast<const QTextEdit*>(focused))) return;
        scope->setFocus(Qt::OtherFocusReason);
    });
}

void GameRoundView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placePopups();
}

void GameRoundView::placePopups() {
    // A page of the game's own has neither widget, and the pill is hidden while the review or the
    // extra page covers the HUD.
    if (!popups_ || !pill_ || !pill_->isVisible()) return;
    // Over the pill's start side (its right edge here), rising from 30 above its bottom.
    const QPoint pillTopRight = pill_->mapTo(this, QPoint(pill_->width(), 0));
    // With the pill's top at 100 and a height of 40, the box starts at 100 + 40 - 30 = 110 if
    // popups_ is as tall as kBox. A pill whose right edge is at 300 puts the pop-up's right edge
    // at 304.
    const int bottom = pillTopRight.y() + pill_->height() - kPopupAboveBottom + ScorePopupHost::kBox.height();
    popups_->move(pillTopRight.x() + kPopupPastStart - popups_->width(), bottom - popups_->height());
    popups_->raise();
}

}  // namespace app
