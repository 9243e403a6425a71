/*
 * Draws what a team sees during its turn: the coloured backdrop, the intro that hands over the
 * phone, the countdown, and the stage where roots are guessed. The play stage takes a whole new
 * set of inputs at each change and repaints from it, while button clicks and swipes go out through
 * the callbacks in those inputs. The first setInputs() also builds the verdict buttons, so placing
 * them waits for that call. Apart from the buttons and icons, the stage and the countdown are
 * painted by hand, sharing one routine that shrinks text to its box.
 */
#include "app/presentation/games/guess_root/widgets/guess_root_turn.h"

#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/clock_text.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/guess_root/widgets/guess_root_controls.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/time/clock.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The stage
const QColor kNight = QColor::fromRgba(0xFF0C0B1A);
const QColor kDusk = QColor::fromRgba(0xFF191734);
constexpr double kDeepOpacity = 0.55;
constexpr double kGlowOpacity = 0.26;
// The band starts 200 px above the top edge, so its brightest line lies at y = 30 (-200 + 230) and
// the glow has died out at y = 260.
constexpr int kGlowBand = 460;
constexpr int kGlowAbove = 200;
// The intro
constexpr int kIntroNameSize = 40;
constexpr int kStackedWidth = 420;
constexpr int kRowWidth = 960;
constexpr int kDividerHeight = 120;
// The countdown
constexpr int kCircle = 148;
constexpr int kDigitSize = 86;
constexpr int kWordSize = 52;
constexpr qint64 kEnterMs = 560;
// The play stage
constexpr int kStripHeight = 48;
// At 44 px in a strip of 48, the close button is centred by the 2 px top offset in place().
constexpr int kCloseSize = 44;
constexpr int kBarHeight = 6;
constexpr int kBarGap = 4;
constexpr int kRootSize = 140;
constexpr double kRootSpacing = 4;
constexpr double kRootGlow = 0.75;
constexpr int kMeaningSize = 17;
constexpr int kControlsHeight = 72;
constexpr int kControlsCap = 720;
constexpr int kControlsWideFrom = 960;
constexpr int kControlsGap = 12;
constexpr int kLabelSize = 20;
constexpr double kHintSize = 11;
constexpr double kBorder = 1.6;
// The root trails the finger at 35 %, so it reaches the 42 px limit once the finger has moved 120
// px.
constexpr double kDragFollow = 0.35;
constexpr double kDragLimit = 42;
constexpr int kRedFrom = 5;
// The flash
constexpr qint64 kFlashMs = 420;
// The fade-in runs inside the 420 ms of kFlashMs, which count from the verdict; the fade-out
// follows them, so a flash lasts about 660 ms in all.
constexpr qint64 kFlashInMs = 90;
constexpr qint64 kFlashOutMs = 240;
constexpr int kFlashText = 30;

// Shrinks the font by the tighter of the width and height ratios and never enlarges it: a 140 px
// text twice as wide as its box is drawn at 70 px. The size stops at 8 px, so a very long text can
// still overflow. The font must be set in pixels, because pixelSize() gives -1 for one set in
// points. The painter keeps the new font afterwards; the pen is the caller's.
void guessRootTurnDrawFitted(QPainter& p, const QRectF& box, const QString& text, QFont font, Qt::Alignment align) {
    const QFontMetricsF m(font);
    const double wide = m.horizontalAdvance(text);
    double scale = 1;
    if (wide > box.width() && wide > 0) scale = box.width() / wide;
    if (m.height() > box.height() && m.height() > 0) scale = std::min(scale, box.height() / m.height());
    if (scale < 1) font.setPixelSize(std::max(8, int(std::floor(font.pixelSize() * scale))));
    p.setFont(font);
    p.drawText(box, align | Qt::TextSingleLine, text);
}

