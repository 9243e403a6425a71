/*
 * Draws a round's live display pieces by hand and animates them. Each animated widget owns a
 * ticker: a tick stores the time or the value to show and asks for a repaint, and painting just
 * reads that state. A change that comes midway starts from what is on screen, so nothing jumps.
 * Under reduced motion the badge and the count take their end state at once, and no cover is made.
 * The balance line has no ticker and follows the points service instead.
 */
#include "app/presentation/games/shared/game_hud.h"

#include "app/data/services/game_points.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/registry/registry.h"
#include "platform/registry/rx.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The streak badge
const QColor kStreakFrom = QColor::fromRgba(0xFFFF9F45);
constexpr int kStreakIcon = 17;
constexpr int kStreakGap = 4;
constexpr int kStreakTextSize = 13;
constexpr int kStreakPadX = 14;
// Tighter than the line box, so that the badge over the pill's corner leaves the score readable.
constexpr int kStreakPadY = 4;
constexpr double kStreakGlow = 0.5;
// The share of the pill's height the badge travels: a pill 25 high starts 20 above its place.
constexpr double kSlideReach = 0.8;
constexpr double kPopFrom = 1.35;
// The balance line
constexpr int kWalletIcon = 13;
constexpr int kWalletGap = 4;
// The HUD panel
constexpr int kPanelRadius = 16;
constexpr double kPanelFill = 0.08;
constexpr double kPanelBorder = 0.12;
constexpr int kPanelGap = 10;

// A negative start means that nothing is running and counts as finished. Otherwise the result is
// the elapsed share, held to 0..1: start 0, duration 300, now 150 gives 0.5.
double progress(qint64 now, qint64 start, qint64 duration) {
    if (start < 0) return 1;
    return std::clamp(double(now - start) / double(duration), 0.0, 1.0);
}

}  // namespace

// ---- StreakBadge

