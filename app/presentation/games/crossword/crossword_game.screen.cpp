/*
 * Shows a crossword round and passes the player's input to its controller. The view builds its
 * widgets once; from then on, data flows one way: refresh reads the controller's values and hands
 * them to the board, keyboard, clues and HUD. Clicks, on-screen letters and hardware keys go back
 * as controller calls, so the widgets never change one another's state directly. The arrangement
 * picks a side-by-side or stacked layout and reports its choice, which decides which of the two
 * clue widgets is visible. When the round is over, the end sheet is built from the same controller
 * state.
 */
#include "app/presentation/games/crossword/crossword_game.screen.h"

#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/crossword/crossword_game.controller.h"
#include "app/presentation/games/crossword/widgets/crossword_board.h"
#include "app/presentation/games/crossword/widgets/crossword_clues.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/meaning_question_host.h"
#include "app/presentation/games/shared/round_hud.h"
#include "app/presentation/games/shared/round_setup.h"
#include "app/presentation/games/shared/round_stage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace app {

namespace {

// The arrangement
constexpr int kPaneTop = StagePlaces::kPaneTop;
constexpr int kFieldInset = 12;
// Caps the stage only in the side-by-side layout; the stacked one takes its width from
// StagePlaces::stackedColumn.
constexpr int kStageMaxWidth = 720;
// The info zone
constexpr int kCaptionSize = 13;
constexpr int kButtonGap = 10;
// The stage column
constexpr int kKeyboardGap = 6;


// One line that cuts itself with an ellipsis when it is too long.
class ElidedLabel : public QLabel {
public:
    // The label starts with no text; the first resize fills it in, because the cut depends on the
    // width.
    explicit ElidedLabel(QString text) : full_(std::move(text)) {
        // An ignored width keeps the label's own text out of the layout's width. Otherwise each
        // setText in resizeEvent could change the size hint and so the width it was just cut for.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        // Cuts from the full string each time, so a label that grows again gets its words back.
        // The 4 pixels are slack, and max keeps the available width from going negative: a width
        // of 3 gives 0, not -1.
        setText(fontMetrics().elidedText(full_, Qt::ElideLeft, std::max(0, width() - 4)));
    }

private:
    // The uncut text. QLabel::text() returns the cut one, so don't read the caption back from
    // there.
    QString full_;
};

}  // namespace

// Tries the key as a letter, then erase, cursor step, entry step and turn; the first match wins.
// Each accepted key becomes one controller call, the same placeLetter and eraseLetter that the
// on-screen keyboard uses.
GameKeyResult onCrosswordKey(CrosswordGameController& c, const QKeyEvent& event, Qt::LayoutDirection direction) {
    if (!c.hasDeal() || !c.isPlaying()) return GameKeyResult::ignored;
    if (const std::optional<QString> letter = GameKeys::arabicLetterOf(event)) {
        // Folding comes before the lookup, so a variant form counts as the key it folds to. A
        // letter that is still not on the keyboard is dropped but reported as handled, so it goes
        // no further and never reaches placeLetter.
        const QString folded = CrosswordKeys::fold(*letter);
        if (crosswordKeyboardLetters().contains(folded)) c.placeLetter(folded);
        return GameKeyResult::handled;
    }
    if (GameKeys::isBackspace(event)) {
        c.eraseLetter();
        return GameKeyResult::handled;
    }
    if (const std::optional<std::pair<int, int>> step = GameKeys::stepOf(event, direction)) {
        c.moveCursor(step->first, step->second);
        return GameKeyResult::handled;
    }
    // Tab is used up only when stepEntry reports a move. Otherwise it is ignored, which leaves the
    // key free for other handling.
    if (const std::optional<int> tab = GameKeys::tabStepOf(event))
        return c.stepEntry(*tab) ? GameKeyResult::handled : GameKeyResult::ignored;
    if (GameKeys::isSpace(event)) {
        c.toggleDirection();
        return GameKeyResult::handled;
    }
    return GameKeyResult::ignored;
}