// One of the two verdict buttons.
// A verdict: its label over a dim hint of the swipe that does the same, on a rounded card.
KitButton* verdictButton(const QString& label, const QString& hint, QColor ink, QColor border, QColor fill) {
    // The look is worked out after this function has returned, so the lambda holds the colours by
    // value; references to the parameters would dangle.
    KitButton::Style style{.radius = 18,
                           .inset = 1,
                           .look = [ink, border, fill](const ThemeData&, const KitButton::State& s) {
                               return KitButton::Look{.fill = s.pressed ? lerpColor(fill, Qt::white, 0.08) : fill,
                                                      .border = border,
                                                      .borderWidth = kBorder,
                                                      .ink = ink,
                                                      .font = guessRootFont(kLabelSize, QFont::Black),
                                                      .captionInk = withAlpha(Qt::white, 0.55)};
                           },
                           .caption = hint,
                           .captionFont = guessRootFont(kHintSize),
                           .hint = QSize(),
                           .focus = Qt::NoFocus};
    // Returned without a parent: the caller has to give it one, as setInputs() does, or nothing
    // owns it.
    auto* button = new KitButton(std::move(style), label);
    button->setAccessibleName(label);
    return button;
}

}  // namespace

// --- TeamStage --------------------------------------------------------------------------------

TeamStage::TeamStage(TeamStyle style, QWidget* content, QWidget* parent) : QWidget(parent), style_(style) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the content to the layout makes it a child of the stage, which then deletes it.
    layout->addWidget(content);
    setTextColour(this, Qt::white);
    setFont(guessRootFont(15));
}

void TeamStage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kNight);
    QLinearGradient down(0, 0, 0, height());
    down.setColorAt(0, lerpColor(kDusk, style_.deep, kDeepOpacity));
    // The gradient ends in the same colour as the base fill, so the team's tint is strongest at
    // the top and gone at the bottom.
    down.setColorAt(1, kNight);
    p.fillRect(rect(), down);
    // The glow of the team colour across the top.
    // An ellipse that fills the band and fades out at its edges, so no edge of the band shows.
    const QRectF band(0, -kGlowAbove, width(), kGlowBand);
    p.save();
    // Moves the origin to the band's centre and scales it so that a circle of radius 1 spans the
    // band: on a stage 800 px wide it becomes 400 by 230 px. That is how a round gradient turns
    // into an ellipse, and why the fill below runs from -1 to 1.
    p.translate(band.center());
    p.scale(band.width() / 2, band.height() / 2);
    QRadialGradient glow(QPointF(0, 0), 1);
    glow.setColorAt(0, withAlpha(style_.light, kGlowOpacity));
    glow.setColorAt(1, withAlpha(style_.light, 0));
    p.fillRect(QRectF(-1, -1, 2, 2), glow);
    p.restore();
}

// --- TurnIntroView ----------------------------------------------------------------------------

TurnIntroView::TurnIntroView(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)) {
    // The three blocks are built once here and kept for the life of the view; arrange() only moves
    // them between layouts.
    const GuessRootModeInfo info = GuessRootModeInfo::of(in_.mode);
    identity_ = new QWidget;
    auto* a = new QVBoxLayout(identity_);
    a->setSpacing(6);
    QLabel* turnWord = guessRootLabel(QStringLiteral("دور"), 14, QFont::Bold, withAlpha(Qt::white, 0.6));
    turnWord->setAlignment(Qt::AlignCenter);
    a->addWidget(turnWord);
    a->addWidget(new TeamNamePlate(in_.teamName, in_.style, kIntroNameSize, in_.score));
    QLabel* pass = guessRootLabel(QStringLiteral("مرّروا الهاتف إلى ") + in_.teamName, 14, QFont::Normal, withAlpha(Qt::white, 0.7), true);
    pass->setAlignment(Qt::AlignCenter);
    a->addWidget(pass);

    instructions_ = new QWidget;
    auto* b = new QVBoxLayout(instructions_);
    b->setSpacing(10);
    b->addWidget(new ModeBadge(in_.mode, in_.style, true), 0, Qt::AlignHCenter);
    QLabel* instruction = guessRootLabel(info.instruction, 16, QFont::Bold, Qt::white, true);
    instruction->setAlignment(Qt::AlignCenter);
    // Leaves room for two lines and a little slack, so a long instruction can't push the start
    // button down: with a line spacing of 24 px the limit is 52 px.
    instruction->setMaximumHeight(QFontMetrics(instruction->font()).lineSpacing() * 2 + 4);
    b->addWidget(instruction);
    turnLine_ = guessRootLabel(turnLine(), 12.5, QFont::Normal, withAlpha(Qt::white, 0.55));
    turnLine_->setAlignment(Qt::AlignCenter);
    b->addWidget(turnLine_);
    start_ = new GameButton(QStringLiteral("ابدأ الجولة"), in_.style.palette(), false, in_.start);
    start_->setObjectName(QStringLiteral("turnStart"));
    b->addWidget(start_, 0, Qt::AlignHCenter);

    divider_ = new QWidget;
    // A plain widget doesn't paint its palette's background unless told to; without this the
    // divider would be invisible.
    divider_->setAutoFillBackground(true);
    QPalette dp = divider_->palette();
    dp.setColor(QPalette::Window, withAlpha(Qt::white, 0.1));
    divider_->setPalette(dp);
    // Needed here because resizeEvent() lays the blocks out again only when the shape changes,
    // which the first size may not do.
    arrange();
}

