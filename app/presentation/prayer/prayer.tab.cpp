/*
 * Paints the tools tab's prayer card and the next-prayer chip, and makes the prayer page.
 * PrayerHeroCard derives one of three kinds from the controller's today and loading, and puts in a
 * new PrayerHeroFace when the kind changes; the face does its own drawing and input. Times and
 * next prayer travel through refresh(), while the countdown reaches face and chip through
 * PrayerRemaining callbacks, so a tick doesn't rebuild anything. Taps on both end in the one
 * function held by prayerToolsOpener(), which has no effect until it is set. Without a controller
 * the card shows the fallback and the chip hides.
 */
#include "app/presentation/prayer/prayer.tab.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/digits.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "app/presentation/prayer/prayer.screen.h"
#include "app/presentation/prayer/widgets/prayer_day_card.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/accessibility/semantics.h"
#include "platform/registry/registry.h"
#include "platform/views/blur.h"
#include "platform/views/svg_icon.h"

#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The frame
constexpr double kRadius = 22;
constexpr double kBorderWidth = 1;
constexpr double kPrayerHeroCardBorderAlpha = 0.22;
// Half the blur goes to the shadow drawing, while the whole of it is the margin around the shadow
// image.
constexpr double kPrayerHeroCardShadowAlpha = 0.14, kShadowDy = 4, kShadowBlur = 14;
constexpr double kPrayerHeroCardHoverAlpha = 0.04;
constexpr double kFocusAlpha = 0.07;
constexpr double kPrayerHeroCardPadding = 14;
// The sky
constexpr double kPrayerHeroCardSkyHeight = 110;
constexpr double kPrayerHeroCardSkyMiddleStop = 0.55;
// The glow
constexpr double kGlowSize = 42;
constexpr double kPrayerHeroCardGlowInset = 16;
constexpr double kPrayerHeroCardGlowAlpha = 0.60;
// The date line
constexpr double kPrayerHeroCardDateLineHeight = 22;
constexpr double kPrayerHeroCardHijriSize = 14.5;
constexpr double kPrayerHeroCardGregorianSize = 12;
constexpr double kPrayerHeroCardDotSize = 4;
constexpr double kDotAlpha = 0.5;
constexpr double kPrayerHeroCardDateGap = 8;
// The weekday art
constexpr double kPrayerHeroCardArtGap = 6;
constexpr double kArtHeight = 38;
// The bar drawn in place of the weekday art, in the skeleton and also when a drawing can't be
// found.
constexpr double kArtBoneWidth = 190, kArtBoneHeight = 36;
constexpr double kArtBoneAlpha = 0.06;
// The night band
constexpr double kBandGap = 10;
constexpr double kPrayerHeroCardBandHeight = 78;
constexpr double kBandInset = 10;
constexpr double kBandRadius = 18;
const QColor kBandShadow(0xFF4A2FA8);
constexpr double kBandShadowAlpha = 0.35, kBandShadowDy = 4, kBandShadowBlur = 10;
constexpr double kBandPadding = 14;
constexpr double kPrayerHeroCardWatermarkSize = 74;
constexpr double kPrayerHeroCardWatermarkAlpha = 0.09;
constexpr double kWatermarkOut = 18;  // past the start and bottom edges
constexpr double kPrayerHeroCardHeadingSize = 12.5;
constexpr double kPrayerHeroCardHeadingAlpha = 0.78;
constexpr double kPrayerHeroCardLeftLabelSize = 12.5;
constexpr double kPrayerHeroCardLeftLabelAlpha = 0.72;
constexpr double kPrayerHeroCardCountdownSize = 22;
constexpr double kCountdownGap = 8;
constexpr double kPrayerHeroCardPillHeight = 30, kPrayerHeroCardPillPadding = 10, kPrayerPillIcon = 14, kPrayerPillGap = 2;
constexpr double kPillAlpha = 0.14;
constexpr double kPrayerHeroCardPillTextSize = 12;
// The fallback
constexpr double kFallbackHeight = 84;
constexpr double kPrayerTileSize = 52, kPrayerTileRadius = 16, kPrayerTileIcon = 26;
constexpr double kPrayerTileGap = 12;
constexpr double kTitleSize = 15;
constexpr double kLineSize = 12;
constexpr double kChevronSize = 20;
// The skeleton
constexpr double kPrayerHeroCardBoneRadius = 6;
constexpr double kPrayerHeroCardBoneAlpha = 0.10;
constexpr double kContainerAlpha = 0.04;
constexpr int kShimmerMs = 1500;
constexpr double kShimmerAlpha = 0.35;
// The chip
constexpr int kPrayerHeroCardChipHeight = 36;
constexpr double kChipRadius = 18;
constexpr int kPrayerHeroCardChipPadding = 10;
constexpr int kChipIcon = 16;
constexpr int kPrayerHeroCardChipGap = 6;
constexpr double kChipNameSize = 13;
constexpr double kChipTimeSize = 12.5;
constexpr double kPrayerHeroCardChipHoverAlpha = 0.08;

// 14 + 22 + 6 + 38 + 10 + 78 + 10 = 178. bandRect() adds up the same pieces down to the band, so a
// new row must go into both.
constexpr double kPrayerHeroCardCardHeight = kPrayerHeroCardPadding + kPrayerHeroCardDateLineHeight + kPrayerHeroCardArtGap + kArtHeight + kBandGap + kPrayerHeroCardBandHeight + kBandInset;
constexpr int kPrayerHeroCardMinWidth = 260;