StreakBadge::StreakBadge(int streak, QWidget* parent) : QWidget(parent), streak_(streak), in_(streak >= 2) {
    setFont(cairoFont(kStreakTextSize, QFont::Black));
    setAccessibleName(text());
    setObjectName(QStringLiteral("streakBadge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) { frame(ms); });
    // A badge created at two or more plays its entrance from the top. Under reduced motion the
    // start times stay at -1, which slide(), opacity() and popScale() read as settled.
    if (in_ && !reducedMotion()) {
        slideFrom_ = 0;
        slideAt_ = popAt_ = 0;
        ticker_->start();
    }
}

QString StreakBadge::text() const { return QStringLiteral("تتابع ×") + gameNumber(streak_); }

// The height follows the ink of the text or the icon, whichever is taller: with ink below 17 the
// pill is 17 + 8 = 25 high and the widget 45. pillRect() takes the same glow room off again, so
// the two must change together.
QSize StreakBadge::sizeHint() const {
    const QFontMetrics m(font());
    const int ink = m.tightBoundingRect(text()).height();
    const QSize pill(m.horizontalAdvance(text()) + kStreakIcon + kStreakGap + 2 * kStreakPadX, std::max(ink, kStreakIcon) + 2 * kStreakPadY);
    return pill + QSize(2 * kGlowRoom, 2 * kGlowRoom);
}

QRect StreakBadge::pillRect() const { return rect().adjusted(kGlowRoom, kGlowRoom, -kGlowRoom, -kGlowRoom); }

void StreakBadge::setStreak(int streak) {
    // The streak alone can't tell whether anything changed: after a fall from 5 to 0 the badge
    // still holds 5 while it is out, and a new 5 has to bring it back.
    if (streak == streak_ && (streak >= 2) == in_) return;
    const bool nowIn = streak >= 2;
    // Read before in_ changes, because slide() takes its target from in_.
    const double shownSlide = slide();
    const bool wasAnimating = isAnimating();
    // The words stay those of the last streak while the badge leaves.
    if (nowIn) streak_ = streak;
    setAccessibleName(nowIn ? text() : QString());
    if (reducedMotion()) {
        in_ = nowIn;
        ticker_->stop();
        slideAt_ = popAt_ = -1;
        updateGeometry();
        update();
        return;
    }
    // A running ticker keeps its clock, since the start times of the other animation refer to it.
    // On a fresh start now_ must go back to 0: a stale 420 would place the new start in the future
    // and hold the animation at its beginning until the ticker caught up.
    if (!wasAnimating) {
        ticker_->start();
        now_ = 0;
    }
    // A turn midway leaves from where the badge stands: called back at 0.4 on its way out, it
    // slides from 0.4 to 1 instead of starting again at 0.
    if (nowIn != in_) {
        slideFrom_ = shownSlide;
        slideAt_ = now_;
        in_ = nowIn;
    }
    // A new value restarts the pop without touching a slide in progress. A badge that leaves gets
    // no new pop.
    if (nowIn) popAt_ = now_;
    updateGeometry();
    update();
}

// The easing runs a little past its target before it settles, so the result can exceed 1 on the
// way in and drop below 0 on the way out.
double StreakBadge::slide() const {
    const double target = in_ ? 1 : 0;
    if (slideAt_ < 0) return target;
    const double t = progress(now_, slideAt_, kSlideMs);
    return slideFrom_ + (target - slideFrom_) * platform::Curves::easeOutBack.transform(t);
}

// Fades linearly from the slide's start time but over 220 ms, so it is done 80 ms before the
// slide. The start is clamped because a slide interrupted in its overshoot may hand over a value
// above 1 or below 0.
double StreakBadge::opacity() const {
    const double target = in_ ? 1 : 0;
    if (slideAt_ < 0) return target;
    const double t = progress(now_, slideAt_, kFadeMs);
    const double from = std::clamp(slideFrom_, 0.0, 1.0);
    return from + (target - from) * t;
}

// Runs from 1.35 towards 1. Where the elastic curve overshoots to 1.1 the scale is 1.35 - 0.35 ×
// 1.1 = 0.965, so the badge dips slightly below its size before it rests.
double StreakBadge::popScale() const {
    if (popAt_ < 0) return 1;
    return kPopFrom + (1 - kPopFrom) * elasticOut(progress(now_, popAt_, kPopMs));
}

bool StreakBadge::isAnimating() const { return ticker_->isActive(); }

void StreakBadge::frame(qint64 ms) {
    now_ = ms;
    // The slide and the fade share one start time, so it may be cleared only after the longer of
    // the two. Clearing it at 220 ms would make the slide jump to its end.
    if (progress(now_, slideAt_, std::max(kSlideMs, kFadeMs)) >= 1 && progress(now_, popAt_, kPopMs) >= 1) {
        slideAt_ = popAt_ = -1;
        ticker_->stop();
    }
    update();
}

void StreakBadge::paintEvent(QPaintEvent*) {
    const double shown = opacity();
    if (shown <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shown);
    const QRectF pill = pillRect();
    p.translate(0, -(1 - slide()) * kSlideReach * pill.height());
    const double scale = popScale();
    // Scaling between these two moves keeps the pill's centre in place. The slide's shift comes
    // before them, so the pop doesn't stretch it.
    p.translate(pill.center());
    p.scale(scale, scale);
    p.translate(-pill.center());
    // The glow: widening rounded bands, fainter outwards.
    p.setPen(Qt::NoPen);
    // The widest band goes first and the narrower ones add to it. The outermost grows by 3 × 10 /
    // 3.5, about 8.6, which stays inside the glow room of 10.
    for (int i = 3; i >= 1; --i) {
        const double grow = i * kGlowRoom / 3.5;
        const QRectF band = pill.adjusted(-grow, -grow, grow, grow);
        p.setBrush(withAlpha(kArcadeGold, kStreakGlow * 0.22 * (4 - i) / 3));
        p.drawRoundedRect(band, band.height() / 2, band.height() / 2);
    }
    QLinearGradient g(pill.topLeft(), pill.topRight());
    // The gradient's line runs left to right in both directions, so the stops swap to keep the
    // orange at the side where reading begins.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    g.setColorAt(rtl ? 1 : 0, kStreakFrom);
    g.setColorAt(rtl ? 0 : 1, kArcadeGold);
    p.setBrush(g);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const double start = pill.left() + (pill.width() - (textWidth + kStreakIcon + kStreakGap)) / 2.0;
    const double groupWidth = textWidth + kStreakIcon + kStreakGap;
    const QRectF icon(rtl ? start + groupWidth - kStreakIcon : start, pill.center().y() - kStreakIcon / 2.0, kStreakIcon, kStreakIcon);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("flame")), Qt::white, icon);
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(QRectF(rtl ? start : start + kStreakIcon + kStreakGap, pill.top(), textWidth, pill.height()), Qt::AlignCenter, text());
}