QString TurnIntroView::turnLine() const {
    return QStringLiteral("الجولة ") + QString::number(in_.turnNumber) + QStringLiteral(" من ") + QString::number(in_.turnCount) +
           QStringLiteral(" · ") + in_.limitLabel;
}

// Rebuilds only when the view flips between tall and wide, not at every resize. A square view
// counts as wide, since the height has to exceed the width.
void TurnIntroView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool stacked = height() > width();
    if (stacked != stacked_) {
        stacked_ = stacked;
        arrange();
    }
}

void TurnIntroView::arrange() {
    // Rebuilt on a change of shape: tall stacks the blocks in a scroll, wide sets them side by side.
    identity_->setParent(nullptr);
    // All three blocks must leave the old column before it is removed below, or they would be
    // deleted along with it and the members would dangle.
    instructions_->setParent(nullptr);
    divider_->setParent(nullptr);
    // A widget holds one layout at a time, so the old one goes before the new one is installed.
    // Deleting a layout leaves its widgets alive, hence the next step; on the first call there is
    // nothing to delete.
    delete layout();
    // What is left at this point is the old column or scroll area. It is deleted later, from the
    // event loop, because this can run in the middle of a resize event.
    for (QWidget* old : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* column = new QWidget;
    if (stacked_) {
        auto* v = new QVBoxLayout(column);
        v->setSpacing(18);
        // Equal stretches above and below keep the blocks in the middle when the view is taller
        // than they need.
        v->addStretch(1);
        v->addWidget(identity_);
        // Undoes the fixed 1 by 120 px of the wide arrangement: with the minimum width back at 0
        // and no real maximum, the line stretches across the column at 1 px high.
        divider_->setFixedSize(QWIDGETSIZE_MAX, 1);
        divider_->setMinimumWidth(0);
        divider_->setFixedHeight(1);
        v->addWidget(divider_);
        v->addWidget(instructions_);
        v->addStretch(1);
        column->setMaximumWidth(kStackedWidth);
        auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                             "QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }"));
        auto* holder = new QWidget;
        // The name ties the style rule to the holder alone; a bare background rule would also
        // reach the blocks inside it.
        holder->setObjectName(QStringLiteral("introHolder"));
        holder->setStyleSheet(QStringLiteral("QWidget#introHolder { background: transparent; }"));
        auto* h = new QHBoxLayout(holder);
        h->addWidget(column);
        scroll->setWidget(holder);
        outer->addWidget(scroll);
    } else {
        auto* h = new QHBoxLayout(column);
        h->setSpacing(24);
        // Both blocks get the same stretch, which keeps the divider between two equal halves.
        h->addWidget(identity_, 1);
        divider_->setFixedSize(1, kDividerHeight);
        h->addWidget(divider_, 0, Qt::AlignVCenter);
        h->addWidget(instructions_, 1);
        column->setMaximumWidth(kRowWidth);
        outer->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addWidget(column);
        outer->addLayout(row);
        outer->addStretch(1);
    }
    // Changing a widget's parent hides it, so each block is shown again. This comes last, once
    // they are back in the tree, because showing a widget without a parent opens it as a window of
    // its own.
    identity_->show();
    instructions_->show();
    divider_->show();
}

// --- TurnCountdownView ------------------------------------------------------------------------

TurnCountdownView::TurnCountdownView(TeamStyle style, GuessRootMode mode, QWidget* parent)
    : QWidget(parent), style_(style), mode_(mode), tween_(new platform::TweenRunner(this)) {}

// Only the draw mode asks for pen and paper; any other mode gets the line about raising the phone.
QString TurnCountdownView::caption() const {
    return mode_ == GuessRootMode::draw ? QStringLiteral("أمسكوا الورقة والقلم…") : QStringLiteral("ارفعوا الهاتف أمام الفريق…");
}

