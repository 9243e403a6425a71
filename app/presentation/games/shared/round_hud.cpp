/*
 * Draws the strip around a running game round: score, time left, hint price and whose turn it is,
 * plus the question asked before a round is ended early. The owner pushes plain values in through
 * setters such as setScore, setTime, setState and setTeams; these store them and ask for a
 * repaint, and painting reads the stored state. The timer and the turn bar fade from the value on
 * show to the new one, so their setters read the old state before overwriting it, and their
 * tickers stop once nothing moves. The streak badge belongs to the score pill but lives in a wider
 * ancestor, which the pill has to track.
 */
#include "app/presentation/games/shared/round_hud.h"

#include "app/presentation/shared/games/arcade.style.h"
#include "platform/accessibility/semantics.h"
#include "app/data/services/game_points.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_hud.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/shared/games/games_dark.h"
#include "app/presentation/games/shared/meaning_question_host.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Colours that carry meaning
const QColor kDisabled = QColor::fromRgba(0x66FFFFFF);
// Near-black for marks drawn on the accent colour; the end button's text in the dialog repeats the
// same value as #0C0B1A.
const QColor kInk = QColor::fromRgba(0xFF0C0B1A);
// The score pill
constexpr int kPillHeight = 52;
constexpr int kPillMaxWidth = 132;
constexpr int kPillRadius = 16;
constexpr int kPillSide = 10;
constexpr int kScoreTop = 8;
constexpr int kStarSize = 18;
constexpr int kStarGap = 5;
constexpr int kScoreSize = 18;
constexpr int kBalanceSize = 11;
// Both badge offsets are measured from the badge box without its glow margin; placeBadge adds that
// margin separately.
constexpr int kBadgeAbove = 12;
constexpr int kBadgePastEnd = 6;
// The timer
constexpr int kRingStroke = 5;
constexpr int kSecondsSize = 21;
constexpr int kStopBadge = 26;
constexpr double kRingGlowSigma = 3;
// The hint button
constexpr int kHintHeight = 52;
// The row
constexpr int kRowHeight = 74;
constexpr int kRowSide = 16;
// The turn bar
constexpr int kBarHeight = 46;
// 38 of the bar's 46 pixels: the turn line takes the bottom 3, which leaves 5 clear between chips
// and line.
constexpr int kChipHeight = 38;
constexpr int kChipGap = 6;
// Reserved when exactly two teams play; with any other number the chips share the whole width.
constexpr int kLastAnswerWidth = 92;

}  // namespace

// The bonus comes from the seconds left and the score together. Below one point the text says the
// time is too short to earn anything, so a "+0" is not shown as a reward.
QString endRoundMessage(int score, int secondsLeft) {
    const int bonus = GameEconomy::earlyEndBonus(secondsLeft, score);
    if (bonus < 1) return QStringLiteral("لم يتبقَّ من الوقت ما يكفي لنقاط إضافية");
    return QStringLiteral("سيُحتسب الوقت المتبقي كنقاط إضافية: ") + gameSignedNumber(bonus) + QLatin1Char(' ') + arabicWordAfterNumber(bonus, nouns::point());
}

