/*
 * Draws and wires the pieces around the letter grid: a round undo button, a strip of move pips and
 * the sheet that closes a round. The button and the strip each keep a small state that a setter
 * changes and paintEvent reads, so callers push values in and a repaint follows. Pip colours pass
 * through a LookFader on the way, which lets a move fade rather than jump. The sheet works the
 * other way: it takes its figures once, builds its whole column from them in the constructor, and
 * then has just its confetti to place and fire.
 */
#include "app/presentation/games/matrix/widgets/matrix_panels.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "platform/navigation/nav.h"
#include "platform/views/effects.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The undo control
constexpr double kUndoIcon = 22;
constexpr double kUndoFaint = 0.28;
// The move pacer
constexpr int kPip = 14;
constexpr int kPipGap = 6;
// Does two jobs: it is the opacity of a used pip and also the zero point of the glow in
// paintEvent. Because both read this constant, a used pip stays without a halo when the value
// changes.
constexpr double kUsedPipOpacity = 0.12;
constexpr int kPacerPadding = 12;
constexpr int kPacerHeight = 44;
constexpr double kPacerRadius = 22;
constexpr int kPacerMinWidth = 72;
// Three pips fill this exactly: 2 * 12 padding + 3 * 14 + 2 * 6 = 78. From four allowed moves on,
// sizeHint has to shrink the strip.
constexpr int kHudCentreWidth = 78;
// The end sheet
constexpr int kHeadlineSize = 21;
constexpr int kScoreSize = 44;
constexpr int kLineSize = 13;
constexpr int kSectionSize = 13;
const QList<QColor> kConfettiColours = {QColor::fromRgba(0xFF4FD8EB), QColor::fromRgba(0xFF2286C9), QColor::fromRgba(0xFFFFD166),
                                        QColor::fromRgba(0xFF4ADE80), QColor(Qt::white)};

}  // namespace

// The button starts disabled and stays so until setUndoEnabled(true). It takes no focus, so
// clicking it leaves the keyboard focus where it was.
MatrixUndoButton::MatrixUndoButton(ArcadePalette palette, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), palette_(palette) {
    setFixedSize(kSize, kSize);
    setToolTip(QStringLiteral("تراجع عن آخر حركة"));
    setAccessibleName(QStringLiteral("تراجع عن آخر حركة"));
    setFocusPolicy(Qt::NoFocus);
    // The flag is tested at click time because the widget itself stays enabled for Qt, so clicked
    // still arrives while undo is off. An empty callback is tolerated.
    connect(this, &QAbstractButton::clicked, this, [this, tap = std::move(onTap)] {
        if (enabled_ && tap) tap();
    });
    setUndoEnabled(false);
}

// Keeps its own flag instead of using QWidget::setEnabled. Cursor, colours and the click handler
// all follow this flag, so change the state through here and not by writing enabled_ alone.
void MatrixUndoButton::setUndoEnabled(bool enabled) {
    enabled_ = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void MatrixUndoButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = enabled_ ? palette_.accent : withAlpha(Qt::white, kUndoFaint);
    p.setPen(QPen(withAlpha(colour, enabled_ ? 0.55 : 0.2), 1.5));
    p.setBrush(withAlpha(colour, enabled_ ? 0.14 : 0.04));
    // The 1.5 pen straddles the edge and reaches 0.75 outwards, so the inset of 1 keeps the ring
    // from being clipped by the widget.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    const QRectF icon((width() - kUndoIcon) / 2, (height() - kUndoIcon) / 2, kUndoIcon, kUndoIcon);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("rotate-ccw")), colour, icon);
}