// Setting the value already shown does nothing, so repeated calls within the same second don't
// restart the entrance. A new value starts from nothing and grows in.
void TurnCountdownView::setValue(int value) {
    if (value == value_) return;
    value_ = value;
    setAccessibleName(shownText());
    enter_ = 0;
    tween_->run({0, 1, kEnterMs, platform::Curves::easeOutBack}, [this](double v) {
        enter_ = v;
        update();
    });
    update();
}

void TurnCountdownView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle sits 20 px above the middle to leave room for the caption, which starts 24 px
    // below it.
    const QPointF c(width() / 2.0, height() / 2.0 - 20);
    const QRectF circle(c.x() - kCircle / 2.0, c.y() - kCircle / 2.0, kCircle, kCircle);
    p.setPen(QPen(withAlpha(style_.light, 0.2), 8));
    p.setBrush(Qt::NoBrush);
    // The 8 px pen is centred on a path 4 px outside the circle, so this ring covers the 8 px just
    // beyond the circle's edge.
    p.drawEllipse(circle.adjusted(-4, -4, 4, 4));
    QRadialGradient fill(c, kCircle / 2.0);
    fill.setColorAt(0, withAlpha(style_.light, 0.35));
    fill.setColorAt(1, withAlpha(style_.light, 0.05));
    p.setBrush(fill);
    p.setPen(QPen(withAlpha(style_.light, 0.6), 2));
    p.drawEllipse(circle);
    // Each value grows in from 60 % and overshoots a little.
    const double opacity = std::clamp(enter_, 0.0, 1.0);
    // The curve runs past 1 before it settles, so the scale may follow it up to 1.2 (a scale of
    // 1.08) while the opacity is held at 1. Halfway, at 0.5, the text is drawn at 80 % size and
    // half opacity.
    const double scale = 0.6 + 0.4 * std::clamp(enter_, 0.0, 1.2);
    p.save();
    p.translate(c);
    p.scale(scale, scale);
    p.setOpacity(opacity);
    // Centred on the origin, which now lies at the circle's centre, so the text grows from the
    // middle. The 14 px inset leaves a box of 120 by 120 px.
    const QRectF box(-kCircle / 2.0 + 14, -kCircle / 2.0 + 14, kCircle - 28, kCircle - 28);
    // Below 1 the countdown shows a word instead of a digit and takes the smaller size.
    const QFont f = guessRootFont(value_ < 1 ? kWordSize : kDigitSize, QFont::Black);
    // A copy in the team's colour, 2 px lower, is drawn first and shows as an edge under the white
    // text.
    p.setPen(withAlpha(style_.light, 0.6));
    guessRootTurnDrawFitted(p, box.translated(0, 2), shownText(), f, Qt::AlignCenter);
    p.setPen(Qt::white);
    guessRootTurnDrawFitted(p, box, shownText(), f, Qt::AlignCenter);
    p.restore();
    p.setPen(withAlpha(Qt::white, 0.7));
    p.setFont(guessRootFont(16, QFont::Bold));
    p.drawText(QRectF(0, circle.bottom() + 24, width(), 30), Qt::AlignCenter, caption());
}

// --- PlayStage --------------------------------------------------------------------------------

PlayStage::PlayStage(QWidget* parent) : QWidget(parent), flashTween_(new platform::TweenRunner(this)) {
    setAttribute(Qt::WA_Hover);
    auto* exit = new QToolButton(this);
    exit->setToolTip(QStringLiteral("إنهاء"));
    exit->setAccessibleName(QStringLiteral("إنهاء"));
    exit->setAutoRaise(true);
    exit->setCursor(Qt::PointingHandCursor);
    exit->setFixedSize(kCloseSize, kCloseSize);
    auto* x = new AppIcon(QStringLiteral("x"), 22, [](const ThemeData&) { return withAlpha(Qt::white, 0.6); }, exit);
    // The icon lies on top of the button and would otherwise take the clicks meant for it. At 22
    // px in a button of 44, the 11 px offset below centres it.
    x->setAttribute(Qt::WA_TransparentForMouseEvents);
    x->move(11, 11);
    connect(exit, &QToolButton::clicked, this, [this] {
        // The callback is looked up at the click, so the one from the latest inputs runs; an unset
        // one is skipped. The verdict buttons work the same way.
        if (in_.exit) in_.exit();
    });
    exit_ = exit;
}