// Parameters are taken by value because the coroutine is suspended while the dialog is open, and
// references to the caller's variables could dangle by then. Without a navigator there is nobody
// to ask, so the answer is false and the round goes on.
QCoro::Task<bool> confirmEndRound(ArcadePalette palette, int score, int secondsLeft) {
    if (!platform::Nav::tryInstance()) co_return false;
    // Worked out once before the dialog is built, so the bonus named is the one for the seconds
    // passed in; it does not count down while the dialog is open.
    const QString message = endRoundMessage(score, secondsLeft);
    auto builder = [palette, message]() -> QWidget* {
        auto* box = new QWidget;
        // The style sheet below selects by this name, which keeps the background and border off
        // the labels and buttons inside the box.
        box->setObjectName(QStringLiteral("endRoundDialog"));
        box->setStyleSheet(QStringLiteral("QWidget#endRoundDialog { background: #201D3A; border-radius: 22px; border: 1px solid rgba(255,255,255,31); }"));
        GamesDark::apply(box);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(20, 20, 20, 14);
        auto* title = new QLabel(QStringLiteral("إنهاء الجولة؟"));
        title->setFont(cairoFont(18, QFont::Black));
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("color: white;"));
        auto* text = new QLabel(message);
        text->setFont(cairoFont(13.5, QFont::Normal));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: rgba(255,255,255,178);"));
        auto* row = new QHBoxLayout;
        auto* keep = new QPushButton(QStringLiteral("متابعة اللعب"));
        auto* end = new QPushButton(QStringLiteral("إنهاء"));
        keep->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,178); border: 1px solid rgba(255,255,255,60); border-radius: 14px; padding: 10px; background: transparent; }"));
        end->setStyleSheet(QStringLiteral("QPushButton { color: #0C0B1A; font-weight: 900; border-radius: 14px; padding: 10px; background: %1; }").arg(palette.accent.name()));
        // Both buttons answer by closing the route that holds the box, and the value given here is
        // what the awaited sheet hands back.
        QObject::connect(keep, &QPushButton::clicked, box, [box] { platform::Nav::instance().closeRouteOf(box, false); });
        QObject::connect(end, &QPushButton::clicked, box, [box] { platform::Nav::instance().closeRouteOf(box, true); });
        row->addWidget(keep, 1);
        row->addSpacing(10);
        row->addWidget(end, 1);
        v->addWidget(title);
        v->addWidget(text);
        // Nesting the row in the box's layout also gives both buttons the box as their parent, so
        // they are destroyed with it.
        v->addLayout(row);
        return box;
    };
    auto asking = showAppSheet(builder, AppSheetOptions::unframed(AppSheetPresentation::dialog));
    const QVariant answer = co_await std::move(asking);
    // An empty QVariant converts to false, so a dialog closed without an answer counts as "keep
    // playing".
    co_return answer.toBool();
}

// The badge is created hidden and is not put into the pill's layout, since it has to reach past
// the pill's edges, where a child would be clipped. attachBadge finds it a home later, once the
// pill has a parent.
HudScorePill::HudScorePill(ArcadePalette palette, QWidget* parent) : QWidget(parent), palette_(palette) {
    setFixedHeight(kPillHeight);
    setMaximumWidth(kPillMaxWidth);
    // The score sits a little low, clear of the streak badge over the top corner.
    auto* column = cardColumn(this, {kPillSide, kScoreTop, kPillSide, 2}, 0);
    auto* scoreRow = new QHBoxLayout;
    scoreRow->setSpacing(kStarGap);
    scoreRow->addStretch(1);
    auto* star = new platform::SvgIconView(appIconPath(QStringLiteral("star-filled")), kArcadeGold, kStarSize);
    star->setAttribute(Qt::WA_TransparentForMouseEvents);
    scoreRow->addWidget(star, 0, Qt::AlignVCenter);
    count_ = new ArcadeCount(cairoFont(kScoreSize, QFont::Black), Qt::white);
    scoreRow->addWidget(count_, 0, Qt::AlignVCenter);
    scoreRow->addStretch(1);
    column->addLayout(scoreRow, 1);
    balance_ = new PointsBalanceLine(kBalanceSize);
    column->addWidget(balance_);
    badge_ = new StreakBadge(0);
    badge_->hide();
}

HudScorePill::~HudScorePill() {
    // Qt deletes a widget's children with it, but the badge normally hangs under an ancestor and
    // would outlive the pill there. It is deleted by hand unless the pill is its parent.
    if (badge_ && badge_->parent() != this) delete badge_;
}

QSize HudScorePill::sizeHint() const { return {kPillMaxWidth, kPillHeight}; }

StreakBadge* HudScorePill::streakBadge() const { return badge_; }

// Stores the new score and streak, then lets attachBadge decide whether the badge shows. The sound
// plays when the score rises, but not on the first call, which merely shows the score the round
// starts from.
void HudScorePill::setScore(int score, int streak) {
    if (!first_ && score > score_) playGameSound(GameSound::correct);
    first_ = false;
    score_ = score;
    // Read before streak_ is overwritten. Going from 0 to 2, it is false and the badge is reset to
    // 0 before it gets 2; going from 2 to 3, it is true and the badge steps straight to 3.
    const bool hadStreak = streak_ >= 2;
    streak_ = streak;
    count_->setValue(score);
    setAccessibleName(gameNumber(score));
    if (badge_) {
        if (streak_ >= 2) {
            // Back from no streak, the badge slides in afresh.
            if (!hadStreak) badge_->setStreak(0);
            badge_->setStreak(streak_);
        } else {
            // A broken streak takes the badge away at once.
            badge_->setStreak(streak_);
        }
        attachBadge();
    }
    update();
}

// Qt's own handling runs first, then the badge follows. A badge outside the pill is neither moved,
// hidden nor shown along with it, so each of these changes has to be passed on here.
bool HudScorePill::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    switch (e->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize: attachBadge(); break;
    default: break;
    }
    return handled;
}

