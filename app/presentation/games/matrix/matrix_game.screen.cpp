/*
 * Shows one letter matrix round and passes taps, drops, keys and button presses to its controller,
 * which holds the game state; the view itself keeps the keyboard cursor. A control calls the
 * controller, the controller's values change, and refresh() copies them into the board, the HUD,
 * the texts and the end buttons. The constructor has to own the controller before it builds the
 * widgets, since their callbacks capture it. Once a board has ended, refresh() picks which buttons
 * to offer and buildEndSheet() gathers the results for the sheet.
 */
#include "app/presentation/games/matrix/matrix_game.screen.h"

#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/matrix/matrix_game.controller.h"
#include "app/presentation/games/matrix/widgets/matrix_board.h"
#include "app/presentation/games/matrix/widgets/matrix_panels.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/round_hud.h"
#include "app/presentation/games/shared/round_setup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int kBoardMargin = 14;
constexpr int kEndButtonGap = 10;

// The title bar's undo control goes in before the view exists, so it reaches the view by pointer.
GameRoundView::Look matrixLook(MatrixRoundView* view) {
    GameRoundView::Look look = GameRoundView::lookOf(QStringLiteral("letter_matrix"));
    // The callback asks for the controller at press time and checks it for null, because the
    // button is made before the constructor body gives the view one.
    look.trailingLead = new MatrixUndoButton(look.palette, [view] {
        if (MatrixGameController* c = view->controller()) c->undoMove();
    });
    return look;
}

}  // namespace

MatrixRoundView::MatrixRoundView(const GameSetupResult& setup, QWidget* parent) : RoundViewOf(matrixLook(this), parent) {
    // matrixLook() runs before the base class is built, and undo_ gets its null initializer only
    // after that, so a pointer stored there would be lost. The button is looked up in the scaffold
    // instead.
    undo_ = scaffold()->findChild<MatrixUndoButton*>();
    // The board's callbacks capture this pointer and buildInfoZone() asks for the controller, so
    // it has to come before both.
    MatrixGameController* c = own(makeRoundController<MatrixGameController>(setup));
    board_ = new MatrixBoard(
        look_.palette, [c](int cell) { c->onCellTap(cell); }, [c](int from, int to) { c->onCellDropped(from, to); },
        [c] { c->onCellPickedUp(); });
    shake_ = ShakeOnTrigger::aroundMargin(board_, kBoardMargin);
    adopt();
    buildPage(shake_, nullptr, buildInfoZone());
}

// refresh() uses the pointers set here without null checks, so they must exist by the time it
// first runs.
QWidget* MatrixRoundView::buildInfoZone() {
    MatrixGameController* c = controller();
    hint_ = new HintButton(look_.palette, [c] { c->takeHint(); });
    pacer_ = new MatrixMovePacer(look_.palette);
    pill_ = new HudScorePill(look_.palette);
    progress_ = new GameProgressLine(look_.palette);
    message_ = new GameMessageLine;
    endRow_ = new QWidget;
    auto* row = cardRow(endRow_, {16, 4, 16, 8}, kEndButtonGap);
    row->addStretch(1);
    retry_ = new GameButton(QStringLiteral("إعادة المحاولة"), look_.palette, true, [c] { c->retrySameRound(); });
    showResult_ = new GameButton(QStringLiteral("عرض النتيجة"), look_.palette, true, [this] { showEndSheet(); });
    again_ = new GameButton(QStringLiteral("جولة جديدة"), look_.palette, false, [c] { c->newRound(); });
    // The bare label is a start value: refresh() adds the team's name when there is one.
    nextTeam_ = new GameButton(QStringLiteral("دور"), look_.palette, false, [c] { c->startNextTeamBoard(); });
    // The four buttons share one row between two stretches, so whichever ones refresh() leaves
    // visible stay centred as a group.
    for (GameButton* b : {retry_, showResult_, again_, nextTeam_}) row->addWidget(b);
    row->addStretch(1);
    auto* zone = new QWidget;
    auto* column = cardColumn(zone, {0, 0, 0, 0}, 0);
    column->addWidget(new GameHudRow(hint_, pacer_, pill_));
    column->addWidget(progress_);
    column->addWidget(message_);
    column->addStretch(1);
    column->addWidget(endRow_);
    return zone;
}