void PlayStage::setInputs(Inputs inputs) {
    // Compared before in_ is overwritten. The count tells a new verdict from a repeated update,
    // even when two verdicts in a row are the same.
    const bool fresh = inputs.verdictCount != in_.verdictCount && inputs.lastVerdict.has_value();
    const bool firstInputs = !correct_;
    in_ = std::move(inputs);
    // The verdict buttons wait for the first inputs because the correct button takes its border
    // and fill from the team's style. A null correct_ is what marks that first call.
    if (firstInputs) {
        skip_ = verdictButton(QStringLiteral("↷ تجاوز"), QStringLiteral("أو مرّر للأسفل"), kArcadeGold, withAlpha(kArcadeGold, 0.45),
                              withAlpha(Qt::white, 0.06));
        correct_ = verdictButton(QStringLiteral("✓ صحيح"), QStringLiteral("أو مرّر للأعلى"), Qt::white, in_.style.light,
                                 withAlpha(in_.style.light, 0.18));
        skip_->setParent(this);
        correct_->setParent(this);
        connect(skip_, &QAbstractButton::clicked, this, [this] {
            if (in_.skip) in_.skip();
        });
        connect(correct_, &QAbstractButton::clicked, this, [this] {
            if (in_.correct) in_.correct();
        });
        skip_->show();
        correct_->show();
        // Resizes before this point placed only the exit button, so the new ones need their
        // geometry now.
        place();
        // Takes over the current count without a flash: a stage that opens with three verdicts
        // already given stays quiet and flashes at the fourth.
        flashSerial_ = in_.verdictCount;
    } else if (fresh && flashSerial_ != in_.verdictCount) {
        flashSerial_ = in_.verdictCount;
        flashVisible_ = true;
        // Starts from the opacity shown now, so a verdict that lands during the previous fade-out
        // brightens from there instead of blinking to zero.
        flashTween_->run({flashOpacity_, 1, kFlashInMs, platform::Curves::easeOut}, [this](double v) {
            flashOpacity_ = v;
            update();
        });
        auto& clock = platform::Clock::current();
        // The timer of an earlier flash would otherwise go off in the middle of this one and fade
        // it too soon.
        if (flashTimer_) clock.cancel(*flashTimer_);
        flashTimer_ = clock.singleShot(kFlashMs, this, [this] {
            // The timer has fired, so its id is dropped; the next verdict must not try to cancel
            // it.
            flashTimer_.reset();
            flashVisible_ = false;
            flashTween_->run({flashOpacity_, 0, kFlashOutMs, platform::Curves::easeOut}, [this](double v) {
                flashOpacity_ = v;
                update();
            });
        });
    }
    setAccessibleName(rootText());
    update();
}

QString PlayStage::clockText(int seconds) { return clockMmSs(seconds); }

// The limit is the time left when the turn runs on a clock, and the number of roots left when it
// doesn't. paintEvent() builds the same text in two parts to colour them apart, so a change of
// wording belongs in both places.
QString PlayStage::statusText() const {
    const QString limit = in_.clockSeconds > 0 ? clockText(in_.secondsLeft) : arabicCount(in_.rootsLeft, nouns::root());
    return in_.teamName + QStringLiteral(" • ") + limit;
}

// Empty when there is no card. The same text is painted on the stage and set as its accessible
// name.
QString PlayStage::rootText() const { return in_.card ? AppUtils::splitRootLetters(canonicalGameRoot(in_.card->root)) : QString(); }

QString PlayStage::meaningText() const {
    // An empty result also tells paintEvent() to keep no room for the meaning, which lets the root
    // use the whole height.
    if (!in_.showMeaning || !in_.card) return {};
    return in_.card->meaning;
}

// The strip of the two verdict buttons, 16 px from the bottom and sides. Above a width of 960 it
// is capped and centred: a stage of 400 px gives 368 px from x = 16, one of 1000 px gives 720 px
// from x = 140. place() and paintEvent() both use it, so the root's area always ends above the
// buttons.
QRectF PlayStage::controlsRect() const {
    double w = width() - 32;
    if (width() > kControlsWideFrom) w = std::min<double>(w, kControlsCap);
    return QRectF((width() - w) / 2, height() - 16 - kControlsHeight, w, kControlsHeight);
}

