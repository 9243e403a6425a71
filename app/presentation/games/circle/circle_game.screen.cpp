/*
 * Shows the word wheel round and, when it ends, its result. CircleRoundView creates the
 * controller, passes the wheel's node and clear events to it, and draws the controller's state
 * back in refresh(). CircleRoundEndSheet is built from a filled GameResultInputs: it stacks the
 * parts that have something to show, keeps the section titles it used, and fires its confetti at
 * most once.
 */
#include "app/presentation/games/circle/circle_game.screen.h"

#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/circle/circle_game.controller.h"
#include "app/presentation/games/circle/widgets/letter_wheel.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/round_setup.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/views/effects.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The end sheet
constexpr int kHeadlineSize = 21;
constexpr double kMeaningLineSize = 13.5;
constexpr int kScoreRadius = 18;
const QColor kScoreFrom = QColor::fromRgba(0xFF9D8CFF);
const QColor kScoreTo = QColor::fromRgba(0xFF6C4FE0);
constexpr int kScoreSize = 44;
constexpr int kScoreWordSize = 13;
constexpr int kSectionSize = 13;
constexpr qint64 kCountUpMs = 900;

// The violet score panel with the round's points.
class ScorePanel : public QWidget {
public:
    explicit ScorePanel(int score) {
        auto* column = cardColumn(this, {16, 12, 16, 12}, 0);
        column->addWidget(new ArcadeCountUp(score, cairoFont(kScoreSize, QFont::Black), Qt::white, kCountUpMs));
        column->addWidget(arcadeLabel(QStringLiteral("نقطة"), kScoreWordSize, QFont::Bold, withAlpha(Qt::white, 0.85)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor glow = kScoreFrom;
        glow.setAlphaF(0.35f * 0.4f);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        // Drawn first and larger than the panel that covers it: 2 pixels stay visible at each side
        // and 4 underneath, at an opacity of 0.14.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, 0), kScoreRadius, kScoreRadius);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, kScoreFrom);
        g.setColorAt(1, kScoreTo);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 2, -3, -4), kScoreRadius, kScoreRadius);
    }
};

}  // namespace

CircleRoundEndSheet::CircleRoundEndSheet(GameResultInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
    const ArcadePalette& palette = inputs_.palette;
    auto* content = new QWidget;
    auto* column = cardColumn(content, {0, 0, 0, 0}, 10);
    column->addWidget(new StarRating(inputs_.stars), 0, Qt::AlignHCenter);
    headline_ = arcadeLabel(inputs_.title, kHeadlineSize, QFont::Black, Qt::white);
    column->addWidget(headline_);
    // The board compares teams, so it appears only from two teams up.
    if (inputs_.teamScores.size() >= 2) column->addWidget(new TeamResultBoard(inputs_.teamScores));
    if (inputs_.subtitle && !inputs_.subtitle->isEmpty())
        column->addWidget(arcadeLabel(*inputs_.subtitle, kMeaningLineSize, QFont::Bold, withAlpha(Qt::white, 0.7)));
    column->addWidget(new ScorePanel(inputs_.score));
    // The panel itself knows whether there is a balance to show, so it has to be made first. It
    // has no parent until addWidget(), hence the delete when it is not used.
    auto* balance = new RoundBalancePanel;
    if (balance->hasService()) column->addWidget(balance);
    else delete balance;
    if (!inputs_.badges.isEmpty() || inputs_.isNewBest) {
        QList<QWidget*> badges;
        // The inputs carry functions that make badges, so each sheet gets widgets of its own; the
        // new-best badge goes last.
        for (const auto& make : inputs_.badges) badges << make();
        if (inputs_.isNewBest) badges << new NewBestBadge;
        auto* row = new ChipFlow;
        row->setChips(badges);
        column->addWidget(row);
    }
    if (!inputs_.foundRoots.isEmpty()) {
        // sections_ gets a title only when its section is built, so sectionTitles() lists what the
        // sheet shows, found before missed.
        sections_ << inputs_.foundTitle;
        column->addWidget(arcadeLabel(sections_.last(), kSectionSize, QFont::Bold, withAlpha(Qt::white, 0.7)));
        column->addWidget(resultRootChips(inputs_.foundRoots, true));
    }
    if (!inputs_.missedRoots.isEmpty()) {
        // The inputs may name this section themselves; the counted title is the fallback.
        sections_ << inputs_.missedTitle.value_or(countedTitle(QStringLiteral("جذور موجودة"), inputs_.missedRoots.size()));
        column->addWidget(arcadeLabel(sections_.last(), kSectionSize, QFont::Bold, withAlpha(Qt::white, 0.7)));
        column->addWidget(resultRootChips(inputs_.missedRoots, false));
    }
    auto* solutions = new GameButton(QStringLiteral("عرض جميع الحلول على اللوحة"), palette, true, inputs_.onShowSolutions);
    column->addWidget(solutions, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* actions = new QHBoxLayout;
    // A guarded pointer: it turns null when the sheet is destroyed, and a late click then does
    // nothing.
    QPointer<CircleRoundEndSheet> self(this);
    auto* finish = new GameButton(QStringLiteral("إنهاء"), palette, true, [self] {
        if (!self) return;
        // A given onFinish replaces the default entirely: closing the sheet and leaving the page
        // are then up to it.
        if (self->inputs_.onFinish) return self->inputs_.onFinish();
        // The sheet closes before the page under it is popped. Without a navigator only the sheet
        // closes.
        closeAppSheet(self);
        if (platform::Nav* nav = platform::Nav::tryInstance()) nav->pop();
    });
    auto* again = new GameButton(QStringLiteral("جولة جديدة"), palette, false, inputs_.onNewRound);
    actions->addWidget(finish, 1);
    actions->addSpacing(10);
    actions->addWidget(again, 2);
    newRound_ = again;

    ResultSheetFrame::fill(this, palette, new ResultSheetBody(content, actions), inputs_.onNewRound);

    // Kept out of the layout so that it can cover the whole sheet; resizeEvent() fits it and
    // raises it above the content.
    confetti_ = new ArcadeConfetti(this);
}

QString CircleRoundEndSheet::headline() const { return headline_->text(); }
platform::ConfettiBurst* CircleRoundEndSheet::confetti() const { return confetti_; }
// A new best is celebrated even with one star or none.
bool CircleRoundEndSheet::firesConfetti() const { return inputs_.stars >= 2 || inputs_.isNewBest; }
QStringList CircleRoundEndSheet::sectionTitles() const { return sections_; }

void CircleRoundEndSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    confetti_->setGeometry(rect());
    confetti_->raise();
}

void CircleRoundEndSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A widget can be shown again after being hidden; fired_ keeps the burst to the first time.
    // With confetti_ as the timer's context, the call is dropped if the confetti is destroyed
    // before the timer runs.
    if (fired_ || !firesConfetti()) return;
    fired_ = true;
    // After the first frame, from the sheet's top centre.
    QTimer::singleShot(0, confetti_, [c = confetti_] { c->burst(); });
}

CircleRoundView::CircleRoundView(const GameSetupResult& setup, QWidget* parent)
    : GoalRoundViewOf(lookOf(QStringLiteral("word_wheel")), parent) {
    // The wheel's callbacks below capture this pointer, so the controller is made first.
    CircleGameController* c = own(makeRoundController<CircleGameController>(setup));
    wheel_ = new LetterWheel(look_.palette, [c](int i) { c->onNodeEntered(i); }, [c] { c->clearPath(); });
    shake_ = new ShakeOnTrigger(wheel_);
    adopt();
    buildPage(shake_, nullptr);
}


void CircleRoundView::refresh() {
    CircleGameController* c = controller();
    // These three values are dropped: reading them with get() makes refresh() depend on them.
    c->phase.get();
    c->round.get();
    c->stage.get();
    const bool showing = c->showingSolutions.get();
    if (c->round.peek()) wheel_->setLetters(c->round.peek()->letters);
    // While solutions are shown, the wheel draws solutionPath in place of the player's own trace.
    wheel_->setPath(showing ? c->solutionPath.get() : c->path.get());
    // Any verdict other than accepted counts as refused below, so a repeated root and a blocked
    // reversal shake the wheel too.
    const std::optional<CircleSubmitResult> result = c->lastResult.get();
    wheel_->setResult(result);
    wheel_->setTint(c->turnColor());
    // Every refused word shakes once: the verdict clears between two of them.
    shake_->setRefused(result && *result != CircleSubmitResult::accepted);
    GameRoundView::refresh();
}

// Starts from the shared result inputs and replaces only the headline and the title of the found
// roots.
QWidget* CircleRoundView::buildEndSheet() {
    GameResultInputs in = roundResultInputs();
    in.title = starsHeadline(in.stars, QStringLiteral("أحسنت! بلغت هدف الجولة"), QStringLiteral("اقتربت من الهدف"));
    in.foundTitle = countedTitle(QStringLiteral("جذور اكتشفتها"), in.foundRoots.size());
    return new CircleRoundEndSheet(in);
}

}  // namespace app