// Square mode counts three rows and three columns, rows mode the rows alone; refresh() counts its
// done value the same way.
int MatrixRoundView::progressTotal() const { return controller()->isSquareMode() ? 6 : 3; }

QList<GameButton*> MatrixRoundView::boardEndButtons() const {
    QList<GameButton*> out;
    // isVisible() is also false while a parent is hidden, so the list is empty until the page is
    // on screen. The buttons below are tested by isHidden(), which reflects their own setting.
    if (!endRow_->isVisible()) return out;
    for (GameButton* b : {retry_, showResult_, again_, nextTeam_})
        if (!b->isHidden()) out << b;
    return out;
}

QString MatrixRoundView::message() const {
    const MatrixGameController* c = controller();
    // The verdict on an ended board outranks a hint, and a hint outranks the mode's standing
    // instruction.
    switch (c->matrixPhase()) {
    case MatrixPhase::won: return QStringLiteral("أحسنت! اكتملت المصفوفة");
    case MatrixPhase::lost: return QStringLiteral("انتهت الحركات — أعد المحاولة");
    default: break;
    }
    if (!c->hintMessage.peek().isEmpty()) return c->hintMessage.peek();
    return c->isSquareMode() ? QStringLiteral("حركة واحدة تجعل الصفوف والأعمدة جذورًا") : QStringLiteral("اضغط حرفين لتبديلهما");
}

QString MatrixRoundView::progressText() const {
    const MatrixGameController* c = controller();
    const int rows = c->validRowCount();
    // Square mode keeps both counts on show even when the rows are complete, because three rows
    // alone do not finish that board.
    if (c->isSquareMode())
        return QStringLiteral("صفوف ") + gameNumber(rows) + QStringLiteral(" من ") + QStringLiteral("3") + QStringLiteral(" · أعمدة ") +
               gameNumber(c->validColumnCount()) + QStringLiteral(" من ") + QStringLiteral("3");
    if (rows == 3) return QStringLiteral("اكتملت الصفوف!");
    return QStringLiteral("صفوف صحيحة: ") + gameNumber(rows) + QStringLiteral(" من ") + QStringLiteral("3");
}

void MatrixRoundView::refresh() {
    MatrixGameController* c = controller();
    // These reads discard their results: they are here to tie the refresh to each value, which the
    // later peek() reads rely on. A value shown below but read only by peek() could change without
    // the page following.
    c->phase.get();
    c->round.get();
    c->letters.get();
    c->tileIds.get();
    c->selectedCell.get();
    c->hintCell.get();
    c->rowValid.get();
    c->columnValid.get();
    c->movesUsed.get();
    c->hintMessage.get();
    c->boardSolved.get();
    c->points.get();
    c->turn.get();
    c->players.get();
    c->turnsTaken.get();
    undo_->setUndoEnabled(c->canUndo.get());
    // A serial of 0 means no shake has been asked for yet and is passed as no trigger; later
    // values differ from each other, so each can start a new shake.
    shake_->setTrigger(c->shakeSerial.get() != 0 ? std::optional<int>(c->shakeSerial.peek()) : std::nullopt);
    if (c->round.peek()) {
        MatrixBoard::Inputs in;
        in.letters = c->letters.peek();
        in.tileIds = c->tileIds.peek();
        // The board compares this key with its last one to tell a new deal, which pops in, from a
        // swap, which slides.
        in.boardKey = c->dealSerial.get();
        in.selectedCell = c->selectedCell.peek();
        in.keyboardCell = keyboardCell_;
        in.hintCell = c->hintCell.peek();
        in.showRowBands = !c->isSquareMode();
        in.rowValid = c->rowValid.peek();
        in.tint = c->turnColor();
        board_->setInputs(in);
    }
    const bool ended = c->roundEnded();
    hint_->setState(c->hintsUsed.get(), c->isSquareMode() && !ended && c->isPlaying());
    pacer_->setMoves(c->movesUsed.peek(), c->maxMoves(), c->isUnlimitedMoves());
    pill_->setScore(c->hudScore(), 0);
    // With three rows and one column valid, square mode shows 4 of 6; rows mode would show 3 of 3.
    const int done = c->validRowCount() + (c->isSquareMode() ? c->validColumnCount() : 0);
    progress_->setProgress(done, progressTotal(), RoundStage::required, progressText());
    message_->setInputs({}, {}, message(), 0);
    endRow_->setVisible(ended);
    // A solo round is settled as soon as its board ends, a duel only when the match is complete.
    // Until then the next team's button is the only one offered.
    const bool settled = !c->isDuel() || c->matchComplete();
    // Retry takes the place of the result button, so the two never show together. A lone player
    // who lost sees retry and new round; one who won sees result and new round.
    const bool offerRetry = ended && settled && c->matrixPhase() == MatrixPhase::lost && c->canRetry();
    retry_->setVisible(offerRetry);
    showResult_->setVisible(ended && settled && !offerRetry);
    again_->setVisible(ended && settled);
    again_->setText(c->isDuel() ? QStringLiteral("مباراة جديدة") : QStringLiteral("جولة جديدة"));
    nextTeam_->setVisible(ended && !settled);
    if (const std::optional<QString> name = c->turnName()) nextTeam_->setText(QStringLiteral("دور ") + *name);
    GameRoundView::refresh();
}