// Listens on the widgets between the pill and the badge's host. When one of them moves, the pill
// shifts within the host without getting a move event of its own, and the badge would stay behind.
// The events themselves go on to the base class.
bool HudScorePill::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange: attachBadge(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, e);
}

// Picks the badge's host from the pill's ancestors, moves the badge there if it is not there yet,
// then places it. It may be called at any time and as often as needed: with the host unchanged it
// only repositions, and with no parent at all it does nothing.
void HudScorePill::attachBadge() {
    if (!badge_) return;
    // The round's stage, else the game page, else the pill's own parent.
    QWidget* host = nullptr;
    for (QWidget* w = parentWidget(); w && !host; w = w->parentWidget())
        if (w->property("gameStageView").toBool()) host = w;
    for (QWidget* w = parentWidget(); w && !host; w = w->parentWidget())
        if (qobject_cast<GameScaffold*>(w)) host = w;
    if (!host) host = parentWidget();
    if (!host) return;
    // On a change of host the old filters come off before new ones go on, so former ancestors stop
    // triggering placement. The list holds QPointers because a former ancestor may have been
    // destroyed since.
    if (badge_->parentWidget() != host) {
        badge_->setParent(host);
        for (const QPointer<QWidget>& w : std::as_const(watched_))
            if (w) w->removeEventFilter(this);
        watched_.clear();
        // Stops short of the host: the badge is the host's child and moves with it. If the host is
        // the pill's direct parent, nothing is watched.
        for (QWidget* w = parentWidget(); w && w != host; w = w->parentWidget()) {
            w->installEventFilter(this);
            watched_ << w;
        }
    }
    // Needed after a change of host as well, because QWidget::setParent leaves the badge hidden
    // until it is shown again.
    placeBadge();
}

void HudScorePill::placeBadge() {
    QWidget* host = badge_->parentWidget();
    if (!host || host == this) return;
    // A streak below 2 has no badge. The pill's visibility is asked relative to the host, so
    // hiding any widget between them hides the badge too.
    if (streak_ < 2 || !isVisibleTo(host) || !host->isVisible()) {
        badge_->hide();
        return;
    }
    // mapTo requires the host to be an ancestor of the pill, which holds because attachBadge takes
    // hosts from the parent chain. The result is the pill's rectangle in the coordinates the badge
    // is placed in.
    const QRect pill(mapTo(host, QPoint(0, 0)), size());
    const QSize box = badge_->sizeHint();
    const int room = StreakBadge::kGlowRoom;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Over the top end corner: 12 above the top, 6 past the end edge.
    const int x = rtl ? pill.left() - kBadgePastEnd - room : pill.right() + 1 + kBadgePastEnd + room - box.width();
    // Set by hand, as the badge would otherwise inherit the direction of its host rather than that
    // of the pill. For a pill spanning 100 to 232, the badge without its glow ends at 238 left to
    // right, or begins at 94 right to left.
    badge_->setLayoutDirection(layoutDirection());
    badge_->setGeometry(x, pill.top() - kBadgeAbove - room, box.width(), box.height());
    badge_->show();
    // Keeps the badge above siblings in the host that were added or raised later.
    badge_->raise();
}

void HudScorePill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pulled in by one pixel so the antialiased border is not cut at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, withAlpha(palette_.accent, 0.3));
    g.setColorAt(1, withAlpha(palette_.shade, 0.3));
    p.setBrush(g);
    p.setPen(QPen(withAlpha(palette_.accent, 0.45), 1));
    p.drawRoundedRect(r, kPillRadius, kPillRadius);
}

RoundTimer::RoundTimer(ArcadePalette palette, QWidget* parent) : QAbstractButton(parent), palette_(palette) {
    setFixedSize(kSize, kSize);
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) { frame(ms); });
    declareTimeSemantics();
}

void RoundTimer::declareTimeSemantics() {
    // A clock that says the seconds left; a button that ends the round while it can.
    platform::Semantics s;
    // Role, description and action depend on whether an early end is offered, so setEndEarly
    // declares them again. The value is a function that reads left_ when asked, so the passing
    // seconds need no new declaration. A press goes through click() and so takes the same path as
    // a pointer.
    s.role = endEarly_ ? QAccessible::Button : QAccessible::Clock;
    s.name = [] { return QString::fromUtf8("الوقت المتبقي"); };
    s.value = [this] { return arabicCount(left_, nouns::second()); };
    if (endEarly_) {
        s.description = [] { return QString::fromUtf8("اضغط لإنهاء الجولة الآن"); };
        s.actions = {{platform::Semantics::Action::press, [this] { click(); }}};
    }
    platform::declareSemantics(this, std::move(s));
}