void PlayStage::place() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    exit_->move(rtl ? width() - 8 - kCloseSize : 8, 2);
    // A resize can come before the first inputs, when there are no verdict buttons yet.
    if (!correct_) return;
    const QRectF c = controlsRect();
    // On a left-to-right stage of 400 px each button gets (368 - 12) / 2 = 178 px: skip from 16 to
    // 194, correct from 206 to 384. Right to left, the two swap sides.
    const double half = (c.width() - kControlsGap) / 2;
    // In reading order: skip first (at the start side), then correct.
    const QRect first = QRectF(rtl ? c.right() - half : c.left(), c.top(), half, c.height()).toRect();
    const QRect second = QRectF(rtl ? c.left() : c.right() - half, c.top(), half, c.height()).toRect();
    skip_->setGeometry(first);
    correct_->setGeometry(second);
}

void PlayStage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

// dy is the step since the last move, not the distance from the press. The sum drives the root's
// shift and tint as well as the verdict, and it stays after a verdict until endDrag() clears it.
void PlayStage::dragBy(double dy) {
    dragOffset_ += dy;
    update();
    // Judged while the finger moves: upward past the threshold is a guess, downward a skip.
    if (const std::optional<SwipeVerdict> v = gate_.read(-dragOffset_ / kSwipeUnit)) {
        // The offset went to the gate negated because y grows downward, so an upward swipe reads
        // as positive. The verdicts call the same callbacks as the buttons.
        if (*v == SwipeVerdict::correct && in_.correct) in_.correct();
        if (*v == SwipeVerdict::skip && in_.skip) in_.skip();
    }
}

void PlayStage::endDrag() {
    dragOffset_ = 0;
    // Tells the gate that the finger is back at rest before the next drag. The answer is dropped,
    // so letting go gives no verdict.
    gate_.read(0);
    update();
}

void PlayStage::mousePressEvent(QMouseEvent* e) { pressAt_ = e->position(); }

void PlayStage::mouseMoveEvent(QMouseEvent* e) {
    // A set pressAt_ doubles as the sign that a drag is on; moves without a press are ignored.
    if (!pressAt_) return;
    const double dy = e->position().y() - pressAt_->y();
    // The reference moves along with the finger, so each call passes on one step: from 300 to 290
    // to 270 gives -10 and -20, which add up to -30.
    pressAt_ = e->position();
    dragBy(dy);
}

void PlayStage::mouseReleaseEvent(QMouseEvent*) {
    pressAt_.reset();
    endDrag();
}