MatrixMovePacer::MatrixMovePacer(ArcadePalette palette, QWidget* parent)
    : QWidget(parent), palette_(palette), looks_(new LookFader(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The colour a pip should end up with, while pipColourShown gives the one in mid-fade. Pips below
// used_ are faint; the rest share one colour, which turns red when fewer than two moves remain.
// With 5 allowed, 3 used leaves two accent pips, and 4 used leaves a single red one.
QColor MatrixMovePacer::pipColour(int index) const {
    if (index < used_) return withAlpha(Qt::white, kUsedPipOpacity);
    return allowed_ - used_ < 2 ? kArcadeRed : palette_.accent;
}

// An index outside the current allowance gives an invalid QColor instead of reading past the list.
QColor MatrixMovePacer::pipColourShown(int index) const { return index >= 0 && index < pips_.size() ? pips_.at(index).at() : QColor(); }

// Calls that change nothing return early, so running fades are not retargeted and no repaint is
// asked for.
void MatrixMovePacer::setMoves(int used, int allowed, bool unlimited) {
    if (used == used_ && allowed == allowed_ && unlimited == unlimited_) return;
    // Must be worked out before the fields below are overwritten, since it compares the old
    // allowance with the new one.
    const bool sameAllowance = allowed == allowed_ && unlimited == unlimited_ && pips_.size() == allowed;
    used_ = used;
    allowed_ = allowed;
    unlimited_ = unlimited;
    // A new allowance starts from fresh fades, as the old ones belong to another row of pips. A
    // negative allowance gives an empty list.
    if (!sameAllowance) pips_ = QList<ColourFade>(std::max(0, allowed_));
    // Each pip is retargeted, not just the one that was spent, because a move can recolour the
    // others. Going from 3 to 4 used out of 5 fades pip 3 to faint and pip 4 to red. Passing
    // sameAllowance as the last argument makes a changed allowance appear without a fade.
    for (int i = 0; i < pips_.size(); ++i) looks_->retarget(pips_[i], pipColour(i), kPipMs, sameAllowance);
    setAccessibleName(label());
    // The size hint depends on the allowance and on the unlimited mode, so the layout has to ask
    // for it again.
    updateGeometry();
    update();
}

QString MatrixMovePacer::label() const {
    if (unlimited_) return QStringLiteral("الحركات ") + gameNumber(used_) + QStringLiteral("، بلا حد");
    return QStringLiteral("الحركات ") + gameNumber(used_) + QStringLiteral(" من ") + gameNumber(allowed_);
}

// Five moves need 24 + 70 + 24 = 118. Two need 24 + 28 + 6 = 58 and are widened to 72. The inner
// max keeps an allowance of zero from subtracting a gap.
QSize MatrixMovePacer::naturalSize() const {
    if (unlimited_) return {96, kPacerHeight};
    return {std::max(kPacerMinWidth, 2 * kPacerPadding + allowed_ * kPip + std::max(0, allowed_ - 1) * kPipGap), kPacerHeight};
}

QSize MatrixMovePacer::sizeHint() const {
    // The HUD's centre slot between the hint and the score: a long allowance is scaled down to it.
    const QSize natural = naturalSize();
    // Five moves, 118 wide, give a scale of 78 / 118 = 0.66, and the height becomes 44 * 0.66 =
    // 29.1, rounded up to 30. Shorter rows keep scale 1. The width divided by is at least 72, so
    // it cannot be zero.
    const double scale = std::min(1.0, double(kHudCentreWidth) / natural.width());
    return {int(std::ceil(natural.width() * scale)), int(std::ceil(natural.height() * scale))};
}

void MatrixMovePacer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize want = naturalSize();
    // Scaled down to fit when the allowance is long.
    const double scale = std::min({1.0, double(width()) / std::max(1, want.width()), double(height()) / std::max(1, want.height())});
    // Centres the scaled strip. The translation comes before the scale so that the offset counts
    // in widget pixels; everything drawn afterwards uses natural-size coordinates.
    p.translate((width() - want.width() * scale) / 2, (height() - want.height() * scale) / 2);
    p.scale(scale, scale);
    const QRectF panel(0, 0, want.width(), want.height());
    p.setPen(QPen(withAlpha(Qt::white, 0.08), 1));
    p.setBrush(withAlpha(QColor(0x1A, 0x18, 0x33), 0.85));
    p.drawRoundedRect(panel, kPacerRadius, kPacerRadius);
    if (unlimited_) {
        p.setPen(palette_.accent);
        p.setFont(cairoFont(22, QFont::Black));
        // On the 96 wide panel the sign takes 52 to 88 and the count takes 8 to 52, so the two
        // boxes meet without overlapping.
        p.drawText(QRectF(panel.right() - 44, 0, 36, panel.height()), Qt::AlignCenter, QStringLiteral("∞"));
        p.setPen(Qt::white);
        p.setFont(cairoFont(17, QFont::Black));
        p.drawText(QRectF(8, 0, panel.width() - 52, panel.height()), Qt::AlignCenter, gameNumber(used_));
        return;
    }
    // Pips run in reading order, from the right: the used ones first.
    const double pipsWidth = allowed_ * kPip + std::max(0, allowed_ - 1) * kPipGap;
    // The right edge of the first pip. For five moves the row is 94 wide around centre 59, so it
    // starts at 106; the first pip lies at x = 92 and the last at 12, which is the padding.
    const double startRight = panel.center().x() + pipsWidth / 2;
    for (int i = 0; i < allowed_; ++i) {
        const double x = startRight - kPip - i * (kPip + kPipGap);
        const QRectF pip(x, (panel.height() - kPip) / 2, kPip, kPip);
        // The glow of a pip still to use fades with its colour.
        const QColor c = pipColourShown(i);
        p.setPen(Qt::NoPen);
        // Maps opacity 0.12 to no glow and 1 to a glow of 0.3; halfway through a fade, at 0.56, it
        // is 0.15. The max keeps a colour below the used opacity from giving a negative alpha.
        p.setBrush(withAlpha(c, 0.3 * std::max(0.0, c.alphaF() - kUsedPipOpacity) / (1 - kUsedPipOpacity)));
        p.drawEllipse(pip.adjusted(-3, -3, 3, 3));
        p.setBrush(c);
        p.drawEllipse(pip);
    }
}

// The limited form comes first, so it prints digits even for one or two moves. Without a limit,
// one and two get their own Arabic singular and dual wording, and other counts go through
// arabicCount.
QString MatrixRoundEndSheet::movesPhrase(int used, int allowed, bool unlimited) {
    if (!unlimited) return QStringLiteral("بـ") + gameNumber(used) + QStringLiteral(" من ") + arabicCount(allowed, nouns::move(), ArabicCase::genitive);
    if (used == 1) return QStringLiteral("بحركة واحدة");
    if (used == 2) return QStringLiteral("بحركتين");
    return QStringLiteral("بـ") + arabicCount(used, nouns::move(), ArabicCase::genitive);
}

// Stars count only for a solved round; zero or one star falls through to the last line.
QString MatrixRoundEndSheet::headlineFor(bool solved, int stars) {
    if (!solved) return QStringLiteral("انتهت الحركات");
    if (stars >= 3) return QStringLiteral("مثالي! حلٌّ بأقل الحركات");
    if (stars == 2) return QStringLiteral("أحسنت! اكتمل الحل");
    return QStringLiteral("نجحت في اللحظة الأخيرة!");
}

// The inputs are moved into inputs_, so the body and the later events must read them from there.
// Widgets are added in the order they appear from top to bottom.
MatrixRoundEndSheet::MatrixRoundEndSheet(ArcadePalette palette, Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
    auto* content = new QWidget;
    auto* column = cardColumn(content, {0, 0, 0, 0}, 10);
    const QString phrase = movesPhrase(inputs_.movesUsed, inputs_.maxMoves, inputs_.unlimited);
    if (inputs_.solved) column->addWidget(new StarRating(inputs_.stars), 0, Qt::AlignHCenter);
    headline_ = arcadeLabel(headlineFor(inputs_.solved, inputs_.stars), kHeadlineSize, QFont::Black, Qt::white);
    column->addWidget(headline_);
    if (inputs_.solved) {
        column->addWidget(new ArcadeCountUp(inputs_.score, cairoFont(kScoreSize, QFont::Black), palette.accent), 0, Qt::AlignHCenter);
        column->addWidget(arcadeLabel(QStringLiteral("نقطة — ") + phrase, kLineSize, QFont::Bold, withAlpha(Qt::white, 0.8)));
        if (inputs_.isNewBest) column->addWidget(new NewBestBadge, 0, Qt::AlignHCenter);
        // Column roots decide the headings: with them, rows and columns get a list each; without
        // them, the row roots stand as the solution and a count of solved columns may follow as a
        // bonus line.
        const bool withColumns = !inputs_.columnRoots.isEmpty();
        column->addWidget(arcadeLabel(withColumns ? QStringLiteral("جذور الصفوف") : QStringLiteral("جذور الحل"), kSectionSize, QFont::Bold,
                                withAlpha(Qt::white, 0.7)));
        column->addWidget(resultRootChips(inputs_.rowRoots, true));
        if (withColumns) {
            column->addWidget(arcadeLabel(QStringLiteral("جذور الأعمدة"), kSectionSize, QFont::Bold, withAlpha(Qt::white, 0.7)));
            column->addWidget(resultRootChips(inputs_.columnRoots, true));
        } else if (inputs_.solvedColumns > 0) {
            column->addWidget(arcadeLabel(QStringLiteral("مكافأة الأعمدة: ") + gameNumber(inputs_.solvedColumns) + QStringLiteral(" من الأعمدة جذورٌ أيضًا!"),
                                    kLineSize, QFont::Bold, kArcadeGold));
        }
    } else {
        const QString line = QStringLiteral("استُنفدت الحركات (") + phrase + QStringLiteral(") قبل اكتمال الصفوف.") +
                             (inputs_.canRetry ? QStringLiteral(" حاول مجددًا بنفس اللوحة أو ابدأ جولة جديدة.") : QString());
        column->addWidget(arcadeLabel(line, kLineSize + 1, QFont::Bold, withAlpha(Qt::white, 0.8)));
    }
    if (inputs_.meaningLine && !inputs_.meaningLine->isEmpty())
        column->addWidget(arcadeLabel(*inputs_.meaningLine, kLineSize, QFont::Bold, withAlpha(Qt::white, 0.7)));
    // The duel line acts as the switch. Once there are two or more balances, the result board
    // takes its place and the text itself is not shown.
    if (inputs_.duelLine) {
        if (inputs_.balances.size() >= 2) column->addWidget(new TeamResultBoard(inputs_.balances));
        else column->addWidget(arcadeLabel(*inputs_.duelLine, kLineSize + 1, QFont::Black, Qt::white));
    }
    // While another team still has its board to play, nothing is settled yet.
    if (!inputs_.nextTeamName) column->addWidget(new RoundBalancePanel);
    column->addStretch(1);

    auto* actions = new QHBoxLayout;
    // The buttons keep a copy of finish, so it holds a guarded pointer and does nothing once the
    // sheet is gone. The sheet is closed before the screen is popped, and self is not touched
    // after the close.
    QPointer<MatrixRoundEndSheet> self(this);
    auto finish = [self] {
        if (!self) return;
        closeAppSheet(self);
        if (platform::Nav* nav = platform::Nav::tryInstance()) nav->pop();
    };
    // Set beside primary_ in both branches, so the frame receives the same action as the main
    // button. Keep the two together when a branch changes.
    std::function<void()> main;
    // A waiting team takes precedence over a retry: in this branch canRetry is not looked at.
    if (inputs_.nextTeamName) {
        secondary_ = new GameButton(QStringLiteral("إنهاء"), palette, true, finish);
        primary_ = new GameButton(QStringLiteral("دور ") + *inputs_.nextTeamName, palette, false, inputs_.onNextTeam);
        main = inputs_.onNextTeam;
    } else {
        // A retry is offered only for an unsolved round; otherwise the second button leaves the
        // game.
        if (inputs_.canRetry && !inputs_.solved) secondary_ = new GameButton(QStringLiteral("إعادة المحاولة"), palette, true, inputs_.onRetry);
        else secondary_ = new GameButton(QStringLiteral("إنهاء"), palette, true, finish);
        primary_ = new GameButton(inputs_.duelLine ? QStringLiteral("مباراة جديدة") : QStringLiteral("جولة جديدة"), palette, false,
                                  inputs_.onNewRound);
        main = inputs_.onNewRound;
    }
    actions->addWidget(secondary_, 1);
    actions->addSpacing(10);
    actions->addWidget(primary_, 2);
    ResultSheetFrame::fill(this, palette, new ResultSheetBody(content, actions), main);

    // Created after the frame is filled, so it stacks above the content, and transparent to the
    // mouse so the buttons beneath still get their clicks.
    confetti_ = new platform::ConfettiBurst(this);
    confetti_->setColors(kConfettiColours);
    confetti_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString MatrixRoundEndSheet::headline() const { return headline_->text(); }

QStringList MatrixRoundEndSheet::texts() const {
    QStringList out;
    for (QLabel* l : findChildren<QLabel*>()) out << l->text();
    return out;
}

// The confetti is in no layout here, so it is stretched over the sheet by hand at each resize.
void MatrixRoundEndSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    confetti_->setGeometry(rect());
    confetti_->raise();
}

// A sheet can be hidden and shown again; fired_ keeps the burst to the first showing of a solved
// round.
void MatrixRoundEndSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (fired_ || !firesConfetti()) return;
    fired_ = true;
    // Once, after the first frame, from the sheet's top centre.
    QTimer::singleShot(0, this, [this] {
        platform::ConfettiBurst::Throw t;
        // The first division is between integers: 1400 / 60 = 23, then 23 / 16.7 + 1 = 2.38, cut
        // to 2, so 48 pieces are thrown.
        t.count = 24 * int(kConfettiMs / 60 / 16.7 + 1);
        t.explosive = true;
        t.minForce = 8;
        t.maxForce = 22;
        t.gravity = 0.25;
        t.drag = 0.05;
        t.durationMs = kConfettiMs;
        confetti_->fire(QPointF(width() / 2.0, 0), t);
    });
}

}  // namespace app