// The ring's scale at now_, eased from scaleFrom_ to scaleTo_. A negative start time means the
// animation is over and the target is shown. shownFraction works the same way for the arc.
double RoundTimer::shownRingScale() const {
    if (scaleAt_ < 0) return scaleTo_;
    const double t = std::clamp(double(now_ - scaleAt_) / kBeatMs, 0.0, 1.0);
    return scaleFrom_ + (scaleTo_ - scaleFrom_) * platform::Curves::easeOut.transform(t);
}

double RoundTimer::shownFraction() const {
    if (fractionAt_ < 0) return fractionTo_;
    const double t = std::clamp(double(now_ - fractionAt_) / kFractionMs, 0.0, 1.0);
    return fractionFrom_ + (fractionTo_ - fractionFrom_) * platform::Curves::easeOut.transform(t);
}

// Ends each animation whose time has run out and stops the ticker when neither is left. The
// repaint after that is still needed, as it draws the final values.
void RoundTimer::frame(qint64 ms) {
    now_ = ms;
    if (scaleAt_ >= 0 && now_ - scaleAt_ >= kBeatMs) scaleAt_ = -1;
    if (fractionAt_ >= 0 && now_ - fractionAt_ >= kFractionMs) fractionAt_ = -1;
    if (scaleAt_ < 0 && fractionAt_ < 0) ticker_->stop();
    update();
}

// Takes the current time and sets both animations going towards it: the ring's scale and the arc's
// fraction. It may be repeated with the same values, which starts no animation and makes no sound.
void RoundTimer::setTime(int secondsLeft, int totalSeconds, int score) {
    // Compared before left_ is overwritten; otherwise no countdown would be noticed.
    const bool wentDown = secondsLeft < left_;
    left_ = secondsLeft;
    total_ = totalSeconds;
    score_ = score;
    const double scale = ringScale();
    // 45 of 60 seconds gives 0.75. A total below 1 marks an untimed round and gives 0, and more
    // time left than the total is held at 1.
    const double fraction = total_ >= 1 ? std::clamp(double(left_) / std::max(1, total_), 0.0, 1.0) : 0.0;
    if (!timed_ || AppTheme::instance().reduceMotion.peek()) {
        // The first time shown as it is; under reduce motion always.
        timed_ = total_ >= 1;
        scaleFrom_ = scaleTo_ = scale;
        fractionFrom_ = fractionTo_ = fraction;
        scaleAt_ = fractionAt_ = -1;
        ticker_->stop();
    } else {
        // Start times are compared with the ticker's own time, so now_ goes back to 0 when it
        // starts again. No older start time can be left over here: wherever this class stops the
        // ticker, both have already been set to -1.
        if (!ticker_->isActive()) {
            now_ = 0;
            ticker_->start();
        }
        if (scale != scaleTo_) {
            // The scale on show is read before target and start time change, so an animation
            // interrupted halfway goes on from where it is instead of jumping. The fraction below
            // keeps the same order.
            scaleFrom_ = shownRingScale();
            scaleTo_ = scale;
            scaleAt_ = now_;
        }
        if (fraction != fractionTo_) {
            fractionFrom_ = shownFraction();
            fractionTo_ = fraction;
            fractionAt_ = now_;
        }
    }
    // One tick for each drop within the last ten seconds: 11 to 10 sounds, 1 to 0 does not. Time
    // that is added or repeated stays silent.
    if (total_ >= 1 && wentDown && left_ >= 1 && left_ <= 10) playGameSound(GameSound::tick);
    if (endEarly_)
        setAccessibleName(QStringLiteral("إنهاء الجولة الآن، وكسب ") +
                          arabicCount(GameEconomy::earlyEndBonus(left_, score_), nouns::point(), ArabicCase::genitive) +
                          QStringLiteral(" من الوقت المتبقي"));
    update();
}