// ---- CrosswordArrangement

CrosswordArrangement::CrosswordArrangement(QWidget* info, QWidget* stage, std::function<void(bool)> onWide, QWidget* parent)
    : PaneStageView(info, stage, parent), onWide_(std::move(onWide)) {}

void CrosswordArrangement::setTint(std::optional<QColor> tint, QColor accent, QColor glow) {
    // Each refresh calls this, so unchanged colours return here and cost no repaint.
    if (tint == tint_ && accent == accent_ && glow == glow_) return;
    tint_ = tint;
    accent_ = accent;
    glow_ = glow;
    update();
}

// The info zone shows the wide or the narrow clues; a hidden one is asked again.
void CrosswordArrangement::besideChosen(bool turned) {
    if ((turned || !info_->isVisible()) && onWide_) onWide_(beside_);
}

// Centres the stage in the field, inset by 12 on each side and at most 720 wide. For a field 1000
// wide starting at x 0, the inside is 976, the stage takes 720, the centre is 499 and the stage
// starts at 139. The height is not capped.
QRect CrosswordArrangement::stageBeside(const QRect& field) const {
    const QRect inside = field.adjusted(kFieldInset, kFieldInset, -kFieldInset, -kFieldInset);
    const int sw = std::min(inside.width(), kStageMaxWidth);
    return QRect(inside.center().x() - sw / 2, inside.top(), sw, inside.height());
}

void CrosswordArrangement::arrangeStacked(QSize s) {
    const QRect column = StagePlaces::stackedColumn(s);
    const int w = column.width(), left = column.left();
    // The info zone gets its natural height but at most half of the window, so that long clues
    // can't crowd out the board: at height 800, a hint of 500 is cut to 400. The hint depends on
    // which info widgets are visible, which is why refresh asks for a new layout when they swap.
    const int infoHeight = std::min(s.height() / 2, info_->sizeHint().height());
    info_->setGeometry(left, kPaneTop, w, infoHeight);
    // The stage gets what is left below the info zone; max keeps the height at zero or more in a
    // very short window.
    field_ = QRect(left, kPaneTop + infoHeight, w, std::max(0, s.height() - kPaneTop - infoHeight));
    stage_->setGeometry(field_.adjusted(8, 4, -8, -4));
}