// ---- ArcadeCount

ArcadeCount::ArcadeCount(QFont font, QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        const double t = std::min(1.0, double(ms) / kCountMs);
        shown_ = from_ + (double(target_) - from_) * platform::Curves::easeOutCubic.transform(t);
        // The exact target is written at the end, so that rounding on the curve can't leave a
        // neighbouring number on screen.
        if (t >= 1) {
            shown_ = double(target_);
            ticker_->stop();
        }
        update();
    });
}

qint64 ArcadeCount::shownValue() const { return qint64(std::llround(shown_)); }

void ArcadeCount::setValue(qint64 value) {
    if (set_ && value == target_) return;
    target_ = value;
    setAccessibleName(gameNumber(value));
    // The first value appears without counting. The separate flag is needed because an untouched
    // target of 0 looks the same as a real 0.
    if (!set_ || reducedMotion()) {
        set_ = true;
        ticker_->stop();
        shown_ = double(value);
        updateGeometry();
        update();
        return;
    }
    // Counts on from the number now shown: at 60 on the way to 100, a new target of 150 runs from
    // 60.
    from_ = shown_;
    ticker_->start();
    updateGeometry();
}

QSize ArcadeCount::sizeHint() const {
    const QFontMetrics m(font());
    // Counting down starts with more digits than it ends with: from 1000 to 90 the hint still
    // leaves room for 1000.
    const qint64 widest = std::max(std::abs(target_), std::abs(shownValue()));
    return {m.horizontalAdvance(gameNumber(widest)) + 2, m.height()};
}

// A minimum width of 0 lets a layout squeeze the number, and painting then shrinks the text to
// fit.
QSize ArcadeCount::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

void ArcadeCount::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString shown = gameNumber(shownValue());
    const int textWidth = fontMetrics().horizontalAdvance(shown);
    // Scaled down to fit rather than cut.
    if (textWidth > width() && textWidth > 0) {
        // Text 80 wide in a width of 60 is scaled by 0.75 about the centre. The text box below
        // runs from -10 to 70 before scaling, which lands exactly on 0 to 60.
        const double k = double(width()) / textWidth;
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(k, k);
        p.translate(-width() / 2.0, -height() / 2.0);
    }
    p.setFont(font());
    p.setPen(colour_);
    p.drawText(QRectF(std::min(0.0, (width() - textWidth) / 2.0), 0, std::max(width(), textWidth), height()), Qt::AlignCenter, shown);
}

// ---- PointsBalanceLine

PointsBalanceLine::PointsBalanceLine(double textSize, QWidget* parent) : QWidget(parent), textSize_(textSize) {
    setObjectName(QStringLiteral("pointsBalanceLine"));
    setFont(cairoFont(textSize_, QFont::ExtraBold));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto& registry = platform::Registry::instance();
    // Without the service the total stays 0. With it, the total is read once here and again at
    // each change, and the hint is renewed too because the text may get wider.
    if (registry.isRegistered<GamePointsService>()) {
        GamePointsService* points = registry.find<GamePointsService>();
        total_ = points->totalPoints.peek();
        platform::ever(points->totalPoints, this, [this, points] {
            total_ = points->totalPoints.peek();
            setAccessibleName(text());
            updateGeometry();
            update();
        });
    }
    setAccessibleName(text());
}