// Offers the early end, or withdraws it when given an empty function.
void RoundTimer::setEndEarly(std::function<void()> action) {
    endEarly_ = std::move(action);
    declareTimeSemantics();
    // Drops every connection of the clicked signal, so repeated calls do not stack up and run the
    // action several times per press. This includes connections made from outside, which would
    // have to be made again.
    disconnect(this, &QAbstractButton::clicked, nullptr, nullptr);
    if (endEarly_) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // Checked at the press, not when connecting: an untimed round has no time to cash in,
            // so the press does nothing there.
            if (endEarly_ && total_ >= 1) endEarly_();
        });
    }
    // The same values again, to rebuild the accessible name and repaint; as the time has not gone
    // down, no tick sounds.
    setTime(left_, total_, score_);
}

void RoundTimer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, kSize, kSize);
    if (total_ < 1) {
        p.setBrush(QColor(255, 255, 255, 20));
        p.setPen(QPen(withAlpha(palette_.accent, 0.45), 1));
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        p.setFont(cairoFont(28, QFont::Black));
        p.setPen(palette_.accent);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("∞"));
        return;
    }
    const QColor ring = isRed() ? kArcadeRed : palette_.accent;
    const double scale = shownRingScale();
    // Scales about the centre: without the two shifts the beat would grow out of the top left
    // corner.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    // Half the size less 3 pixels and half the stroke, so at scale 1 the ring's outer edge stays 3
    // pixels inside the widget, leaving some room for the halo and the beat.
    const double radius = kSize / 2.0 - 3 - kRingStroke / 2.0;
    const QRectF circle(box.center().x() - radius, box.center().y() - radius, 2 * radius, 2 * radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 26), kRingStroke));
    p.drawEllipse(circle);
    const double fraction = shownFraction();
    if (fraction > 0) {
        // A soft halo under the arc stands for its blur.
        for (int i = 3; i >= 1; --i) {
            // Three strokes, 12.2, 9.8 and 7.4 pixels wide, lie over each other; their faint
            // colours add up towards the arc, so the halo fades outwards.
            p.setPen(QPen(withAlpha(ring, 0.12), kRingStroke + i * kRingGlowSigma * 0.8, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(circle, 90 * 16, int(fraction * 360 * 16));
        }
        p.setPen(QPen(ring, kRingStroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc therefore starts at twelve o'clock, and a fraction of 0.75 spans 4320 units, or 270
        // degrees, anticlockwise.
        p.drawArc(circle, 90 * 16, int(fraction * 360 * 16));
    }
    p.setFont(cairoFont(kSecondsSize, QFont::Black));
    p.setPen(ring);
    p.drawText(box, Qt::AlignCenter, gameNumber(left_));
    if (endEarly_) {
        // Back to widget coordinates, so the stop badge keeps its size and its bottom end corner
        // while the ring beats.
        p.resetTransform();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF badge(rtl ? 0 : kSize - kStopBadge, kSize - kStopBadge, kStopBadge, kStopBadge);
        p.setBrush(palette_.accent);
        p.setPen(QPen(kInk, 2.5));
        p.drawEllipse(badge.adjusted(1, 1, -1, -1));
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(badge.center().x() - 5, badge.center().y() - 5, 10, 10), 2, 2);
    }
}

// The tap is copied into the connection and may be empty, in which case a press does nothing. The
// button starts with no hints taken and enabled.
HintButton::HintButton(ArcadePalette palette, std::function<void()> tap, QWidget* parent) : QAbstractButton(parent), palette_(palette) {
    setFixedHeight(kHintHeight);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this, tap] {
        if (isEnabled() && tap) tap();
    });
    setState(0, true);
}

// The price of the next hint, worked out from the number already taken, so it is right once
// setState has stored the new count.
int HintButton::cost() const { return GameEconomy::hintCost(taken_); }

QString HintButton::costText() const {
    // The number is shown as a deduction, while the word beside it agrees with the positive
    // amount: a cost of 5 reads as -5 with the word form for 5.
    return gameSignedNumber(-cost()) + QLatin1Char(' ') + arabicWordAfterNumber(cost(), nouns::point());
}

void HintButton::setState(int hintsTaken, bool enabledNow) {
    // Stored first, because cost() in the accessible name below reads it.
    taken_ = hintsTaken;
    setEnabled(enabledNow);
    setAccessibleName(QStringLiteral("مساعدة بخصم ") + arabicCount(cost(), nouns::point(), ArabicCase::genitive));
    update();
}

QSize HintButton::sizeHint() const { return {112, kHintHeight}; }

void HintButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = isEnabled() ? palette_.accent : kDisabled;
    p.setBrush(QColor(255, 255, 255, 20));
    p.setPen(QPen(withAlpha(colour, 0.45), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    p.setPen(colour);
    p.setFont(cairoFont(13, QFont::Black));
    p.drawText(QRectF(0, 8, width(), 20), Qt::AlignCenter, QStringLiteral("مساعدة"));
    p.setPen(isEnabled() ? kArcadeGold : kDisabled);
    p.setFont(cairoFont(10.5, QFont::Bold));
    // The line starts with a number: the direction is told, or the number lands on the word's left.
    p.setLayoutDirection(Qt::RightToLeft);
    p.drawText(QRectF(0, 28, width(), 16), Qt::AlignCenter, costText());
}

// Takes over the three widgets as children; any of them may be null and its place then stays
// empty.
GameHudRow::GameHudRow(QWidget* leading, QWidget* centre, QWidget* pill, QWidget* parent)
    : QWidget(parent), leading_(leading), centre_(centre), pill_(pill) {
    setFixedHeight(kRowHeight);
    for (QWidget* w : {leading_, centre_, pill_})
        if (w) w->setParent(this);
}

void GameHudRow::resizeEvent(QResizeEvent*) {
    // The centre keeps a square as wide as the row is high, and the sides share the rest. At a
    // width of 360 each side gets 143, less the 16 margin: a pill asking for 132 is given 127 and
    // ends where the square begins.
    const int side = std::max(0, (width() - kRowHeight) / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto place = [&](QWidget* w, bool atStart) {
        if (!w) return;
        const QSize hint = w->sizeHint();
        const int wWidth = std::min(hint.width(), std::max(0, side - kRowSide));
        const int y = (height() - hint.height()) / 2;
        // The start is on the left when reading left to right and on the right otherwise, so the
        // leading widget and the pill swap sides with the layout direction.
        const bool left = atStart != rtl;
        w->setGeometry(left ? kRowSide : width() - kRowSide - wWidth, y, wWidth, hint.height());
    };
    place(leading_, true);
    place(pill_, false);
    if (centre_) {
        const QSize hint = centre_->sizeHint();
        centre_->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(), hint.height());
    }
}

PlayerTurnBar::PlayerTurnBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kBarHeight);
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this] {
        // Chips, label and line each keep their own start time, so the ticker runs until the
        // slowest is done. The ticks just prompt repaints; progress is read from the clock.
        if (chipProgress() >= 1 && labelOpacity() >= 1 && progress(lineSince_, kLineMs) >= 1) ticker_->stop();
        update();
    });
}

// Goes from 0 to 1 over ms. A negative start time means nothing was started and counts as
// finished, as does reduced motion, so every fade built on it then shows its end state at once.
double PlayerTurnBar::progress(qint64 since, qint64 ms) const {
    if (since < 0 || AppTheme::instance().reduceMotion.peek()) return 1;
    const qint64 t = platform::Clock::current().elapsedMs() - since;
    return t >= ms ? 1.0 : std::clamp(double(t) / double(ms), 0.0, 1.0);
}

void PlayerTurnBar::animate() {
    if (!ticker_->isActive()) ticker_->start();
    update();
}

// How strongly a team's chip is lit. With the turn passing from team 0 to team 1 and t at 0.7,
// team 1 gets 0.7, team 0 gets 0.3 and the others 0. The turn wraps around the team count, so turn
// 5 among 4 teams is team 1.
double PlayerTurnBar::activeness(int team) const {
    const int n = int(std::min<qsizetype>(4, balances_.size()));
    if (n == 0) return 0;
    const double t = platform::Curves::easeOutCubic.transform(chipProgress());
    const bool now = team == turn_ % n;
    const bool before = team == fromTurn_ % n;
    // Both true means the same team had the turn before and stays fully lit; both false means it
    // takes no part in the change.
    if (now == before) return now ? 1 : 0;
    return now ? t : 1 - t;
}

std::optional<QString> PlayerTurnBar::leavingLabel() const {
    if (!leavingVerdict_ || labelOpacity() >= 1) return std::nullopt;
    return lastAnswerLabel(*leavingVerdict_);
}

QColor PlayerTurnBar::lineColour() const {
    const double t = progress(lineSince_, kLineMs);
    // Without a valid starting colour there is nothing to blend from, so the target shows straight
    // away.
    if (!lineFrom_.isValid() || t >= 1) return lineTo_;
    return lerpColor(lineFrom_, lineTo_, t);
}