QColor prayerHeroCardAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// Pixel sizes are whole numbers, so halves round up: 14.5 becomes 15 and 12.5 becomes 13. The
// chip's name and time thus share one size and differ by weight and colour.
QFont prayerHeroCardFontOf(const QWidget* w, double size, int weight) {
    QFont f = AppTheme::of(w).font();
    f.setPixelSize(int(std::round(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Falls back to the app's own muted text colour when the scheme leaves this one unset.
QColor muted(const ThemeData& theme) {
    return theme.colorScheme.onSurfaceVariant.isValid() ? theme.colorScheme.onSurfaceVariant : theme.appColors.textMuted;
}

// The forward chevron of the reading direction.
QString forwardChevron(const QWidget* w) {
    return assetPath(w->isRightToLeft() ? QStringLiteral("assets/icons/chevron-left.svg") : QStringLiteral("assets/icons/chevron-right.svg"));
}

// Leaves the painter without a pen and with the bone's brush, so whatever is drawn next must set
// its own.
void prayerHeroCardDrawBone(QPainter& p, const QRectF& r, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(prayerHeroCardAlpha(ink, kPrayerHeroCardBoneAlpha));
    p.drawRoundedRect(r, kPrayerHeroCardBoneRadius, kPrayerHeroCardBoneRadius);
}

// The placeholder day the skeleton lays out: the loaded card's exact shape.
PrayerTimesModel skeletonDay() { return PrayerDayCard::placeholder(QDate::currentDate()); }

}  // namespace

// ---- the face -----------------------------------------------------------------------------------

PrayerHeroFace::PrayerHeroFace(Kind kind, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), kind_(kind), onTap_(std::move(onTap)) {
    // The kind is fixed for the life of a face and is visible from outside in the object name.
    setObjectName(kind == Kind::card       ? QStringLiteral("tools.prayerCard.card")
                  : kind == Kind::skeleton ? QStringLiteral("tools.prayerCard.skeleton")
                                           : QStringLiteral("tools.prayerCard.fallback"));
    platform::routeKeyPresses(this);
    // Without the height-for-width flag a layout would not ask heightForWidth(), where the room
    // for the shadow is added.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_Hover);
    // The skeleton takes no focus and shows no hand, as there is nothing to open yet.
    if (kind_ != Kind::skeleton) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    if (kind_ == Kind::skeleton) {
        // A placeholder day and a fixed key let the skeleton run through the same measuring code
        // as the loaded card, so its bones get the widths of real text.
        times_ = skeletonDay();
        nextKey_ = QStringLiteral("Dhuhr");
        remaining_ = new PrayerRemaining(this, {}, std::chrono::milliseconds(0));
        connect(&shimmer_, &platform::Ticker::tick, this, [this](qint64 ms) {
            // The share of the current sweep that has passed, from 0 up to but not including 1: at
            // 2250 ms it is 750 / 1500 = 0.5.
            shimmerPhase_ = double(ms % kShimmerMs) / kShimmerMs;
            update();
        });
        // The setting can change while the skeleton is on screen, and the sweep must then stop or
        // start at once.
        connect(&AppTheme::instance().reduceMotion, &platform::RxBase::changed, this, [this] { syncShimmer(); });
    } else if (kind_ == Kind::card) {
        remaining_ = new PrayerRemaining(this, [this](std::chrono::milliseconds) {
            // Only the countdown's row is marked for repaint. The spoken name contains the time
            // left, so it follows each change too.
            update(countdownRect());
            syncAccessibleName();
        });
    }
    onThemeChanged(this);
    syncAccessibleName();
}

void PrayerHeroFace::setDay(std::optional<PrayerTimesModel> times, std::optional<QString> nextKey) {
    // The skeleton keeps its placeholder day, and the fallback stays without times.
    if (kind_ != Kind::card) return;
    times_ = std::move(times);
    nextKey_ = std::move(nextKey);
    syncAccessibleName();
    update();
}

double PrayerHeroFace::cardHeight() const { return kind_ == Kind::fallback ? kFallbackHeight : kPrayerHeroCardCardHeight; }

// Adds room under the card for the shadow: 178 + 7 + 1 = 186, or 92 for the fallback. The width
// plays no part, since each line is elided instead of wrapped.
int PrayerHeroFace::heightForWidth(int) const { return int(std::ceil(cardHeight() + kShadowBlur / 2 + 1)); }
QSize PrayerHeroFace::sizeHint() const { return {560, heightForWidth(560)}; }
QSize PrayerHeroFace::minimumSizeHint() const { return {kPrayerHeroCardMinWidth, heightForWidth(kPrayerHeroCardMinWidth)}; }

// Empty without times. With times but no known next key it is the general title; otherwise the
// entry's isPrayer flag chooses between "next prayer" and "next time", followed by name and clock
// time.
QString PrayerHeroFace::headingText() const {
    if (kind_ == Kind::fallback || !times_) return QString();
    const Prayer* entry = nextKey_ ? prayerByKey(*nextKey_) : nullptr;
    if (!entry) return QStringLiteral("أوقات الصلاة");
    return (entry->isPrayer ? QStringLiteral("الصلاة القادمة") : QStringLiteral("الوقت القادم")) + QStringLiteral(" · ") +
           entry->name() + u' ' + formatTime12(times_->timing(entry->keyText()));
}

QString PrayerHeroFace::hijriText() const { return times_ ? toArabicDigits(times_->hijri) : QString(); }
QString PrayerHeroFace::gregorianText() const { return times_ ? times_->gregorian : QString(); }

// Qt counts weekdays from 1 for Monday to 7 for Sunday, and that number is passed on as it is. A
// day without a valid date gives an empty text.
QString PrayerHeroFace::dayArtLabel() const {
    return times_ && times_->date.isValid() ? weekdayName(times_->date.date().dayOfWeek()) : QString();
}

// Empty when the date is missing or invalid; paintDayArt() then draws the bar instead.
QString PrayerHeroFace::dayArtAsset() const {
    return times_ && times_->date.isValid() ? weekdayArtPath(times_->date.date().dayOfWeek()) : QString();
}

// The fallback has no countdown object, so it reports zero.
std::chrono::milliseconds PrayerHeroFace::shownRemaining() const { return remaining_ ? remaining_->value() : std::chrono::milliseconds(0); }

// paintSky() reads the first three colours by index, so the list must hold at least three.
QList<QColor> PrayerHeroFace::skyStops() const { return PrayerSky::of(nextKey_).stops(AppTheme::of(this).isDark()); }

std::optional<QColor> PrayerHeroFace::glowColor() const {
    // Isha has no glow in the sky table; Fajr, none and unknown keys neither.
    return PrayerSky::of(nextKey_).glow;
}

QRect PrayerHeroFace::bandRect() const {
    const double top = kPrayerHeroCardPadding + kPrayerHeroCardDateLineHeight + kPrayerHeroCardArtGap + kArtHeight + kBandGap;
    // The extra pixel is there because paintEvent() draws the card one pixel in from each side. A
    // face 362 wide gets a band from x 11, 340 wide, with its top at 90.
    return QRectF(kBandInset + 1, top, width() - 2 * (kBandInset + 1), kPrayerHeroCardBandHeight).toAlignedRect();
}

QRect PrayerHeroFace::countdownRect() const {
    // The lower row of the band, between "باقي" and the pill: redrawn alone each second.
    const QRect band = bandRect();
    // With the band at 90 and 78 high, the row starts at 127 and is 34 high. paintBand() takes the
    // digits' baseline from this same rectangle, so what is drawn stays within what each tick
    // repaints.
    const int top = band.top() + int(kPrayerHeroCardBandHeight / 2) - 2;
    return QRect(band.left() + int(kBandPadding), top, band.width() - 2 * int(kBandPadding), band.bottom() - top - 6);
}

void PrayerHeroFace::syncAccessibleName() {
    if (kind_ == Kind::skeleton) return setAccessibleName(QStringLiteral("جارٍ تحميل أوقات الصلاة"));
    if (kind_ == Kind::fallback) return setAccessibleName(QStringLiteral("المزيد، أوقات الصلاة والأذكار والأدوات"));
    QStringList parts{hijriText(), dayArtLabel(), headingText()};
    parts << QStringLiteral("باقي ") + formatCountdown(shownRemaining());
    // Drops the empty parts, which would otherwise be read as a row of bare commas.
    parts.removeAll(QString());
    setAccessibleName(parts.join(QStringLiteral("، ")));
}

// The one place that starts or stops the sweep. Show, hide and a change of the motion setting all
// lead here, and repeated calls do no harm because the ticker is touched only when its state must
// change.
void PrayerHeroFace::syncShimmer() {
    const bool run = kind_ == Kind::skeleton && isVisible() && !reducedMotion();
    if (run && !shimmer_.isActive()) shimmer_.start();
    if (!run && shimmer_.isActive()) shimmer_.stop();
}

void PrayerHeroFace::showEvent(QShowEvent*) { syncShimmer(); }
void PrayerHeroFace::hideEvent(QHideEvent*) { syncShimmer(); }

// A press only arms the tap; the release decides.
void PrayerHeroFace::mousePressEvent(QMouseEvent* e) {
    if (kind_ != Kind::skeleton && e->button() == Qt::LeftButton) pressed_ = true;
}

void PrayerHeroFace::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // Letting go outside the face cancels the tap. pressed_ is already cleared at this point, as
    // the tap may lead to this face being replaced.
    if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
}

void PrayerHeroFace::keyPressEvent(QKeyEvent* e) {
    const bool activate = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    // Enter on the number pad carries the keypad modifier, so that one is let through; with Ctrl,
    // Alt or Shift held the key goes to the base class.
    if (kind_ != Kind::skeleton && activate && !(e->modifiers() & ~Qt::KeypadModifier)) {
        // Repeats from a held key are accepted but not acted on, so holding Enter opens the page
        // once.
        if (!e->isAutoRepeat() && onTap_) platform::runKeyPress(this, [this] { onTap_(); });
        return e->accept();
    }
    QWidget::keyPressEvent(e);
}

void PrayerHeroFace::enterEvent(QEnterEvent*) {
    // The skeleton can't be tapped, so it gets no hover tint.
    hovered_ = kind_ != Kind::skeleton;
    update();
}

void PrayerHeroFace::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void PrayerHeroFace::paintEvent(QPaintEvent*) {
    // The painter stays left to right: the alignments below already name the reading side.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // One pixel is left free at each side for the border, and the space below the card belongs to
    // the shadow.
    const QRectF card(1, 0, width() - 2, cardHeight());
    paintFrame(p, card);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    // The clip keeps the sky, the shimmer and the other contents inside the rounded corners. It is
    // lifted again before the border, whose outer half would be cut off otherwise.
    p.save();
    p.setClipPath(shape);
    if (kind_ == Kind::fallback) {
        paintFallback(p, card);
    } else {
        paintSky(p, card);
        paintDateLine(p, QRectF(card.left() + kPrayerHeroCardPadding, card.top() + kPrayerHeroCardPadding, card.width() - 2 * kPrayerHeroCardPadding, kPrayerHeroCardDateLineHeight));
        paintDayArt(p, QRectF(card.left(), card.top() + kPrayerHeroCardPadding + kPrayerHeroCardDateLineHeight + kPrayerHeroCardArtGap, card.width(), kArtHeight));
        paintBand(p, bandRect());
        // After the other layers, so the light passes over the bones.
        if (kind_ == Kind::skeleton) paintShimmer(p, card);
    }
    p.restore();
    p.setPen(QPen(prayerHeroCardAlpha(prayerAccent(this), kPrayerHeroCardBorderAlpha), kBorderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    // The focus ring lies one pixel inside the border, with its radius reduced by the same amount
    // to keep the corners parallel.
    if (hasFocus()) {
        p.setPen(QPen(prayerHeroCardAlpha(prayerAccent(this), 0.8), 2));
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }
}

void PrayerHeroFace::paintFrame(QPainter& p, const QRectF& card) {
    const ThemeData& theme = AppTheme::of(this);
    const QColor accent = prayerAccent(this);
    const double pad = kShadowBlur;
    // Blurring is costly and a repaint comes with each tick, so the image is kept and made again
    // only for a new size or accent colour.
    if (shadow_.isNull() || shadowFor_ != card.size().toSize() || shadowColor_ != accent) {
        shadowFor_ = card.size().toSize();
        shadowColor_ = accent;
        shadow_ = platform::shadowImage(card.size(), kRadius, prayerHeroCardAlpha(accent, kPrayerHeroCardShadowAlpha), kShadowBlur / 2, int(pad));
    }
    // The image is larger than the card by the margin on each side, so it starts that far up and
    // left, then moves 4 down.
    p.drawImage(QPointF(card.x() - pad, card.y() - pad + kShadowDy), shadow_);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(shape, theme.colorScheme.surface);
    // A faint tint sets the loading card apart from a loaded one. It uses the primary colour when
    // the theme has no container colour.
    if (kind_ == Kind::skeleton) {
        const QColor tint = theme.colorScheme.primaryContainer.isValid() ? theme.colorScheme.primaryContainer : theme.colorScheme.primary;
        p.fillPath(shape, prayerHeroCardAlpha(tint, kContainerAlpha));
    }
    if (hovered_) p.fillPath(shape, prayerHeroCardAlpha(accent, kPrayerHeroCardHoverAlpha));
    if (hasFocus()) p.fillPath(shape, prayerHeroCardAlpha(accent, kFocusAlpha));
}

void PrayerHeroFace::paintSky(QPainter& p, const QRectF& card) {
    const QList<QColor> stops = skyStops();
    // The gradient covers the top 110 pixels only, with the middle colour at 60.5; below it the
    // surface colour from paintFrame() shows.
    QLinearGradient g(card.topLeft(), QPointF(card.left(), card.top() + kPrayerHeroCardSkyHeight));
    g.setColorAt(0, stops[0]);
    g.setColorAt(kPrayerHeroCardSkyMiddleStop, stops[1]);
    g.setColorAt(1, stops[2]);
    p.fillRect(QRectF(card.left(), card.top(), card.width(), kPrayerHeroCardSkyHeight), g);
    // The kind is tested as well, because the skeleton carries a prayer key of its own and could
    // pick up a glow from it.
    if (const std::optional<QColor> glow = glowColor(); glow && kind_ == Kind::card) {
        // Near the top corner at the start edge.
        const double r = kGlowSize / 2;
        const QPointF c(isRightToLeft() ? card.right() - kPrayerHeroCardGlowInset - r : card.left() + kPrayerHeroCardGlowInset + r, card.top() + kPrayerHeroCardGlowInset + r);
        // Fades to the same colour at zero alpha, so the disc has no visible rim.
        QRadialGradient rg(c, r);
        rg.setColorAt(0, prayerHeroCardAlpha(*glow, kPrayerHeroCardGlowAlpha));
        rg.setColorAt(1, prayerHeroCardAlpha(*glow, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(rg);
        p.drawEllipse(c, r, r);
    }
}

void PrayerHeroFace::paintDateLine(QPainter& p, const QRectF& row) {
    const ThemeData& theme = AppTheme::of(this);
    const QFont hijriFont = prayerHeroCardFontOf(this, kPrayerHeroCardHijriSize, 700);
    const QFont gregorianFont = prayerHeroCardFontOf(this, kPrayerHeroCardGregorianSize, 400);
    const QString gregorian = gregorianText();
    const double gregorianWidth = QFontMetricsF(gregorianFont).horizontalAdvance(gregorian);
    // The Gregorian date keeps its full width and the Hijri one is elided into the rest: in a row
    // 300 wide with 90 for the Gregorian, 300 - 90 - 16 - 4 leaves 190. The lower bound of 0
    // covers rows too narrow for even that.
    const double maxHijri = std::max(0.0, row.width() - gregorianWidth - 2 * kPrayerHeroCardDateGap - kPrayerHeroCardDotSize);
    const QString hijri = QFontMetricsF(hijriFont).elidedText(hijriText(), Qt::ElideRight, maxHijri);
    const double hijriWidth = QFontMetricsF(hijriFont).horizontalAdvance(hijri);
    const double total = hijriWidth + 2 * kPrayerHeroCardDateGap + kPrayerHeroCardDotSize + gregorianWidth;
    const bool rtl = isRightToLeft();
    // In reading order: the Hijri date, the dot, the Gregorian date.
    double at = row.center().x() + (rtl ? total / 2 : -total / 2);
    // Hands out boxes from the start side and moves at past each. The calls without a result are
    // the gaps, so their order matters.
    auto take = [&](double w) {
        const QRectF r(rtl ? at - w : at, row.top(), w, row.height());
        at += rtl ? -w : w;
        return r;
    };
    const QRectF hijriBox = take(hijriWidth);
    take(kPrayerHeroCardDateGap);
    const QRectF dot = take(kPrayerHeroCardDotSize);
    take(kPrayerHeroCardDateGap);
    const QRectF gregorianBox = take(gregorianWidth);
    // The boxes come from the placeholder's real texts, so the bones sit where the dates will
    // appear.
    if (kind_ == Kind::skeleton) {
        prayerHeroCardDrawBone(p, hijriBox.adjusted(0, 4, 0, -4), theme.colorScheme.onSurface);
        prayerHeroCardDrawBone(p, gregorianBox.adjusted(0, 5, 0, -5), theme.colorScheme.onSurface);
        return;
    }
    p.setFont(hijriFont);
    p.setPen(theme.colorScheme.onSurface);
    drawPageText(p, hijriBox, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, hijri, layoutDirection());
    p.setPen(Qt::NoPen);
    p.setBrush(prayerHeroCardAlpha(muted(theme), kDotAlpha));
    p.drawEllipse(QPointF(dot.center().x(), row.center().y()), kPrayerHeroCardDotSize / 2, kPrayerHeroCardDotSize / 2);
    p.setFont(gregorianFont);
    p.setPen(muted(theme));
    drawPageText(p, gregorianBox, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, gregorian, layoutDirection());
}

void PrayerHeroFace::paintDayArt(QPainter& p, const QRectF& row) {
    const ThemeData& theme = AppTheme::of(this);
    const QString art = dayArtAsset().isEmpty() ? QString() : assetPath(dayArtAsset());
    // A missing date or file gives the same bar as the skeleton, so the row keeps its height.
    if (kind_ == Kind::skeleton || art.isEmpty() || !QFile::exists(art)) {
        p.setPen(Qt::NoPen);
        p.setBrush(prayerHeroCardAlpha(theme.colorScheme.onSurface, kArtBoneAlpha));
        const double top = row.center().y() - kArtBoneHeight / 2;
        p.drawRoundedRect(QRectF(row.center().x() - kArtBoneWidth / 2, top, kArtBoneWidth, kArtBoneHeight), kPrayerHeroCardBoneRadius, kPrayerHeroCardBoneRadius);
        return;
    }
    // 38 high, as wide as the drawing's own proportions give, in the on-surface colour.
    static QHash<QString, QSizeF> sizes;  // read once per drawing, not at every countdown repaint
    // The cache is shared between faces and filled without a lock, which holds because widgets
    // paint on the GUI thread alone.
    if (!sizes.contains(art)) sizes.insert(art, QSvgRenderer(art).defaultSize());
    const QSizeF s = sizes.value(art);
    // A drawing of 200 by 50 becomes 200 * 38 / 50 = 152 wide. One that reports no height gets a
    // square of 38, which avoids dividing by zero.
    const double w = s.height() > 0 ? s.width() * kArtHeight / s.height() : kArtHeight;
    paintTintedDrawing(p, art, theme.colorScheme.onSurface, QRectF(row.center().x() - w / 2, row.top(), w, kArtHeight));
}

void PrayerHeroFace::paintBand(QPainter& p, const QRectF& band) {
    const bool rtl = isRightToLeft();
    // The violet shadow under the band, made again only for a new width.
    if (bandShadow_.isNull() || bandShadowFor_ != band.size().toSize()) {
        bandShadowFor_ = band.size().toSize();
        bandShadow_ = platform::shadowImage(band.size(), kBandRadius, prayerHeroCardAlpha(kBandShadow, kBandShadowAlpha), kBandShadowBlur / 2,
                                            int(kBandShadowBlur));
    }
    p.drawImage(QPointF(band.x() - kBandShadowBlur, band.y() - kBandShadowBlur + kBandShadowDy), bandShadow_);
    // Paired with two restores below, one on the skeleton's early return and one at the end; each
    // way out of this method needs its own.
    p.save();
    paintNightBand(p, band, kBandRadius);
    const Prayer* entry = nextKey_ ? prayerByKey(*nextKey_) : nullptr;
    // The skeleton's key is a placeholder, so its icon is not shown as though it were known.
    if (entry && kind_ == Kind::card) {
        // The watermark, cut by the start and bottom edges.
        const double x = rtl ? band.right() - kPrayerHeroCardWatermarkSize + kWatermarkOut : band.left() - kWatermarkOut;
        // Moved 18 past both edges, so 56 of its 74 pixels remain inside the band in each
        // direction.
        paintPrayerIcon(p, entry->keyText(), prayerHeroCardAlpha(Qt::white, kPrayerHeroCardWatermarkAlpha),
                        QRectF(x, band.bottom() - kPrayerHeroCardWatermarkSize + kWatermarkOut, kPrayerHeroCardWatermarkSize, kPrayerHeroCardWatermarkSize));
    }
    const QRectF inner = band.adjusted(kBandPadding, 0, -kBandPadding, 0);
    // The pill at the end of the row.
    const QFont pillFont = prayerHeroCardFontOf(this, kPrayerHeroCardPillTextSize, 600);
    const QString more = QStringLiteral("المزيد");
    // Just wide enough for the label, a gap of 2 and the arrow of 14 between the paddings: a label
    // 40 wide gives a pill of 76.
    const double pillWidth = kPrayerHeroCardPillPadding * 2 + QFontMetricsF(pillFont).horizontalAdvance(more) + kPrayerPillGap + kPrayerPillIcon;
    const QRectF pill(rtl ? inner.left() : inner.right() - pillWidth, band.center().y() - kPrayerHeroCardPillHeight / 2, pillWidth, kPrayerHeroCardPillHeight);
    // What the pill and one gap leave over. Heading and countdown are both laid out in this width,
    // so neither runs under the pill.
    const QRectF text(rtl ? pill.right() + kCountdownGap : inner.left(), inner.top(), inner.width() - pillWidth - kCountdownGap, inner.height());
    const QFont headingFont = prayerHeroCardFontOf(this, kPrayerHeroCardHeadingSize, 600);
    const QFont leftFont = prayerHeroCardFontOf(this, kPrayerHeroCardLeftLabelSize, 600);
    const QFont countdownFont = prayerHeroCardFontOf(this, kPrayerHeroCardCountdownSize, 700);
    const QRectF headingRow(text.left(), band.top() + 12, text.width(), QFontMetricsF(headingFont).height());
    const QRect countdown = countdownRect();
    // Centres the line of text and not its baseline: with an ascent of 20 and a descent of 6 the
    // baseline lies 7 below the middle, leaving 13 above and 13 below.
    const double baseline = countdown.center().y() + (QFontMetricsF(countdownFont).ascent() - QFontMetricsF(countdownFont).descent()) / 2;
    const QString left = QStringLiteral("باقي");
    const double leftWidth = QFontMetricsF(leftFont).horizontalAdvance(left);
    if (kind_ == Kind::skeleton) {
        const double w = text.width() * 0.7;
        prayerHeroCardDrawBone(p, QRectF(rtl ? text.right() - w : text.left(), headingRow.top() + 2, w, headingRow.height() - 4), Qt::white);
        // At most 150 wide, less when the text area is narrower.
        const double cw = std::min(text.width(), 150.0);
        prayerHeroCardDrawBone(p, QRectF(rtl ? text.right() - cw : text.left(), countdown.top() + 4, cw, countdown.height() - 8), Qt::white);
        prayerHeroCardDrawBone(p, pill, Qt::white);
        p.restore();
        return;
    }
    p.setFont(headingFont);
    p.setPen(prayerHeroCardAlpha(Qt::white, kPrayerHeroCardHeadingAlpha));
    drawPageText(p, headingRow, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                 QFontMetricsF(headingFont).elidedText(headingText(), Qt::ElideRight, headingRow.width()), layoutDirection());
    // "باقي" and the time left on one baseline.
    const double leftX = rtl ? text.right() - leftWidth : text.left();
    p.setFont(leftFont);
    p.setPen(prayerHeroCardAlpha(Qt::white, kPrayerHeroCardLeftLabelAlpha));
    // Drawn from a point, which Qt takes as the start of the baseline; this is what lets the small
    // label and the large digits line up.
    p.drawText(QPointF(leftX, baseline), left);
    p.setFont(countdownFont);
    p.setPen(Qt::white);
    const QFontMetricsF cm(countdownFont);
    const double cx = rtl ? text.left() : leftX + leftWidth + kCountdownGap;
    // Right to left the box starts at the far left and ends one gap before the label, and right
    // alignment then brings the digits up against it.
    const QRectF digits(cx, baseline - cm.ascent(), text.width() - leftWidth - kCountdownGap, cm.height());
    // Digits in equal cells keep the countdown from shifting sideways as it changes.
    drawTabularText(p, formatCountdown(shownRemaining()), digits, rtl ? Qt::AlignRight : Qt::AlignLeft, baseline);
    // The pill: a look only, the whole card takes the tap.
    p.setPen(Qt::NoPen);
    p.setBrush(prayerHeroCardAlpha(Qt::white, kPillAlpha));
    p.drawRoundedRect(pill, kPrayerHeroCardPillHeight / 2, kPrayerHeroCardPillHeight / 2);
    p.setFont(pillFont);
    p.setPen(Qt::white);
    const QRectF pillText = pill.adjusted(kPrayerHeroCardPillPadding, 0, -kPrayerHeroCardPillPadding, 0);
    drawPageText(p, pillText, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, more, layoutDirection());
    // The arrow goes to the end side, opposite the label; the pill's width was computed to hold
    // both.
    const double ix = rtl ? pillText.left() : pillText.right() - kPrayerPillIcon;
    platform::SvgIcon::paint(p, forwardChevron(this), Qt::white, QRectF(ix, pill.center().y() - kPrayerPillIcon / 2, kPrayerPillIcon, kPrayerPillIcon));
    p.restore();
}

void PrayerHeroFace::paintFallback(QPainter& p, const QRectF& card) {
    const ThemeData& theme = AppTheme::of(this);
    const bool rtl = isRightToLeft();
    const QRectF inner = card.adjusted(kPrayerHeroCardPadding, 0, -kPrayerHeroCardPadding, 0);
    const QRectF tile(rtl ? inner.right() - kPrayerTileSize : inner.left(), card.center().y() - kPrayerTileSize / 2, kPrayerTileSize, kPrayerTileSize);
    QLinearGradient g(tile.topLeft(), tile.bottomRight());
    g.setColorAt(0, prayerAccent(this));
    g.setColorAt(1, prayerAccentDeep(this));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, kPrayerTileRadius, kPrayerTileRadius);
    platform::SvgIcon::paint(p, assetPath(QStringLiteral("assets/icons/mosque.svg")), Qt::white,
                             QRectF(tile.center().x() - kPrayerTileIcon / 2, tile.center().y() - kPrayerTileIcon / 2, kPrayerTileIcon, kPrayerTileIcon));
    const QRectF chevron(rtl ? inner.left() : inner.right() - kChevronSize, card.center().y() - kChevronSize / 2, kChevronSize, kChevronSize);
    platform::SvgIcon::paint(p, forwardChevron(this), prayerAccent(this), chevron);
    // Tile, arrow and two gaps take 96. A card 360 wide has 332 between its paddings, which leaves
    // 236 for the text.
    const double textWidth = inner.width() - kPrayerTileSize - kPrayerTileGap - kChevronSize - kPrayerTileGap;
    const QRectF text(rtl ? tile.left() - kPrayerTileGap - textWidth : tile.right() + kPrayerTileGap, tile.top(), textWidth, kPrayerTileSize);
    const QFont title = prayerHeroCardFontOf(this, kTitleSize, 700);
    const QFont line = prayerHeroCardFontOf(this, kLineSize, 400);
    const int side = int(rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    const double th = QFontMetricsF(title).height(), lh = QFontMetricsF(line).height();
    // The two lines are centred as one block, from their measured heights.
    const double top = text.center().y() - (th + lh) / 2;
    p.setFont(title);
    p.setPen(theme.colorScheme.onSurface);
    drawPageText(p, QRectF(text.left(), top, text.width(), th), side, QStringLiteral("المزيد"), layoutDirection());
    p.setFont(line);
    p.setPen(muted(theme));
    drawPageText(p, QRectF(text.left(), top + th, text.width(), lh), side,
                 QFontMetricsF(line).elidedText(QStringLiteral("أوقات الصلاة والأذكار والأدوات"), Qt::ElideRight, text.width()), layoutDirection());
}

void PrayerHeroFace::paintShimmer(QPainter& p, const QRectF& card) {
    // With the ticker stopped, as under reduced motion, the bones stay plain instead of showing a
    // band frozen halfway.
    if (!shimmer_.isActive()) return;
    // A soft band sweeping across the placeholder, from the start side.
    const double w = card.width();
    // The centre runs from half a width before the card to half a width past it. At 400 wide that
    // is -200 to 600 with a band reaching 100 to each side, so the light is out of sight when the
    // phase jumps back to 0.
    double centre = -w * 0.5 + shimmerPhase_ * w * 2.0;
    // Mirrored about the card, so the sweep enters from the right.
    if (isRightToLeft()) centre = card.right() - (centre - card.left());
    // The end point lies lower than the start, which tilts the band.
    QLinearGradient g(centre - w * 0.25, card.top(), centre + w * 0.25, card.top() + card.height() * 0.3);
    const QColor light(255, 255, 255);
    g.setColorAt(0, prayerHeroCardAlpha(light, 0));
    // White stands out more on a dark surface, so the peak drops from 0.35 to about 0.1 there.
    g.setColorAt(0.5, prayerHeroCardAlpha(light, AppTheme::of(this).isDark() ? kShimmerAlpha * 0.3 : kShimmerAlpha));
    g.setColorAt(1, prayerHeroCardAlpha(light, 0));
    p.fillRect(card, g);
}

// ---- the card -----------------------------------------------------------------------------------

std::function<void()>& prayerToolsOpener() {
    // One function for the whole program, made on the first call and handed out by reference so
    // that it can be set from outside. It starts out empty.
    static std::function<void()> opener;
    return opener;
}

void PrayerHeroCard::openMore() {
    // With no opener set, a tap has no effect; calling an empty std::function would throw.
    if (const auto& open = prayerToolsOpener()) open();
}

// The controller may be null, and refresh() then settles on the fallback.
PrayerHeroCard::PrayerHeroCard(QWidget* parent) : QWidget(parent), controller_(platform::tryFind<PrayerController>()) {
    setObjectName(QStringLiteral("tools.prayerCard"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // refresh() adds the face to this layout, so the layout has to exist first.
    cardColumn(this, {});
    if (controller_) {
        // The slow values only: the countdown follows the time left by itself.
        connect(&controller_->today, &platform::RxBase::changed, this, [this] { refresh(); });
        connect(&controller_->loading, &platform::RxBase::changed, this, [this] { refresh(); });
        connect(&controller_->nextPrayer, &platform::RxBase::changed, this, [this] { refresh(); });
    }
    // Makes the first face. state() and the size methods below use face_ without a test and count
    // on this call.
    refresh();
}

QString PrayerHeroCard::state() const {
    switch (face_->kind()) {
    case PrayerHeroFace::Kind::skeleton: return QStringLiteral("skeleton");
    case PrayerHeroFace::Kind::fallback: return QStringLiteral("fallback");
    case PrayerHeroFace::Kind::card: return QStringLiteral("card");
    }
    return QString();
}

void PrayerHeroCard::refresh() {
    const bool hasTimes = controller_ && controller_->today.peek().has_value();
    const bool loading = controller_ && controller_->loading.peek();
    // Times come first, so a reload keeps the card on screen. A load that ended without times
    // shows the fallback; this card has no error look.
    const PrayerHeroFace::Kind kind = hasTimes ? PrayerHeroFace::Kind::card
                                      : loading ? PrayerHeroFace::Kind::skeleton
                                                : PrayerHeroFace::Kind::fallback;
    if (!face_ || face_->kind() != kind) {
        // Asked before the old face is hidden, as hiding takes its focus away.
        const bool focused = face_ && face_->hasFocus();
        if (face_) {
            // Later: the change may come from inside the old face's own tap.
            layout()->removeWidget(face_);
            // Deletion waits for the event loop, so the old face is hidden now to keep it from
            // showing beside the new one.
            face_->hide();
            face_->deleteLater();
        }
        face_ = new PrayerHeroFace(kind, kind == PrayerHeroFace::Kind::skeleton ? std::function<void()>() : &PrayerHeroCard::openMore, this);
        layout()->addWidget(face_);
        ++facesMade_;
        // Someone using the keyboard keeps their place when the card changes kind. A skeleton
        // accepts no focus, so none is passed to it.
        if (focused && face_->focusPolicy() != Qt::NoFocus) face_->setFocus();
        // The kinds differ in height, 92 against 186, so the parent layout has to ask again.
        updateGeometry();
    }
    // While the kind stays the same, new times or a new next prayer go into the existing face.
    if (kind == PrayerHeroFace::Kind::card) face_->setDay(controller_->today.peek(), controller_->nextPrayer.peek());
}

int PrayerHeroCard::heightForWidth(int w) const { return face_->heightForWidth(w); }
QSize PrayerHeroCard::sizeHint() const { return face_->sizeHint(); }
QSize PrayerHeroCard::minimumSizeHint() const { return face_->minimumSizeHint(); }

// ---- the chip -----------------------------------------------------------------------------------

QString PrayerNextChip::formatRemaining(std::chrono::milliseconds remaining) { return formatCountdown(remaining); }

// Shares the card's tap target. The size policy is fixed, so sizeHint() sets the chip's size and
// refresh() has to announce each change of label.
PrayerNextChip::PrayerNextChip(QWidget* parent)
    : ActionTapWidget([] { PrayerHeroCard::openMore(); }, parent), controller_(platform::tryFind<PrayerController>()) {
    setObjectName(QStringLiteral("tools.prayerChip"));
    setToolTip(QStringLiteral("أدوات المسلم"));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without a controller there is no countdown object either; refresh() then finds no label and
    // hides the chip.
    if (controller_) {
        connect(&controller_->today, &platform::RxBase::changed, this, [this] { refresh(); });
        connect(&controller_->nextPrayer, &platform::RxBase::changed, this, [this] { refresh(); });
        // Live: the chip's own area repaints on each change of the time left.
        remaining_ = new PrayerRemaining(this, [this](std::chrono::milliseconds) {
            syncAccessibleName();
            update();
        });
    }
    onThemeChanged(this);
    refresh();
}

QString PrayerNextChip::remainingText() const { return formatRemaining(remaining_ ? remaining_->value() : std::chrono::milliseconds(0)); }

void PrayerNextChip::refresh() {
    std::optional<QString> label;
    std::optional<QString> key;
    // Both values are needed, and a key that prayerByKey() doesn't know counts as none. label and
    // key are thus either both set or both empty.
    if (controller_ && controller_->today.peek() && controller_->nextPrayer.peek()) {
        if (const Prayer* entry = prayerByKey(*controller_->nextPrayer.peek())) {
            label = entry->name();
            key = entry->keyText();
        }
    }
    // The layout is asked again only for a different label or key, as the signals also fire for
    // changes the chip doesn't show.
    const bool changed = label != label_ || key != key_;
    label_ = label;
    key_ = key;
    setVisible(label_.has_value());
    if (changed) updateGeometry();
    syncAccessibleName();
    update();
}

void PrayerNextChip::syncAccessibleName() {
    // One node for screen readers: "العصر بعد 01:12:40".
    setAccessibleName(label_ ? *label_ + QStringLiteral(" بعد ") + remainingText() : QString());
}

double PrayerNextChip::timeWidth() const {
    // As the digits are drawn: in cells of the widest digit.
    const QFontMetricsF time(prayerHeroCardFontOf(this, kChipTimeSize, 500));
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, time.horizontalAdvance(QChar(c)));
    double w = 0;
    // With digits 7 wide and colons 3, "01:12:40" takes 6 * 7 + 2 * 3 = 48. The width follows from
    // the number of digits and not from which ones they are, so a tick doesn't push the name
    // around.
    for (QChar c : remainingText()) w += c.isDigit() ? digit : time.horizontalAdvance(c);
    return std::ceil(w);
}

QSize PrayerNextChip::sizeHint() const {
    if (!label_) return {0, 0};
    const QFontMetricsF name(prayerHeroCardFontOf(this, kChipNameSize, 700));
    // With a name of 40 and a time of 48 this is 20 + 16 + 6 + 40 + 6 + 48 = 136, and the spare
    // pixel makes 137. paintEvent() subtracts the same pieces, so the two must change together.
    const double w = kPrayerHeroCardChipPadding * 2 + kChipIcon + kPrayerHeroCardChipGap + std::ceil(name.horizontalAdvance(*label_)) + kPrayerHeroCardChipGap + timeWidth();
    return {int(std::ceil(w)) + 1, kPrayerHeroCardChipHeight};
}

void PrayerNextChip::paintEvent(QPaintEvent*) {
    if (!label_) return;
    // Counts the paints that draw something; those without a label have already returned.
    ++repaints_;
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hovered_ || hasFocus()) {
        // Focus draws a ring and the tint, hover the tint alone.
        p.setPen(hasFocus() ? QPen(prayerHeroCardAlpha(prayerAccent(this), 0.7), 1.5) : Qt::NoPen);
        p.setBrush(prayerHeroCardAlpha(prayerAccent(this), kPrayerHeroCardChipHoverAlpha));
        p.drawRoundedRect(box, kChipRadius, kChipRadius);
    }
    const bool rtl = isRightToLeft();
    double at = rtl ? width() - kPrayerHeroCardChipPadding : kPrayerHeroCardChipPadding;
    auto take = [&](double w) {
        const QRectF r(rtl ? at - w : at, 0, w, height());
        at += rtl ? -w : w;
        return r;
    };
    const QRectF icon = take(kChipIcon);
    paintPrayerIcon(p, key_.value_or(QString()), prayerAccent(this), QRectF(icon.left(), (height() - kChipIcon) / 2.0, kChipIcon, kChipIcon));
    take(kPrayerHeroCardChipGap);
    const QFont nameFont = prayerHeroCardFontOf(this, kChipNameSize, 700);
    const QFont timeFont = prayerHeroCardFontOf(this, kChipTimeSize, 500);
    const double timeRoom = timeWidth();
    // The time keeps its full width and the name gives way: in a chip 137 wide with a time of 48
    // the name may use 137 - 20 - 16 - 12 - 48 = 41. In a narrower chip it is elided, down to
    // nothing.
    const double nameRoom = std::max(0.0, width() - 2.0 * kPrayerHeroCardChipPadding - kChipIcon - 2.0 * kPrayerHeroCardChipGap - timeRoom);
    const QString name = QFontMetricsF(nameFont).elidedText(*label_, Qt::ElideRight, nameRoom);
    // Takes the width of the text and not the whole room, so the time follows right after the
    // name.
    const QRectF nameBox = take(std::min(nameRoom, QFontMetricsF(nameFont).horizontalAdvance(name)));
    p.setFont(nameFont);
    p.setPen(theme.colorScheme.onSurface);
    drawPageText(p, nameBox, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, name, layoutDirection());
    take(kPrayerHeroCardChipGap);
    p.setFont(timeFont);
    p.setPen(muted(theme));
    // The rest of the chip, from the end of the name to the far padding, on the side that the
    // reading direction leaves open.
    const QRectF timeBox(rtl ? kPrayerHeroCardChipPadding : at, 0, rtl ? at - kPrayerHeroCardChipPadding : width() - kPrayerHeroCardChipPadding - at, height());
    drawTabularText(p, remainingText(), timeBox, rtl ? Qt::AlignRight : Qt::AlignLeft);
}

void PrayerNextChip::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void PrayerNextChip::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

QWidget* makePrayerPage(double topInset, QWidget* parent) {
    // Callers must be ready for null. This only asks whether the controller is registered; the
    // lookup itself is left to the view's constructor.
    if (!platform::Registry::instance().isRegistered<PrayerController>()) return nullptr;
    return new PrayerView(topInset, parent);
}

}  // namespace app
