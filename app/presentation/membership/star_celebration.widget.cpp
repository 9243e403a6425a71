/*
 * Plays a star celebration as a dialog route over a blurred picture of the app.
 * showStarCelebration grabs the root, opens the view through showAppSheet and suspends until that
 * task is done. The first show event starts a ticker that moves t_ from 0 to 1, and paintEvent
 * derives wobble, pop and text opacity from t_ through static functions. A press and release, or
 * the auto-close timer, ends in close(), which asks the navigator to close the route.
 */
#include "app/presentation/membership/star_celebration.widget.h"

#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/membership/star_celebration.service.h"
#include "app/presentation/membership/widgets/badge_medal.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"

#include <QMouseEvent>
#include <QPainter>

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace app {

namespace {

// The overlay.
constexpr QRgb kBarrier = 0x59000000;  // black at 35 %
constexpr double kEntranceScaleFrom = 0.94;
// The medal.
constexpr double kMedalSize = 200;
// Starts and spans are fractions of the 2000 ms run: the pop begins at 660 ms and lasts 360 ms.
// kPopFade weakens the later part of the swell.
constexpr double kPopFrom = 0.33, kPopSpan = 0.18, kPopGain = 0.14, kPopFade = 0.35;
// kWobbleTurns counts half swings, as it multiplies pi; a whole number leaves the sine at zero
// when the span ends at 700 ms.
constexpr double kWobbleSpan = 0.35, kWobbleTurns = 7, kWobbleAmp = 0.085;
constexpr double kGapAfterMedal = 20;
// The texts.
constexpr double kTextFrom = 0.42, kTextSpan = 0.35, kTextRise = 14;
constexpr double kStarCelebrationTitlePx = 21, kBadgePx = 14, kHintPx = 10.5;
constexpr double kGapTitle = 6, kGapHint = 14;
constexpr double kBadgeAlpha = 0.85, kHintAlpha = 0.55;
// The haptic pulses: medium at these times, then one heavy.
constexpr qint64 kMediumPulses[] = {0, 220, 440};
// Timed in ms from the start, this lands where the wobble runs out (0.35 of 2000 ms) and just
// after the pop begins at 660 ms.
constexpr qint64 kHeavyPulse = 700;

const QStringList kOrdinals{QStringLiteral("الأولى"), QStringLiteral("الثانية"), QStringLiteral("الثالثة"), QStringLiteral("الرابعة")};

}  // namespace

StarCelebrationView::StarCelebrationView(BadgeState badge, int star, QImage behind, QWidget* parent)
    : QWidget(parent), badge_(std::move(badge)), star_(std::clamp(star, 1, 4)), backdrop_(std::move(behind), kBlurSigma) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(headline() + QStringLiteral("، ") + badgeLine());
    setFocusPolicy(Qt::StrongFocus);
    connect(&ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        t_ = std::clamp(double(ms) / kPlayMs, 0.0, 1.0);
        if (t_ >= 1) ticker_.stop();
        update();
    });
}

// The constructor's clamp to 1 to 4 keeps this index within the four ordinals.
QString StarCelebrationView::headline() const { return QStringLiteral("★ كسبت نجمتك ") + kOrdinals.value(star_ - 1) + QStringLiteral("!"); }

QString StarCelebrationView::badgeLine() const { return QStringLiteral("وسام ") + badge_.spec().title; }

// Returns 1 outside the pop, where the sine is zero. At t = 0.42, b is 0.5 and the scale is 1 +
// 0.14 * 0.825 = 1.1155.
double StarCelebrationView::popAt(double t) {
    const double b = std::clamp((t - kPopFrom) / kPopSpan, 0.0, 1.0);
    return 1 + std::sin(M_PI * b) * kPopGain * (1 - kPopFade * b);
}

double StarCelebrationView::wobbleAt(double t) {
    const double a = std::clamp(t / kWobbleSpan, 0.0, 1.0);
    return std::sin(kWobbleTurns * M_PI * a) * kWobbleAmp * (1 - a);
}

// 0 until t = 0.42 (840 ms) and 1 from t = 0.77 (1540 ms) on; paintEvent uses the same value for
// the texts' opacity and their rise.
double StarCelebrationView::textOpacityAt(double t) {
    return platform::Curves::easeOutCubic.transform(std::clamp((t - kTextFrom) / kTextSpan, 0.0, 1.0));
}

void StarCelebrationView::showEvent(QShowEvent*) {
    // A widget can be shown again, and a second start would replay the run and arm another close
    // timer.
    if (!started_) start();
}