GameKeyResult MatrixRoundView::onKey(const QKeyEvent& event) {
    MatrixGameController* c = controller();
    // Undo is taken before the playing check, so the key counts as handled even when the
    // controller has nothing to undo.
    if (GameKeys::isUndo(event)) {
        c->undoMove();
        return GameKeyResult::handled;
    }
    if (!c->round.peek() || !c->isPlaying()) return GameKeyResult::ignored;
    if (const std::optional<std::pair<int, int>> step = GameKeys::stepOf(event, layoutDirection())) {
        if (!keyboardCell_) {
            // The first arrow only shows the cursor: on the selected cell, else the top-right one.
            keyboardCell_ = c->selectedCell.peek().value_or(0);
        } else {
            // Row and column are checked separately so the cursor stops at the edges. From cell 2
            // (row 0, column 2) a step of +1 gives column 3, which is refused; without the check
            // it would become cell 3, on the next row.
            const int column = *keyboardCell_ % 3 + step->first;
            const int row = *keyboardCell_ / 3 + step->second;
            if (column >= 0 && column < 3 && row >= 0 && row < 3) keyboardCell_ = row * 3 + column;
        }
        // The cursor is a plain member that no controller value reflects, so the view has to
        // refresh itself.
        refresh();
        return GameKeyResult::handled;
    }
    if (GameKeys::isActivate(event) && keyboardCell_) {
        c->onCellTap(*keyboardCell_);
        return GameKeyResult::handled;
    }
    if (GameKeys::isEscape(event) && c->selectedCell.peek()) {
        // A second tap on the selected cell clears it, so Escape takes the same path as the mouse.
        // With nothing selected the key is left unhandled.
        c->onCellTap(*c->selectedCell.peek());
        return GameKeyResult::handled;
    }
    return GameKeyResult::ignored;
}

QWidget* MatrixRoundView::buildEndSheet() {
    MatrixGameController* c = controller();
    // While teams are still to play, the sheet names the next one and holds back the duel result
    // and balances, which are not final yet.
    const bool moreTeams = c->isDuel() && !c->matchComplete();
    const bool solved = c->matrixPhase() == MatrixPhase::won;
    MatrixRoundEndSheet::Inputs in;
    in.solved = solved;
    in.score = c->points.peek();
    in.stars = c->starsEarned();
    in.isNewBest = c->isNewBest.peek();
    in.movesUsed = c->movesUsed.peek();
    in.maxMoves = c->maxMoves();
    in.unlimited = c->isUnlimitedMoves();
    in.solvedColumns = c->solvedColumns.peek();
    // Roots are listed only for a solved board, and columns only in square mode, where they are
    // part of the goal.
    if (solved) in.rowRoots = c->solvedRowRoots();
    if (solved && c->isSquareMode()) in.columnRoots = c->solvedColumnRoots();
    in.canRetry = c->canRetry();
    in.meaningLine = c->meaningScoreLine();
    if (!moreTeams) in.duelLine = c->duelResultLine();
    if (!moreTeams) in.balances = c->balances.peek();
    if (moreTeams) in.nextTeamName = c->turnName();
    in.onNextTeam = afterClosingEndSheet(this, [c] { c->startNextTeamBoard(); });
    in.onNewRound = afterClosingEndSheet(this, [c] { c->newRound(); });
    in.onRetry = afterClosingEndSheet(this, [c] { c->retrySameRound(); });
    return new MatrixRoundEndSheet(look_.palette, in);
}

}  // namespace app