// Takes a full snapshot of the turn state and starts a fade for what changed. The old turn,
// verdict and line colour are used as starting points, so they are replaced only after the fades
// are set up. The first non-empty snapshot fades no chips.
void PlayerTurnBar::setTeams(int turn, QList<int> balances, QList<int> streaks, std::optional<TurnVerdict> verdict) {
    const qint64 now = platform::Clock::current().elapsedMs();
    const bool first = balances_.isEmpty();
    const int n = int(std::min<qsizetype>(4, balances.size()));
    if (!first && turn != turn_) {
        // From where the chips stand now.
        fromTurn_ = chipProgress() < 0.5 ? fromTurn_ : turn_;
        chipSince_ = now;
        // Read while lineTo_ and lineSince_ still describe the old fade, so a line caught between
        // two colours goes on from the blend on show.
        lineFrom_ = lineColour();
        lineSince_ = now;
    }
    // The serial tells a new verdict from the same one sent again; with an equal serial the label
    // does not fade in a second time.
    if (verdict && (!verdict_ || verdict->serial != verdict_->serial)) {
        // The label on show leaves as the new one comes (once past half of its own entrance).
        if (!verdict_ || labelOpacity() >= 0.5) leavingVerdict_ = verdict_;
        labelSince_ = now;
    }
    turn_ = turn;
    if (first) fromTurn_ = turn;
    balances_ = std::move(balances);
    streaks_ = std::move(streaks);
    verdict_ = std::move(verdict);
    // An empty team list has no player to take a colour from and would make the remainder divide
    // by zero, so the line keeps its target.
    if (n > 0) lineTo_ = GamePlayerIdentity::all()[turn_ % n].color;
    animate();
}