// Paints from top to bottom, with the flash last so that it covers the rest. The strip is filled
// from its end side inwards: the badge, then the score, and the name with the limit gets the width
// that remains.
void PlayStage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment end = rtl ? Qt::AlignLeft : Qt::AlignRight;
    // 1. The top strip: name and clock, the score, the mode badge.
    const QRectF strip(8 + kCloseSize + 8, 0, width() - 2 * (8 + kCloseSize + 8), kStripHeight);
    // Without a card the badge falls back to the explain mode, so the strip keeps its layout.
    const GuessRootMode mode = in_.card ? in_.card->mode : GuessRootMode::explain;
    const QFont badgeFont = guessRootFont(13, QFont::Bold);
    const QString badge = GuessRootModeInfo::of(mode).symbol + QStringLiteral(" ") + GuessRootModeInfo::of(mode).word;
    const double badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(badge) + 20;
    // The strip leaves 60 px free on both sides, but the exit button needs only the start side.
    // The badge therefore reaches 44 px into the other margin and ends 16 px from the edge.
    const QRectF badgeBox(rtl ? strip.left() - kCloseSize : strip.right() + kCloseSize - badgeWidth, 12, badgeWidth, 24);
    p.setPen(QPen(withAlpha(in_.style.light, 0.5), 1));
    p.setBrush(withAlpha(in_.style.light, 0.16));
    p.drawRoundedRect(badgeBox, 12, 12);
    p.setPen(in_.style.light);
    p.setFont(badgeFont);
    p.drawText(badgeBox, Qt::AlignCenter, badge);
    const QString score = QString::number(in_.score);
    const QFont scoreFont = guessRootFont(18, QFont::Black);
    const double scoreWidth = QFontMetricsF(scoreFont).horizontalAdvance(score) + 12;
    const QRectF scoreBox(rtl ? badgeBox.right() + 6 : badgeBox.left() - 6 - scoreWidth, 0, scoreWidth, kStripHeight);
    p.setFont(scoreFont);
    p.drawText(scoreBox, Qt::AlignCenter, score);
    const QRectF statusBox(rtl ? scoreBox.right() + 6 : strip.left(), 0,
                           rtl ? strip.right() - scoreBox.right() - 6 : scoreBox.left() - 6 - strip.left(), kStripHeight);
    // The team's name in its colour, the clock red in its last five seconds.
    const QString name = in_.teamName + QStringLiteral(" •");
    const QString limit = in_.clockSeconds > 0 ? clockText(in_.secondsLeft) : arabicCount(in_.rootsLeft, nouns::root());
    QFont sf = guessRootFont(17, QFont::Black);
    const QFontMetricsF sm(sf);
    const double total = sm.horizontalAdvance(name + QStringLiteral(" ") + limit);
    // Name and limit shrink together to share one size: 300 px of text in a box of 200 brings 17
    // px down to 11. Below 9 px it goes no further.
    if (total > statusBox.width() && total > 0) sf.setPixelSize(std::max(9, int(sf.pixelSize() * statusBox.width() / total)));
    p.setFont(sf);
    const QFontMetricsF fm(sf);
    const double nw = fm.horizontalAdvance(name);
    const double lw = fm.horizontalAdvance(limit);
    const double gap = fm.horizontalAdvance(QLatin1Char(' '));
    // The two parts are placed by hand from the start side, since each needs its own pen colour.
    const QRectF nameBox(rtl ? statusBox.right() - nw : statusBox.left(), 0, nw, kStripHeight);
    const QRectF limitBox(rtl ? nameBox.left() - gap - lw : nameBox.right() + gap, 0, lw, kStripHeight);
    p.setPen(in_.style.light);
    p.drawText(nameBox, start | Qt::AlignVCenter, name);
    p.setPen(clockIsRed() ? kArcadeRed : QColor(Qt::white));
    p.drawText(limitBox, start | Qt::AlignVCenter, limit);
    Q_UNUSED(end);

    // 2. The timer bar.
    double y = kStripHeight;
    if (in_.clockSeconds > 0) {
        const QRectF track(16, y, width() - 32, kBarHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, 0.08));
        p.drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
        // 15 seconds left of 60 fill a quarter of the track. The clamp keeps the bar inside it for
        // values out of range, and the check above rules out a division by zero.
        const double f = std::clamp(double(in_.secondsLeft) / in_.clockSeconds, 0.0, 1.0);
        const double w = track.width() * f;
        // The bar is anchored at the start side and shrinks towards it, with the gradient running
        // the same way.
        const QRectF fill(rtl ? track.right() - w : track.left(), y, w, kBarHeight);
        QLinearGradient g(rtl ? fill.topRight() : fill.topLeft(), rtl ? fill.topLeft() : fill.topRight());
        g.setColorAt(0, in_.style.light);
        g.setColorAt(1, clockIsRed() ? kArcadeRed : in_.style.deep);
        p.setBrush(g);
        if (w > 0) p.drawRoundedRect(fill, kBarHeight / 2.0, kBarHeight / 2.0);
        y += kBarHeight;
    } else {
        y += kBarGap;
    }

    // 3. The root, following the finger, turning green upward and amber downward.
    const QRectF rootArea(16, y + 8, width() - 32, controlsRect().top() - y - 16);
    const QString meaning = meaningText();
    const QFont mf = guessRootFont(kMeaningSize);
    // Room for two lines and a gap is reserved even when the meaning is shorter, so the root's
    // place doesn't depend on its length.
    const double meaningHeight = meaning.isEmpty() ? 0 : QFontMetricsF(mf).lineSpacing() * 2 + 8;
    const double shift = std::clamp(kDragFollow * dragOffset_, -kDragLimit, kDragLimit);
    // The tint grows with the drag and is complete at the distance where the gate fires, which
    // shows the player how far is left to go.
    const double toward = std::clamp(std::abs(dragOffset_) / (SwipeGate::fireAt * kSwipeUnit), 0.0, 1.0);
    const QColor ink = lerpColor(Qt::white, dragOffset_ < 0 ? kArcadeGreen : kArcadeGold, dragOffset_ == 0 ? 0 : toward);
    QFont rf = guessRootFont(kRootSize, QFont::Black);
    rf.setLetterSpacing(QFont::AbsoluteSpacing, kRootSpacing);
    const QString root = rootText();
    // The root's own height once shrunk to fit, so that the meaning sits right under it.
    const QFontMetricsF rm(rf);
    const double rootWide = rm.horizontalAdvance(root);
    double rootScale = 1;
    if (rootWide > rootArea.width() && rootWide > 0) rootScale = rootArea.width() / rootWide;
    // The root gives way to the meaning: its height is that of the font once fitted to the width,
    // cut to what the reserved lines leave over.
    const double rootHeight = std::min(rm.height() * rootScale, rootArea.height() - meaningHeight);
    const double blockTop = rootArea.top() + std::max(0.0, (rootArea.height() - rootHeight - meaningHeight) / 2);
    QRectF rootBox(rootArea.left(), blockTop, rootArea.width(), rootHeight);
    rootBox.translate(0, shift);
    p.setPen(withAlpha(in_.style.light, kRootGlow * 0.45));
    // Four faint copies, each offset by 2 or 3 px, form a soft glow; the root itself is then drawn
    // over them.
    for (const QPointF d : {QPointF(0, 3), QPointF(2, 0), QPointF(-2, 0), QPointF(0, -2)}) guessRootTurnDrawFitted(p, rootBox.translated(d), root, rf, Qt::AlignCenter);
    p.setPen(ink);
    guessRootTurnDrawFitted(p, rootBox, root, rf, Qt::AlignCenter);
    if (!meaning.isEmpty()) {
        p.setPen(withAlpha(Qt::white, 0.65));
        p.setFont(mf);
        // The shift is taken off again, so the meaning stays in place while the root follows the
        // finger.
        const QRectF meaningBox(rootArea.left() + 12, rootBox.bottom() - shift, rootArea.width() - 24, meaningHeight);
        const QFontMetricsF mm(mf);
        // At most two lines, the rest cut with an ellipsis.
        QString shown = meaning;
        QRectF needed = mm.boundingRect(meaningBox, Qt::AlignHCenter | Qt::TextWordWrap, shown);
        // The first pass cuts four characters and adds the ellipsis; later ones remove that
        // ellipsis with three more characters, so 20 become 17, then 14. The size check ends the
        // loop even if the text never fits.
        while (needed.height() > meaningBox.height() && shown.size() > 4) {
            shown = shown.left(shown.size() - 4) + QStringLiteral("…");
            needed = mm.boundingRect(meaningBox, Qt::AlignHCenter | Qt::TextWordWrap, shown);
        }
        p.drawText(meaningBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
    }

    // 4. The verdict flash over the stage.
    if (flashOpacity_ > 0 && in_.lastVerdict) {
        const bool right = *in_.lastVerdict;
        const QColor c = right ? kArcadeGreen : kArcadeGold;
        p.setOpacity(flashOpacity_);
        p.fillRect(rect(), withAlpha(c, 0.12));
        // The points shown are written out here and don't come from the inputs, so a change in
        // scoring has to be repeated in this text.
        const QString text = right ? QStringLiteral("✓ صحيح  ") + gameSignedNumber(10) : QStringLiteral("↷ تجاوز  ") + gameSignedNumber(-1);
        const QFont ff = guessRootFont(kFlashText, QFont::Black);
        const QFontMetricsF m(ff);
        // The text gets 24 px on each side, and a corner radius of half the 68 px height makes the
        // ends round.
        const QRectF pill(width() / 2.0 - (m.horizontalAdvance(text) + 48) / 2, height() / 2.0 - 34, m.horizontalAdvance(text) + 48, 68);
        p.setBrush(withAlpha(kNight, 0.82));
        p.setPen(QPen(c, 2));
        p.drawRoundedRect(pill, 34, 34);
        p.setPen(c);
        p.setFont(ff);
        // Set whatever the widget's own direction, so the mark, the word and the points keep their
        // right-to-left order.
        p.setLayoutDirection(Qt::RightToLeft);
        p.drawText(pill, Qt::AlignCenter, text);
        p.setOpacity(1);
    }
}

}  // namespace app