void CrosswordArrangement::paintEvent(QPaintEvent*) {
    // The field's background belongs to the side-by-side layout; stacked, nothing is drawn here.
    if (!beside_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBesideField(p, field_, tint_, accent_, glow_);
}

// ---- CrosswordRoundView

CrosswordRoundView::CrosswordRoundView(const GameSetupResult& setup, QWidget* parent)
    : RoundViewOf(lookOf(QStringLiteral("crossword"), QStringLiteral("تعذّر تحميل بيانات الكلمات القرآنية")), parent) {
    // The callbacks below capture this plain pointer, so the controller must outlive the widgets
    // that hold them.
    CrosswordGameController* c = own(makeRoundController<CrosswordGameController>(setup));
    const ArcadePalette palette = look_.palette;
    auto openRoot = [](QString root) { openRootDetailFromGame(root); };

    // The info zone: the HUD, the clues (list beside, strip above), the caption or the buttons.
    auto* info = new QWidget;
    auto* column = cardColumn(info, {0, 0, 0, 0}, 4);
    timer_ = new RoundTimer(palette);
    pill_ = new HudScorePill(palette);
    column->addWidget(new GameHudRow(nullptr, timer_, pill_));
    strip_ = new CrosswordClueStrip(palette, openRoot);
    list_ = new CrosswordClueList(palette, [c](int i) { c->selectEntry(i); }, openRoot);
    column->addWidget(strip_);
    column->addWidget(list_, 1);
    caption_ = new ElidedLabel(QStringLiteral("ما جذر هذه الكلمات القرآنية؟"));
    QFont f(QStringLiteral("Cairo"));
    f.setPixelSize(kCaptionSize);
    f.setWeight(QFont::Bold);
    caption_->setFont(f);
    setTextColour(caption_, withAlpha(Qt::white, 0.7));
    column->addWidget(caption_);
    // Takes the caption's place once the round is over; refresh shows one or the other.
    after_ = new QWidget;
    auto* buttons = cardRow(after_, {16, 4, 16, 8}, kButtonGap);
    buttons->addStretch(1);
    buttons->addWidget(new GameButton(QStringLiteral("عرض النتيجة"), palette, true, [this] { showEndSheet(); }));
    buttons->addWidget(new GameButton(QStringLiteral("جولة جديدة"), palette, false, [c] { c->newRound(); }));
    buttons->addStretch(1);
    column->addWidget(after_);

    // The stage: the board over the keyboard.
    auto* stageColumn = new QWidget;
    auto* stageLayout = cardColumn(stageColumn, {0, 0, 0, 0}, kKeyboardGap);
    stage_ = new CrosswordStage(palette, [c](int cell) { c->selectCell(cell); });
    // The board takes all the spare height, while the keyboard below keeps its own and is centred
    // up to its maximum width.
    stageLayout->addWidget(stage_, 1);
    keyboard_ = new CrosswordKeyboard(palette, [c](QString letter) { c->placeLetter(letter); });
    keyboard_->setMaximumWidth(CrosswordKeyboard::kMaxWidth);
    stageLayout->addWidget(keyboard_, 0, Qt::AlignHCenter);
    keyboard_->setMinimumWidth(0);
    frame_ = new PlayerStageFrame(stageColumn);

    // Built after the list and the strip, because its callback reaches setWide, which uses both.
    arrangement_ = new CrosswordArrangement(info, frame_, [this](bool wide) { setWide(wide); });
    host_ = new MeaningQuestionHost(arrangement_, palette, [c](int i) { c->answerMeaningQuestion(i); });

    adopt();
    buildOwnPage(host_);
}

void CrosswordRoundView::setWide(bool wide) {
    list_->setVisible(wide);
    strip_->setVisible(!wide);
}


// Copies the controller's state into the widgets. Values read with get() and then dropped are read
// so that a change to them brings another refresh; the peek() calls further down rely on that. A
// new value used here needs a get() too.
void CrosswordRoundView::refresh() {
    GameRoundView::refresh();
    CrosswordGameController* c = controller();
    const RoundPhase phase = c->phase.get();
    const std::optional<CrosswordRound>& round = c->round.get();
    c->dealSerial.get();
    // Nothing can be drawn before a deal. The phase, round and deal serial are read above this
    // return, so the arrival of a deal still triggers a refresh.
    if (!round) return;
    const bool over = phase == RoundPhase::ended;
    const std::optional<QColor> tint = c->turnColor();
    c->players.get();
    c->turn.get();
    c->balances.get();
    c->parkedStreaks.get();
    c->lastVerdict.get();
    host_->show(c->meaningQuestion.get(), c->meaningChoice.get(), c->turnName(), tint);
    frame_->setTeams(c->isDuel(), c->turn.peek(), c->balances.peek(), c->parkedStreaks.peek(), c->lastVerdict.peek());
    arrangement_->setTint(tint, look_.palette.accent, look_.palette.glow);

    CrosswordBoardInputs board;
    board.round = round;
    board.typedLetters = c->typedLetters.get();
    board.selectedCell = c->selectedCell.get();
    board.turnColor = tint;
    stage_->setInputs(board);
    stage_->setShakeTrigger(c->wrongFlash.get());

    CrosswordCluesInputs clues;
    clues.entries = round->entries;
    const QStringList solved = c->solvedRoots();
    clues.solvedRoots = QSet<QString>(solved.cbegin(), solved.cend());
    clues.activeEntry = c->activeEntry.get();
    // Both clue widgets get the inputs, including the hidden one, so a change of layout shows the
    // current state at once.
    list_->setInputs(clues);
    strip_->setInputs(clues);

    c->points.get();
    c->endedSolved.get();
    // Between teams the pill shows the controller's HUD score. Otherwise it shows the running
    // earnings during play and the final points once the round has ended.
    const int live = c->isDuel() ? c->hudScore() : over ? c->points.peek() : c->earnedSoFar();
    pill_->setScore(live, 0);
    timer_->setTime(c->secondsLeft.get(), c->totalSeconds(), c->earnedSoFar());
    timer_->setEndEarly({});
    const bool playing = phase == RoundPhase::playing;
    // The erase action is passed only while a cell is selected; an empty function means there is
    // nothing to erase.
    keyboard_->setState(playing, c->selectedCell.peek() ? std::function<void()>([c] { c->eraseLetter(); }) : std::function<void()>{});
    // Read before the visibility changes below. isVisibleTo asks about the caption's own state
    // within its parent, so the answer holds even while the whole page is hidden.
    const bool captionShown = caption_->isVisibleTo(caption_->parentWidget());
    caption_->setVisible(!over);
    after_->setVisible(over);
    // True only when the caption and the buttons have just swapped: caption shown and round over,
    // or caption hidden and a round running again. The two differ in height, so the info zone must
    // be measured again.
    if (captionShown == over) arrangement_->rearrange();
}

// The layout direction goes along so that the arrow keys can be turned into steps that match the
// page as it is read.
GameKeyResult CrosswordRoundView::onKey(const QKeyEvent& event) { return onCrosswordKey(*controller(), event, layoutDirection()); }

// Starts from the shared result inputs and replaces the parts that differ for a crossword. It
// needs a dealt round, since the round is dereferenced without a check.
QWidget* CrosswordRoundView::buildEndSheet() {
    CrosswordGameController* c = controller();
    const bool solved = c->endedSolved.peek();
    const CrosswordRound& round = *c->round.peek();
    GameResultInputs in = roundResultInputs();
    // Only a solved grid earns the top headline; three stars without it say time ran out.
    const QString timeUp = QStringLiteral("انتهى الوقت");
    in.title = solved ? QStringLiteral("اكتملت الشبكة!")
                      : starsHeadline(c->starsEarned(), timeUp, QStringLiteral("أحسنت! أكملت أغلب الشبكة"), timeUp);
    const QList<int> done = c->solvedEntries();
    // A subtitle already set by the shared inputs wins. With 3 of 8 entries complete, this one
    // gives 3 as the first count and 8 as the second.
    if (!in.subtitle && !solved)
        in.subtitle = QStringLiteral("أكملت ") + gameNumber(done.size()) + QStringLiteral(" من ") +
                      arabicCount(round.entries.size(), nouns::word(), ArabicCase::genitive) + QLatin1Char('.');
    // The sheet lists the grid's words, found or not; the grid itself is the review.
    in.foundRoots.clear();
    in.missedRoots.clear();
    in.badges.clear();
    in.onShowSolutions = {};
    // The done list holds entry indexes, not roots. With 0 and 2 done out of four entries, words 0
    // and 2 go to the found list and 1 and 3 to the missed one, both in deal order.
    for (int i = 0; i < round.entries.size(); ++i) (done.contains(i) ? in.foundRoots : in.missedRoots) << round.entries.at(i).word;
    in.titleSections(QStringLiteral("جذور أكملتها"), QStringLiteral("جذور فاتتك"));
    // A solved grid offers only a finish that closes the sheet. An unsolved one offers a retry,
    // which deals the same grid again after the sheet has closed.
    if (solved) in.onFinish = afterClosingEndSheet(this, {});
    else in.onRetry = afterClosingEndSheet(this, [c] { c->retrySameRound(); });
    return new GameResultSheet(in);
}

}  // namespace app