void StarCelebrationView::start() {
    started_ = true;
    platform::Clock& clock = platform::Clock::current();
    if (AppTheme::instance().reduceMotion.peek()) {
        t_ = 1;
    } else {
        ticker_.start();
        Haptics::mediumImpact();
        for (qint64 at : kMediumPulses)
            if (at > 0) clock.singleShot(at, this, [] { Haptics::mediumImpact(); });
        clock.singleShot(kHeavyPulse, this, [] { Haptics::heavyImpact(); });
    }
    // Armed in both branches: with reduced motion the view still closes by itself.
    closeTimer_ = clock.singleShot(kAutoCloseMs, this, [this] { close(); });
}

void StarCelebrationView::close() {
    if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
}

void StarCelebrationView::mousePressEvent(QMouseEvent* e) {
    pressed_ = true;
    e->accept();
}

void StarCelebrationView::mouseReleaseEvent(QMouseEvent* e) {
    // Ignores a release whose press this view did not get, so a click begun elsewhere does not
    // close it.
    if (!pressed_) return;
    pressed_ = false;
    e->accept();
    close();
}

void StarCelebrationView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The app behind, blurred once.
    backdrop_.paint(p, rect());
    p.fillRect(rect(), QColor::fromRgba(kBarrier));

    const QFont title = themeFont(this, kStarCelebrationTitlePx, 800), label = themeFont(this, kBadgePx, 700), hint = themeFont(this, kHintPx, 500);
    const double th = QFontMetricsF(title).height(), lh = QFontMetricsF(label).height(), hh = QFontMetricsF(hint).height();
    const double column = kMedalSize + kGapAfterMedal + th + kGapTitle + lh + kGapHint + hh;
    const double top = (height() - column) / 2;
    const QPointF centre(width() / 2.0, top + kMedalSize / 2);
    // Rendered on the first paint and reused, as the medal's blurs would be costly on each frame.
    // The pixmap is 200 * 1.1155 = 223.1 units wide, so the pop has enough pixels to stay sharp.
    if (medal_.isNull()) {
        BadgeMedal medal = BadgeMedal::of(badge_.spec().id, star_, false, badge_.spec().inDevelopment);
        medal_ = medal.pixmap(kMedalSize * popAt(0.42), devicePixelRatioF());  // room for the pop
    }
    p.save();
    p.translate(centre);
    p.rotate(qRadiansToDegrees(wobbleAt(t_)));
    const double scale = popAt(t_);
    p.scale(scale, scale);
    const double side = kMedalSize;
    p.drawPixmap(QRectF(-side / 2, -side / 2, side, side), medal_, QRectF(medal_.rect()));
    p.restore();

    const double c = textOpacityAt(t_);
    // The texts start 14 px low and reach their place as c gets to 1; the column above is measured
    // from the final places, so the medal does not shift.
    double y = top + kMedalSize + kGapAfterMedal + (1 - c) * kTextRise;
    p.setOpacity(c);
    p.setFont(title);
    p.setPen(Qt::white);
    drawPageText(p, QRectF(0, y, width(), th), Qt::AlignCenter, headline(), layoutDirection());
    y += th + kGapTitle;
    p.setFont(label);
    p.setPen(withAlpha(Qt::white, kBadgeAlpha));
    drawPageText(p, QRectF(0, y, width(), lh), Qt::AlignCenter, badgeLine(), layoutDirection());
    y += lh + kGapHint;
    p.setFont(hint);
    p.setPen(withAlpha(Qt::white, kHintAlpha));
    drawPageText(p, QRectF(0, y, width(), hh), Qt::AlignCenter, QStringLiteral("اضغط للمتابعة"), layoutDirection());
}

QCoro::Task<> showStarCelebration(BadgeState badge, int star) {
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav || !nav->root()) throw std::runtime_error("no navigator to celebrate on");
    // Grabbed before the sheet opens, so the overlay is not in its own backdrop.
    const QImage behind = nav->root()->grab().toImage();
    AppSheetOptions options = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/star-celebration"));
    options.barrierColor = Qt::transparent;  // the view darkens its own blurred backdrop
    options.route.margins = QMargins();
    options.route.transition = platform::Transition::custom(
        [](QPainter& p, const QPixmap& picture, const QRect& target, qreal t) {
            // The picture grows about the target's centre: at t = 0.5 it is drawn at 0.97 of its
            // size and half opaque.
            const double s = kEntranceScaleFrom + (1 - kEntranceScaleFrom) * t;
            const QSizeF size(target.width() * s, target.height() * s);
            p.setOpacity(t);
            p.drawPixmap(QRectF(QPointF(target.center()) - QPointF(size.width() / 2, size.height() / 2), size), picture,
                         QRectF(picture.rect()));
        },
        int(StarCelebrationView::kEntranceMs), QEasingCurve::OutCubic);
    QCoro::Task<QVariant> showing =
        showAppSheet([badge, star, behind] { return static_cast<QWidget*>(new StarCelebrationView(badge, star, behind)); }, options);
    co_await std::move(showing);
}

}  // namespace app