// Paints team i from the bottom up: glow, faint fill, gradient, border, content. i must be a valid
// index into balances_, while a missing streak counts as 0.
void PlayerTurnBar::paintChip(QPainter& p, int i, const QRectF& chip, bool compact) {
    const GamePlayerIdentity& id = GamePlayerIdentity::all()[i];
    const double a = activeness(i);
    const QRectF pill = chip.adjusted(1, 1, -1, -1);
    const double radius = pill.height() / 2.0;
    // The active chip's glow, then its gradient over the faint fill of the others.
    if (a > 0) {
        p.setPen(Qt::NoPen);
        for (int ring = 3; ring >= 1; --ring) {
            // Widest ring first and faintest: fully lit, the rings grow 6, 4 and 2 pixels sideways
            // at an opacity of about 0.03, 0.05 and 0.10, and half as far up and down.
            p.setBrush(withAlpha(id.color, 0.10 * a / ring));
            const double grow = ring * 2.0;
            p.drawRoundedRect(pill.adjusted(-grow, -grow / 2, grow, grow / 2), radius + grow, radius + grow);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(id.color, 0.1));
    p.drawRoundedRect(pill, radius, radius);
    if (a > 0) {
        QLinearGradient g(pill.topLeft(), pill.topRight());
        g.setColorAt(0, withAlpha(id.color, a));
        g.setColorAt(1, withAlpha(id.deepColor, a));
        p.setBrush(g);
        p.drawRoundedRect(pill, radius, radius);
    }
    const bool carries = verdict_ && verdict_->player == i;
    const QColor verdictColour = carries && verdict_->solved ? kArcadeGreen : kArcadeRed;
    const QColor faint = a >= 0.5 ? withAlpha(Qt::white, 0.4) : withAlpha(id.color, 0.4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(carries ? verdictColour : faint, carries ? 2 : 1));
    p.drawRoundedRect(pill, radius, radius);

    // The content, centred in reading order: verdict icon, name, balance, streak.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFont font = cairoFont(13, QFont::Black);
    const QFontMetricsF fm(font);
    // The text turns white at the midpoint of the fade, when the gradient behind it has become the
    // stronger background.
    const QColor text = a >= 0.5 ? QColor(Qt::white) : id.color;
    const int streak = streaks_.value(i);
    struct Piece {
        QString text;
        QString icon;
        QColor colour;
    };
    QList<Piece> pieces;
    if (carries) pieces.append({QString(), verdict_->solved ? QStringLiteral("circle-check") : QStringLiteral("circle-x"), verdictColour});
    if (!compact) pieces.append({id.name, QString(), text});
    pieces.append({gameNumber(balances_.at(i)), QString(), text});
    // A right-to-left mark: the sign stands on the reading side, as in the streak badge's "تتابع ×N".
    if (streak > 1) pieces.append({QChar(0x200F) + QStringLiteral("×") + gameNumber(streak), QString(), a >= 0.5 ? QColor(Qt::white) : kArcadeGold});
    constexpr double kIcon = 15;
    constexpr double kSpace = 6;
    double total = 0;
    for (const Piece& piece : pieces) total += (piece.icon.isEmpty() ? fm.horizontalAdvance(piece.text) : kIcon) + kSpace;
    // The loop adds a gap after each piece; the last one has no neighbour, and keeping it would
    // push the row off centre.
    total -= kSpace;
    const double room = pill.width() - 16;
    // The name gives way first when the chip is narrow.
    if (total > room && !compact) {
        // The name follows the verdict icon if there is one, hence index 1 or 0. With a total of
        // 120, room for 100 and a name of 50, the name is cut to 30; the total is then taken again
        // from the real width of the cut text.
        const double nameWidth = fm.horizontalAdvance(pieces[carries ? 1 : 0].text);
        const double keep = std::max(0.0, nameWidth - (total - room));
        Piece& name = pieces[carries ? 1 : 0];
        name.text = fm.elidedText(name.text, Qt::ElideRight, keep);
        total = total - nameWidth + fm.horizontalAdvance(name.text);
    }
    // Half the content's width away from the centre, on the side where reading starts; x then
    // moves left or right by each piece and its gap. Content wider than the room starts at the
    // edge of the room.
    double x = rtl ? pill.center().x() + std::min(total, room) / 2 : pill.center().x() - std::min(total, room) / 2;
    p.setFont(font);
    for (const Piece& piece : pieces) {
        const double w = piece.icon.isEmpty() ? fm.horizontalAdvance(piece.text) : kIcon;
        const QRectF box(rtl ? x - w : x, pill.top(), w, pill.height());
        if (piece.icon.isEmpty()) {
            p.setPen(piece.colour);
            drawPageText(p, box, Qt::AlignCenter, piece.text, layoutDirection());  // a cut name's ellipsis at its end
        } else {
            platform::SvgIcon::paint(p, appIconPath(piece.icon), piece.colour,
                                     QRectF(box.left(), box.center().y() - kIcon / 2, kIcon, kIcon));
        }
        x += rtl ? -(w + kSpace) : w + kSpace;
    }
}

void PlayerTurnBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(std::min<qsizetype>(4, balances_.size()));
    if (n == 0) return;
    // From three teams on the chips are too narrow for names and show the numbers without them.
    const bool compact = n > 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int answerSlot = n == 2 ? kLastAnswerWidth + kChipGap : 0;
    // At a width of 360, two teams get 128 each beside the answer slot, and four teams get 85.5
    // each.
    const double chipWidth = (width() - answerSlot - (n - 1) * kChipGap) / double(n);
    for (int i = 0; i < n; ++i) {
        const double x0 = i * (chipWidth + kChipGap);
        paintChip(p, i, QRectF(rtl ? width() - x0 - chipWidth : x0, 0, chipWidth, kChipHeight), compact);
    }
    if (n == 2) {
        const QRectF slot(rtl ? 0 : width() - kLastAnswerWidth, 0, kLastAnswerWidth, kChipHeight);
        if (verdict_) {
            p.setFont(cairoFont(12, QFont::Black));
            p.setLayoutDirection(Qt::RightToLeft);  // a bare signed number is told, not guessed
            auto label = [&](const TurnVerdict& v, double opacity) {
                if (opacity <= 0) return;
                p.setOpacity(opacity);
                p.setPen(v.solved ? kArcadeGreen : kArcadeRed);
                p.drawText(slot, Qt::AlignCenter, p.fontMetrics().elidedText(lastAnswerLabel(v), Qt::ElideRight, int(slot.width())));
            };
            const double coming = labelOpacity();
            // The leaving label fades out by as much as the new one fades in, so both share the
            // slot until the new one stands alone.
            if (leavingVerdict_ && coming < 1) label(*leavingVerdict_, 1 - coming);
            label(*verdict_, coming);
            // The painter's opacity would otherwise carry over to the turn line drawn below.
            p.setOpacity(1);
        } else {
            constexpr double kIdle = 18;
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("arrow-left-right")), QColor(255, 255, 255, 90),
                                     QRectF(slot.center().x() - kIdle / 2, slot.center().y() - kIdle / 2, kIdle, kIdle));
        }
    }
    const QColor line = lineColour();
    QLinearGradient fade(0, 0, width(), 0);
    fade.setColorAt(0, withAlpha(line, 0));
    fade.setColorAt(0.5, line);
    fade.setColorAt(1, withAlpha(line, 0));
    p.fillRect(QRectF(0, kBarHeight - 3, width(), 3), fade);
}

}  // namespace app