QString PointsBalanceLine::text() const { return QStringLiteral("الرصيد ") + gameNumber(total_); }

QSize PointsBalanceLine::sizeHint() const {
    const QFontMetrics m(font());
    return {kWalletIcon + kWalletGap + m.horizontalAdvance(text()), std::max(kWalletIcon, m.height())};
}

QSize PointsBalanceLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void PointsBalanceLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString words = text();
    const int textWidth = fontMetrics().horizontalAdvance(words);
    const double group = kWalletIcon + kWalletGap + textWidth;
    // Shrinks but never enlarges: a group 120 wide in a width of 90 gets 0.75, and one that fits
    // keeps 1. After the moves below, x runs from 0 to the group's own width.
    const double k = group > width() && group > 0 ? width() / group : 1.0;
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(k, k);
    p.translate(-group / 2.0, -height() / 2.0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The wallet stands first in reading order.
    const QRectF icon(rtl ? group - kWalletIcon : 0, (height() - kWalletIcon) / 2.0, kWalletIcon, kWalletIcon);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("wallet")), kArcadeGold, icon);
    p.setFont(font());
    p.setPen(kArcadeGold);
    p.drawText(QRectF(rtl ? 0 : kWalletIcon + kWalletGap, 0, textWidth + 1, height()), Qt::AlignCenter, words);
}

// ---- HudPanel

HudPanel::HudPanel(QList<QWidget*> items, QMargins insets, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hudPanel"));
    auto* row = cardRow(this, insets, kPanelGap);
    for (QWidget* item : items) row->addWidget(item, 0, Qt::AlignVCenter);
}

void HudPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(Qt::white, kPanelBorder), 1));
    p.setBrush(withAlpha(Qt::white, kPanelFill));
    // The half-pixel inset puts the 1-pixel border on whole pixels, so it stays sharp and inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
}

}  // namespace app

namespace app {

// Callers must expect null when there is nothing to fade. A returned cover is a child of the
// target and deletes itself when its fade ends, so a pointer to it must not be kept.
FadeOutCover* FadeOutCover::over(QWidget* target, qint64 durationMs) {
    if (!target || !target->isVisible() || target->size().isEmpty() || reducedMotion()) return nullptr;
    // A cover still fading belongs to the old picture: the new one starts from what shows now.
    for (FadeOutCover* old : target->findChildren<FadeOutCover*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
    // grab() paints the target's children too, so older covers have to be gone before it or they
    // would end up in the new picture.
    return new FadeOutCover(target, target->grab(), durationMs);
}

FadeOutCover::FadeOutCover(QWidget* target, QPixmap picture, qint64 durationMs) : QWidget(target), picture_(std::move(picture)) {
    setObjectName(QStringLiteral("fadeOutCover"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The size is taken once, and the cover doesn't follow a later resize of the target.
    setGeometry(target->rect());
    auto* ticker = new platform::Ticker(this);
    connect(ticker, &platform::Ticker::tick, this, [this, ticker, durationMs](qint64 ms) {
        // Linear: 55 ms into 220 leaves an opacity of 0.75.
        opacity_ = 1 - std::min(1.0, double(ms) / double(durationMs));
        update();
        if (opacity_ <= 0) {
            ticker->stop();
            // Deletion waits for the event loop, because this runs inside a signal of the ticker,
            // which is the cover's own child.
            deleteLater();
        }
    });
    ticker->start();
    // A child added to a widget that is already visible stays hidden until shown. Raising it puts
    // it above the content that is about to change.
    show();
    raise();
}

void FadeOutCover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(opacity_);
    p.drawPixmap(rect(), picture_);
}

}  // namespace app
