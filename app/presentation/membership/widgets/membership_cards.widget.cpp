/*
 * Paints the membership cards as pressable buttons and supplies the palettes, texts and shadows
 * they need. The base class splits painting in two: paintStill fills a cached layer that is
 * rebuilt only when its key changes, and paintMoving draws the bar, jewel, sheen and tag over it
 * on every paint. A ticker drives the motion by asking for repaints, and it runs only while the
 * card is shown, wants motion and reduced motion is off. Both passes work out the same text column
 * separately, so their measurements must stay in step. CardShadowBox paints the shadows around the
 * card, since a widget cannot draw outside itself.
 */
#include "app/presentation/membership/widgets/membership_cards.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/glass/mushaf_glass_element.h"
#include "platform/views/blur.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <QtMath>

#include <cmath>

namespace app {

namespace {

// The card body.
constexpr double kBodyBorderAlpha = 0.10;
constexpr double kNearShadowAlpha = 0.08, kNearShadowDy = 1.5, kNearShadowBlur = 4;
// The negative spread shrinks the far shadow's shape by 8 on each side before it is blurred, so it
// shows mostly below the card.
constexpr double kFarShadowAlpha = 0.30, kFarShadowDy = 12, kFarShadowBlur = 24, kFarShadowSpread = -8;
// The jewel.
constexpr double kSilverScale = 0.98, kGoldScale = 1.08, kDiamondScale = 1.18, kAmbassadorScale = 1.06;
// Blur and float amplitude are shares of the jewel's size, not pixels: a jewel of 110 gets a blur
// of 6.05 and a float amplitude of 3.08.
constexpr double kJewelShadowAlpha = 0.42, kJewelShadowBlur = 0.055, kJewelShadowMix = 0.60, kFloatAmplitude = 0.028;
// The bar.
constexpr double kMembershipCardsBarTrackAlpha = 0.16;
// The corner tag.
constexpr double kTagText = 9.5, kTagRadius = 12, kTagPadX = 10, kTagHeight = 20;
// The ribbon.
constexpr QRgb kRibbonInk = 0xFF3B2C05, kRibbonTop = 0xFFF6E4A5, kRibbonMid = 0xFFDDB44A, kRibbonBottom = 0xFFB8860B;
constexpr double kRibbonRadius = 6, kRibbonText = 10, kRibbonTextCompact = 9;
// The velvet card: the text column, the jewel's square, the pulses.
constexpr double kVelvetRadius = 21, kVStart = 18, kVTop = 14, kVJewelRoom = 108;
// Gaps add up down the column in the order label, title, line, bar; column() and both paint passes
// use them, so a change here moves the text and the bar together.
constexpr double kVLabel = 10.5, kVLabelGap = 4, kVTitle = 21, kVTitleGap = 5, kVLine = 11, kVLineGap = 9;
constexpr double kVSquare = 112, kVSquareTop = 23, kVSquareEnd = 12, kVSocket = 72, kVSocketAlpha = 0.55, kVJewel = 110;
constexpr double kPulseWide = 132, kPulseWideH = 11, kPulseGap = 9, kPulseBar = 190, kPulseBarH = 4, kPulseSecondPhase = 0.3;
constexpr double kSheenPeak = 0.22;
// The gem card.
constexpr double kGemRadius = 21, kGStart = 14, kGTop = 12, kGJewelRoom = 94;
constexpr double kGLabel = 9.5, kGLabelGap = 2, kGTitle = 17, kGTitleGap = 3, kGLine = 10, kGBarGap = 7;
// The silver jewel is drawn at 0.96 of the others' size: 92 × 0.96 = 88.32.
constexpr double kGSquare = 94, kGSquareTop = 17, kGSquareEnd = 10, kGJewel = 92, kGJewelSilver = 88.32;
// The plain member card.
constexpr double kPlainRadius = 20, kPlainInset = 12, kPlainStart = 14, kPlainLineGap = 5, kPlainSocketGap = 10, kPlainSocket = 54;
constexpr double kPlainBorderAlpha = 0.18, kPlainLineAlpha = 0.75, kPlainSocketAlpha = 0.40;
constexpr QRgb kPlainLight = 0xFFF3F5F7, kPlainInkLight = 0xFF46525D, kPlainDark = 0xFF262E36, kPlainInkDark = 0xFFD5DDE3;
// Title rows take their height from this factor rather than from font metrics, so a title that
// drawFitted shrinks does not move the rows below: 21 × 1.2 = 25.2.
constexpr double kLineHeight = 1.2;


// Gives the stem of the level's picture file. The member level has no picture and yields an empty
// string; paintJewel returns before asking for it.
QString levelFile(MembershipLevel level) {
    switch (level) {
        case MembershipLevel::silver: return QStringLiteral("silver");
        case MembershipLevel::gold: return QStringLiteral("gold");
        case MembershipLevel::diamond: return QStringLiteral("diamond");
        case MembershipLevel::ambassador: return QStringLiteral("ambassador");
        case MembershipLevel::member: break;
    }
    return {};
}

// Evens out pictures that fill their frames differently. The factor applies about the jewel's
// centre, so one above 1 spills past the nominal square into the padding paintJewel leaves around
// it.
double pictureScale(MembershipLevel level) {
    switch (level) {
        case MembershipLevel::silver: return kSilverScale;
        case MembershipLevel::gold: return kGoldScale;
        case MembershipLevel::diamond: return kDiamondScale;
        case MembershipLevel::ambassador: return kAmbassadorScale;
        case MembershipLevel::member: break;
    }
    return 1;
}

}  // namespace

// Returns a reference to a palette built once, so callers may hold it for as long as they like.
// The two points are alignments from the centre, -1 to 1 on each axis, and the flag after them
// says whether x is mirrored in a right-to-left layout.
const TierPalette& TierPalette::of(MembershipLevel level) {
    // Member, silver and gold run from the top, 0.3 toward the end, to the bottom, 0.3 toward the start.
    static const TierPalette member{0xFFF6F4F0, 0xFFDBD6CD, {-0.3, -1}, {0.3, 1}, true, 0xFF3A3630, 0xFF6B655B, 0xFF9A8F7E};
    static const TierPalette silver{0xFFD6DBE1, 0xFFAEB6BF, {-0.3, -1}, {0.3, 1}, true, 0xFF29323C, 0xFF4A5663, 0xFF56728A};
    static const TierPalette gold{0xFFEBCB56, 0xFFC69B1E, {-0.3, -1}, {0.3, 1}, true, 0xFF3B2C05, 0xFF63500E, 0xFF8A6A16};
    // The flag is false for the last two levels, so their horizontal gradients keep the same
    // physical direction in either layout.
    static const TierPalette diamond{0xFF26282C, 0xFF0F1113, {-1, 0}, {1, 0}, false, 0xFFEAF4F9, 0xFF9EB4C0, 0xFF7FD4EF};
    static const TierPalette ambassador{0xFF041914, 0xFF15604A, {1, 0}, {-1, 0}, false, 0xFFF2DC9B, 0xFFCDBF85, 0xFFE8C25A};
    switch (level) {
        case MembershipLevel::silver: return silver;
        case MembershipLevel::gold: return gold;
        case MembershipLevel::diamond: return diamond;
        case MembershipLevel::ambassador: return ambassador;
        case MembershipLevel::member: break;
    }
    return member;
}

// Only the two dark levels have a glow; the empty result for the rest lets paintGradientBody skip
// that step.
std::optional<VelvetGlowPainter> TierPalette::glowOf(MembershipLevel level) {
    if (level == MembershipLevel::diamond) return VelvetGlowPainter(QColor::fromRgb(0xFF7FC6E0), QColor::fromRgb(0xFF14556F), 0.24);
    if (level == MembershipLevel::ambassador) return VelvetGlowPainter(QColor::fromRgb(0xFFF2C84B), QColor::fromRgb(0xFF1E6B47), 0.3);
    return std::nullopt;
}

// Measures progress within the current level, not from zero: if a level began at 10 stars and the
// next at 30, 15 stars would give 5 / 20 = 0.25. With no next level it becomes the share of all
// stars. The division relies on the next threshold being higher than this one.
double MembershipCardTexts::fraction(MembershipLevel level, int stars) {
    const std::optional<MembershipLevel> next = MembershipLevels::next(level);
    if (!next) return std::clamp(double(stars) / kTotalStars, 0.0, 1.0);
    const int from = MembershipLevels::minStars(level), to = MembershipLevels::minStars(*next);
    return std::clamp(double(stars - from) / double(to - from), 0.0, 1.0);
}

// The remainder is the next level's threshold minus the stars, not clamped, so the caller should
// pass a level that matches the star count. At the last level there is no remainder and the line
// says the badges are complete.
QString MembershipCardTexts::progressLine(MembershipLevel level, int stars) {
    const QString head = QStringLiteral("★ ") + QString::number(stars) + QStringLiteral(" من ") + QString::number(kTotalStars);
    const std::optional<MembershipLevel> next = MembershipLevels::next(level);
    if (!next) return head + QStringLiteral(" · اكتملت الأوسمة");
    return head + QStringLiteral(" · بقي ") + QString::number(MembershipLevels::minStars(*next) - stars) + " " +
           MembershipLevels::towardLabel(*next);
}

// The lock and its following space form a prefix that paintCornerTag looks for and replaces with
// an icon; change the two together.
QString MembershipCardTexts::cornerTag(CardStatus status, MembershipLevel level) {
    switch (status) {
        case CardStatus::current: return QStringLiteral("درجتك الحالية");
        case CardStatus::passed: return QStringLiteral("✓ تجاوزتها");
        // The count follows a preposition, so the noun must be in the genitive.
        case CardStatus::locked: return QStringLiteral("🔒 عند ") + arabicCount(MembershipLevels::minStars(level), nouns::star(), ArabicCase::genitive);
        case CardStatus::invitation: return QStringLiteral("✉️ بالدعوة");
    }
    return {};
}

// The top byte is alpha, so the value has to be read with QColor::fromRgba; fromRgb would make the
// tag opaque. 0xEB is about 92 percent and 0xB3 about 70 percent.
QRgb MembershipCardTexts::cornerTagColor(CardStatus status) {
    switch (status) {
        case CardStatus::current: return 0xEB2E9E3C;
        case CardStatus::passed: return 0xB32E9E3C;
        case CardStatus::locked:
        case CardStatus::invitation: break;
    }
    return 0xB30A1016;
}

// Measures the ribbon without painting, so a card can reserve its height while laying out the
// column. The added widths and heights are the padding of both sides together: 14 means 7 left and
// 7 right.
QSizeF DevRibbon::sizeOf(const QFont& base, bool compact) {
    QFont f = base;
    f.setPixelSize(int(compact ? kRibbonTextCompact : kRibbonText));
    f.setWeight(QFont::ExtraBold);
    if (compact) f.setLetterSpacing(QFont::PercentageSpacing, 96);
    const QFontMetricsF m(f);
    return {m.horizontalAdvance(QStringLiteral("قيد التطوير")) + (compact ? 10 : 14), m.height() + (compact ? 2 : 4)};
}

// Anchored at its top right corner and growing leftward, to line up with right-aligned text. The
// font steps repeat those in sizeOf and must stay the same, or the text would no longer fit the
// measured box.
void DevRibbon::paint(QPainter& p, const QFont& base, QPointF topRight, bool compact) {
    QFont f = base;
    f.setPixelSize(int(compact ? kRibbonTextCompact : kRibbonText));
    f.setWeight(QFont::ExtraBold);
    if (compact) f.setLetterSpacing(QFont::PercentageSpacing, 96);
    const QSizeF s = sizeOf(base, compact);
    const QRectF r(topRight.x() - s.width(), topRight.y(), s.width(), s.height());
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, QColor::fromRgb(kRibbonTop));
    g.setColorAt(0.5, QColor::fromRgb(kRibbonMid));
    g.setColorAt(1, QColor::fromRgb(kRibbonBottom));
    // The saved state gives the caller back its own pen, brush, font and hints.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, kRibbonRadius, kRibbonRadius);
    p.setFont(f);
    p.setPen(QColor::fromRgb(kRibbonInk));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("قيد التطوير"));
    p.restore();
}

MembershipCardBase::MembershipCardBase(MembershipLevel level, int stars, std::optional<QString> name, int height, QWidget* parent)
    : PaintedButton({}, parent), level_(level), stars_(stars), name_(std::move(name)) {
    setFixedHeight(height);
    // A tick carries no position; it only asks for a repaint, and the painting code reads
    // elapsed() to place the moving pieces.
    connect(&ticker_, &platform::Ticker::tick, this, [this] { update(); });
    // Motion switched on or off while shown: the pieces start or stand still.
    connect(&AppTheme::instance().reduceMotion, &platform::RxBase::changed, this, [this] {
        // Passing the stored wish back in makes setMoving weigh it against the new setting.
        setMoving(wantsMotion_);
        // When the ticker has just stopped, no further tick would repaint, and the jewel and sheen
        // would stay frozen in mid-motion.
        update();
    });
}

bool MembershipCardBase::still() const { return AppTheme::instance().reduceMotion.peek(); }

// Stores what the card wants apart from whether the ticker runs, so the wish outlasts hiding and
// reduced motion. A call from a constructor only records it, because the card is not visible yet;
// showEvent then starts the ticker.
void MembershipCardBase::setMoving(bool moving) {
    wantsMotion_ = moving;
    if (moving && !still() && isVisible()) {
        if (!ticker_.isActive()) ticker_.start();
    } else {
        ticker_.stop();
    }
}

void MembershipCardBase::showEvent(QShowEvent*) { setMoving(wantsMotion_); }
// Leaves wantsMotion_ alone, so that showEvent can resume the motion.
void MembershipCardBase::hideEvent(QHideEvent*) { ticker_.stop(); }

// Fills the bar from zero to the target. With reduced motion the target is set at once and no
// repaint is asked for; the constructors call this before the first paint.
void MembershipCardBase::animateBar(double target) {
    if (still()) {
        bar_ = target;
        return;
    }
    barRunner_.run(platform::Tween{0, target, kBarMs, platform::Curves::easeOutCubic}, [this](double v) {
        bar_ = v;
        update();
    });
}

// The one outline of the card: the still layer, the sheen's clip, the corner tag and the pressed
// veil all follow it, so radius_ has to be set before painting.
QPainterPath MembershipCardBase::bodyPath() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    return path;
}

// Called by CardShadowBox with its own painter, so the rectangle is in the box's coordinates, not
// the card's.
void MembershipCardBase::paintShadows(QPainter& p, const QRectF& at) const {
    // Both card classes can have the member level; the radius tells them apart. The velvet one, at
    // 21, keeps its shadows, while the plain one, at 20, gets none.
    if (level_ == MembershipLevel::member && radius_ == kPlainRadius) return;  // the plain card has none
    const QColor end = QColor::fromRgb(TierPalette::of(level_).gradientEnd);
    glass_paint::paintShadows(p, at, radius_, {{withAlpha(Qt::black, kNearShadowAlpha), QPointF(0, kNearShadowDy), kNearShadowBlur}});
    // Turns the negative spread into an inset of 8: a 300-wide card casts its far shadow from a
    // 284-wide shape, and a radius of 21 drops to 13 so the corners stay concentric.
    const double s = -kFarShadowSpread;
    glass_paint::paintShadows(p, at.adjusted(s, s, -s, -s), std::max(0.0, radius_ - s),
                              {{withAlpha(end, kFarShadowAlpha), QPointF(0, kFarShadowDy), kFarShadowBlur}});
}

// Fills the full rectangle, corners included; paintEvent cuts the layer to the rounded body
// afterwards.
void MembershipCardBase::paintGradientBody(QPainter& p) const {
    const TierPalette& pal = TierPalette::of(level_);
    const QRectF r(rect());
    // Maps an alignment to a point of the card. On a 300 by 150 card, (-0.3, -1) lands at x = 150
    // - 45 = 105, y = 0; in a right-to-left layout a directional palette mirrors it to x = 195.
    auto at = [&](QPointF a, bool directional) {
        const double x = directional && layoutDirection() == Qt::RightToLeft ? -a.x() : a.x();
        return QPointF(r.center().x() + x * r.width() / 2, r.center().y() + a.y() * r.height() / 2);
    };
    QLinearGradient g(at(pal.begin, pal.directional), at(pal.end, pal.directional));
    g.setColorAt(0, QColor::fromRgb(pal.gradientStart));
    g.setColorAt(1, QColor::fromRgb(pal.gradientEnd));
    p.fillRect(r, g);
    if (const auto glow = TierPalette::glowOf(level_)) glow->paint(p, r.size());
    // Moving the outline in by half a pixel puts the whole 1-pixel stroke inside the body;
    // otherwise its outer half would be cut off.
    p.setPen(QPen(withAlpha(Qt::white, kBodyBorderAlpha), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

// Shrinks the font to fit, but to no less than about 60 percent, and elides what still does not
// fit. At 21 px, text 125 wide in a width of 100 gets 0.8 and 16 px; text 200 wide stops at 0.6,
// becomes 12 px and is elided. The font must be set in pixels, since pixelSize() is -1 for one set
// in points.
void MembershipCardBase::drawFitted(QPainter& p, QFont font, const QRectF& r, const QString& text, QColor color) {
    const double full = QFontMetricsF(font).horizontalAdvance(text);
    if (full > r.width() && full > 0) {
        const double k = std::max(0.6, r.width() / full);
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * k))));
    }
    p.setFont(font);
    p.setPen(color);
    drawPageText(p, r, Qt::AlignRight | Qt::AlignVCenter, QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.width()), Qt::RightToLeft);
}

// The given right edge is where the bar starts, and its width is capped at kBarMaxWidth. A
// 200-wide bar at 0.25 fills the rightmost 50.
void MembershipCardBase::paintBar(QPainter& p, double right, double y, double width, double fraction, QColor track, QColor from,
                                  QColor to) const {
    const double w = std::min(kBarMaxWidth, width);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(right - w, y, w, kBarHeight), kBarHeight / 2, kBarHeight / 2);
    const double filled = w * std::clamp(fraction, 0.0, 1.0);
    if (filled <= 0) return;
    // The filled part grows from the start side, its gradient running left to right.
    const QRectF bar(right - filled, y, filled, kBarHeight);
    // The gradient spans the filled part rather than the track, so both end colours show even when
    // little is filled.
    QLinearGradient g(bar.left(), 0, bar.right(), 0);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.setBrush(g);
    p.drawRoundedRect(bar, kBarHeight / 2, kBarHeight / 2);
}

// Renders the picture and its blurred shadow once into a pixmap, then only moves that pixmap from
// frame to frame, which keeps the costly blur out of the animation.
void MembershipCardBase::paintJewel(QPainter& p, const QRectF& square, double size, bool floating) {
    if (level_ == MembershipLevel::member) return;
    const qreal dpr = devicePixelRatioF();
    // Holds what the pixmap depends on. The pixel ratio is included so that a card moved to a
    // screen of another density gets a sharp jewel again.
    const QString key = QStringLiteral("%1:%2@%3").arg(int(level_)).arg(size).arg(dpr);
    // Room on each side for an enlarged picture and its lowered, blurred shadow. A size of 110
    // gives ceil(27.5) = 28, so the image is 166 wide, or 332 pixels at ratio 2.
    const double pad = std::ceil(size * 0.25);
    if (key != jewelKey_) {
        jewelKey_ = key;
        const double side = size + 2 * pad;
        QImage image(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter jp(&image);
        jp.setRenderHint(QPainter::Antialiasing);
        jp.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage picture(assetPath(QStringLiteral("assets/images/membership/") + levelFile(level_) + QStringLiteral(".png")));
        crest_ = picture.isNull();
        if (crest_) {
            // A picture that does not load: the level's painted crest, same size, no message.
            CrestPainter(TierSkin::of(level_)).paint(jp, QRectF(pad, pad, size, size));
        } else {
            // Grows the picture about the jewel's centre: diamond at 110 becomes 129.8 wide and
            // starts at 28 - 9.9 = 18.1, still inside the padding.
            const double s = size * pictureScale(level_);
            const QRectF target(pad + (size - s) / 2, pad + (size - s) / 2, s, s);
            // Its shadow: a copy in the body's end colour mixed toward black, blurred and moved down.
            QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
            shadow.setDevicePixelRatio(dpr);
            shadow.fill(Qt::transparent);
            {
                // The inner scope ends this painter before the blur works on the image's pixels.
                QPainter sp(&shadow);
                sp.setRenderHint(QPainter::SmoothPixmapTransform);
                sp.drawImage(target, picture);
                // With SourceIn the fill replaces the picture's colours but keeps its alpha, which
                // leaves a tinted silhouette.
                sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
                const QColor tint = lerpColor(QColor::fromRgb(TierPalette::of(level_).gradientEnd), Qt::black, kJewelShadowMix);
                sp.fillRect(QRectF(0, 0, side, side), withAlpha(tint, kJewelShadowAlpha));
            }
            // The image is in device pixels, so the logical blur is multiplied by the ratio: 0.055
            // × 110 × 2 = 12.1.
            platform::blurImage(shadow, kJewelShadowBlur * size * dpr);
            // The shadow goes down before the picture so that it lies beneath. Its offset is
            // logical because this painter already scales by the pixel ratio.
            jp.drawImage(QPointF(0, kJewelShadowBlur * size), shadow);
            jp.drawImage(target, picture);
        }
        // The painter has to finish before the image is turned into a pixmap.
        jp.end();
        jewel_ = QPixmap::fromImage(image);
    }
    // Only the position changes with time, so a floating jewel never invalidates the cached
    // pixmap.
    const double dy = floating && !still() ? Float{kFloatAmplitude * size}.offsetAt(elapsed()) : 0;
    const QRectF at(square.center().x() - size / 2, square.center().y() - size / 2 + dy, size, size);
    jewelAt_ = at;
    // The pixmap includes the padding, so it is drawn that much up and to the left to put the
    // jewel itself on its square.
    p.drawPixmap(at.topLeft() - QPointF(pad, pad), jewel_);
}

void MembershipCardBase::paintCornerTag(QPainter& p, CardStatus status) const {
    QString text = MembershipCardTexts::cornerTag(status, level_);
    const QFont f = themeFont(this, kTagText, 800);
    // The bundled fonts have no lock emoji: the app's lock icon stands in for it.
    const QString lock = QStringLiteral("🔒 ");
    // Judged by the text rather than the status, so the icon appears exactly when the prefix has
    // been removed.
    const bool locked = text.startsWith(lock);
    if (locked) text = text.mid(lock.size());
    const double icon = locked ? kTagText + 2 : 0, gap = locked ? 3 : 0;
    // Text, optional icon and gap, and padding at both ends. A locked tag adds 9.5 + 2 for the
    // icon and 3 for the gap, 14.5 in all.
    const double w = QFontMetricsF(f).horizontalAdvance(text) + icon + gap + 2 * kTagPadX;
    // The top-start corner (right); only its bottom-end corner is curved.
    const QRectF r(width() - w, 0, w, kTagHeight);
    QPainterPath tag;
    tag.moveTo(r.topLeft());
    tag.lineTo(r.topRight());
    tag.lineTo(r.bottomRight());
    tag.lineTo(r.left() + kTagRadius, r.bottom());
    tag.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - kTagRadius));
    tag.closeSubpath();
    p.setPen(Qt::NoPen);
    // The moving pass is not cut to the body, so the tag is intersected with it; otherwise its
    // square top right corner would stick out past the card's rounded one.
    p.fillPath(tag.intersected(bodyPath()), QColor::fromRgba(MembershipCardTexts::cornerTagColor(status)));
    p.setFont(f);
    p.setPen(Qt::white);
    // Right to left: the lock leads at the right.
    const QRectF textBox = r.adjusted(kTagPadX, 0, -kTagPadX - icon - gap, 0);
    // The box already leaves out the icon and gap on the right, so the text is centred in what
    // remains and the lock fits beside it.
    drawPageText(p, textBox, Qt::AlignCenter, text, layoutDirection());
    if (locked)
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("lock")), Qt::white,
                                 QRectF(textBox.right() + gap, r.center().y() - icon / 2, icon, icon));
}

// Zero can never equal a key, since each key has its lowest bit set, so the next paint rebuilds
// the still layer.
void MembershipCardBase::resizeEvent(QResizeEvent*) { stillKey_ = 0; }

// Both the card and its parent need repainting, because CardShadowBox reads this opacity when it
// paints the shadows.
void MembershipCardBase::setOpacity(double opacity) {
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    update();
    if (parentWidget()) parentWidget()->update();  // its shadows fade with it
}

// Ticks repaint the card often, so gradients and text come from the cached layer and only the
// moving pieces are painted anew.
void MembershipCardBase::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const qreal dpr = devicePixelRatioF();
    // Packs width, height, pixel ratio in sixteenths and the dark flag into separate bit ranges; a
    // ratio of 1.5 is stored as 24. If paintStill comes to depend on something else that can
    // change while the card lives, that must enter the key or reset stillKey_.
    const quint64 key = quint64(width()) << 40 | quint64(height()) << 24 | quint64(dpr * 16) << 8 | quint64(t.isDark()) << 1 | 1;
    if (key != stillKey_) {
        // The still layer, clipped to the body with smooth corners.
        stillKey_ = key;
        QPixmap layer(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))));
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        QPainter sp(&layer);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setRenderHint(QPainter::TextAntialiasing);
        paintStill(sp, t);
        // The painter must end before the layer is used as a brush.
        sp.end();
        // Filled through the body's path: smooth corners, nothing outside.
        QPixmap shaped(layer.size());
        shaped.setDevicePixelRatio(dpr);
        shaped.fill(Qt::transparent);
        QPainter op(&shaped);
        op.setRenderHint(QPainter::Antialiasing);
        op.setPen(Qt::NoPen);
        QBrush texture(layer);
        // Brings the layer's device pixels back to logical units: at ratio 2, 600 pixels cover a
        // 300-wide card.
        texture.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        op.setBrush(texture);
        op.drawPath(bodyPath());
        op.end();
        still_ = shaped;
    }
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Set once here, so the still layer, moving pieces and pressed veil fade together.
    p.setOpacity(opacity_);
    p.drawPixmap(0, 0, still_);
    paintMoving(p, t);
    if (isDown()) p.fillPath(bodyPath(), withAlpha(Qt::white, 0.10));
}

// ---- the velvet card ------------------------------------------------------------------------

VelvetMembershipCard::VelvetMembershipCard(MembershipLevel level, int stars, std::optional<QString> name, bool pending, QWidget* parent)
    : MembershipCardBase(pending ? MembershipLevel::member : level, stars, std::move(name), kHeight, parent), pending_(pending) {
    // The base constructor takes no radius, so each card sets its own before anything is painted.
    radius_ = kVelvetRadius;
    // While loading, the base was given the member level whatever was passed in, so the card has
    // the neutral palette and no jewel, and claims no level or star count.
    if (pending_) {
        setAccessibleName(QStringLiteral("عضويتك، جارٍ التحميل"));
    } else {
        const QString title = MembershipLevels::title(level_);
        setAccessibleName(QStringLiteral("عضويتك: ") + MembershipLevels::label(level_) + (title.isEmpty() ? QString() : " " + title) +
                          QStringLiteral("، ") + arabicCount(stars_, nouns::star()) + QStringLiteral(" من ") + QString::number(kTotalStars));
        animateBar(fraction());
    }
    // The jewel floats and the sheen sweeps above the member level; the loading look pulses.
    setMoving(pending_ || level_ != MembershipLevel::member);
}

// The person's name wins, even while loading; the level's label is used only without one.
QString VelvetMembershipCard::title() const {
    if (name_) return *name_;
    if (pending_) return QStringLiteral("عضويتك");
    // The member level has no label of its own: its title stands in.
    const QString label = MembershipLevels::label(level_);
    return label.isEmpty() ? MembershipLevels::title(level_) : label;
}

// An empty result removes the row, and column() then drops its gap too. The ambassador has a
// fuller wording when a name is present, because the title row then shows the name instead of the
// level.
QString VelvetMembershipCard::smallLabel() const {
    if (level_ == MembershipLevel::member) return {};
    if (level_ == MembershipLevel::ambassador && name_) return QStringLiteral("سفير Tavrel");
    return MembershipLevels::word(level_);
}

// Measures the text column and centres it vertically for both paint passes. The loading look
// counts two pulses and their gap, 11 + 9 + 4 = 24, in place of the line and bar. Without a label
// that totals 25.2 + 5 + 24 = 54.2, so a card 150 high would start it at 14 + (122 - 54.2) / 2 =
// 47.9.
VelvetMembershipCard::Column VelvetMembershipCard::column() const {
    Column c{};
    c.labelH = smallLabel().isEmpty() ? 0 : QFontMetricsF(themeFont(this, kVLabel, 800)).height();
    c.titleH = kVTitle * kLineHeight;
    c.lineH = QFontMetricsF(themeFont(this, kVLine, 700)).height();
    const double below = pending_ ? kPulseWideH + kPulseGap + kPulseBarH : c.lineH + kVLineGap + kBarHeight;
    const double total = (c.labelH > 0 ? c.labelH + kVLabelGap : 0) + c.titleH + kVTitleGap + below;
    // Content too tall for the card starts at the top inset and runs on downward, never above it.
    c.top = kVTop + std::max(0.0, (height() - 2 * kVTop - total) / 2);
    return c;
}

void VelvetMembershipCard::paintStill(QPainter& p, const ThemeData&) {
    const TierPalette& pal = TierPalette::of(level_);
    paintGradientBody(p);
    // The jewel sits at the left, so text begins at 18 + 108 = 126. A 320-wide card leaves 302 -
    // 126 = 176 for it; a very narrow one gets zero, not a negative width.
    const double right = width() - kVStart, left = kVStart + kVJewelRoom, w = std::max(0.0, right - left);
    const Column c = column();
    double y = c.top;
    if (c.labelH > 0) {
        p.setFont(themeFont(this, kVLabel, 800));
        p.setPen(QColor::fromRgb(pal.accentColor));
        drawPageText(p, QRectF(left, y, w, c.labelH), Qt::AlignRight | Qt::AlignVCenter, smallLabel(), layoutDirection());
        y += c.labelH + kVLabelGap;
    }
    drawFitted(p, themeFont(this, kVTitle, 800), QRectF(left, y, w, c.titleH), title(), QColor::fromRgb(pal.titleColor));
    y += c.titleH + kVTitleGap;
    if (!pending_) {
        p.setFont(themeFont(this, kVLine, 700));
        p.setPen(QColor::fromRgb(pal.lineColor));
        drawPageText(p, QRectF(left, y, w, c.lineH), Qt::AlignRight | Qt::AlignVCenter,
                     QFontMetricsF(p.font()).elidedText(progressLine(), Qt::ElideRight, w), layoutDirection());
    }
    // Where other levels have a jewel, this one has an empty socket. It does not move, so it
    // belongs in the still layer.
    if (level_ == MembershipLevel::member) {
        const QRectF square(kVSquareEnd, kVSquareTop, kVSquare, kVSquare);
        const QRectF socket(square.center().x() - kVSocket / 2, square.center().y() - kVSocket / 2, kVSocket, kVSocket);
        EmptySocketPainter(withAlpha(QColor::fromRgb(pal.lineColor), kVSocketAlpha)).paint(p, socket);
    }
}

void VelvetMembershipCard::paintMoving(QPainter& p, const ThemeData&) {
    const TierPalette& pal = TierPalette::of(level_);
    const double right = width() - kVStart, left = kVStart + kVJewelRoom, w = std::max(0.0, right - left);
    const Column c = column();
    // Repeats the walk down the column that paintStill makes, to find where the title row ends; a
    // gap added there must be added here as well.
    const double below = c.top + (c.labelH > 0 ? c.labelH + kVLabelGap : 0) + c.titleH + kVTitleGap;
    const QColor title = QColor::fromRgb(pal.titleColor);
    if (pending_) {
        const QColor line = QColor::fromRgb(pal.lineColor);
        PendingPulse{kPulseWide, kPulseWideH, line, still(), 0}.paint(p, QPointF(right, below), elapsed());
        // The second pulse is cut to the text width on narrow cards, and its phase of 0.3 keeps it
        // out of step with the first.
        PendingPulse{std::min(kPulseBar, w), kPulseBarH, line, still(), kPulseSecondPhase}.paint(
            p, QPointF(right, below + kPulseWideH + kPulseGap), elapsed());
    } else {
        // Skips the height of the progress line, which paintStill has already drawn, and places
        // the bar under it.
        paintBar(p, right, below + c.lineH + kVLineGap, w, shownBar(), withAlpha(title, kMembershipCardsBarTrackAlpha), QColor::fromRgb(pal.accentColor), title);
    }
    if (level_ != MembershipLevel::member) {
        paintJewel(p, QRectF(kVSquareEnd, kVSquareTop, kVSquare, kVSquare), kVJewel, true);
        // With reduced motion the sheen is left out altogether, since a still one would look like
        // a fixed streak.
        if (!still()) {
            p.save();
            // Painted straight onto the widget, the sweep would otherwise reach into the corners
            // outside the rounded body.
            p.setClipPath(bodyPath());
            SheenSweep{kSheenPeak}.paint(p, QRectF(rect()), elapsed());
            p.restore();
        }
    }
    // Comes last so that neither the jewel nor the sheen covers it.
    if (!pending_) paintCornerTag(p, CardStatus::current);
}

// ---- the gem card ---------------------------------------------------------------------------

GemMembershipCard::GemMembershipCard(MembershipLevel level, CardStatus status, int stars, std::optional<QString> name, QWidget* parent)
    : MembershipCardBase(level, stars, std::move(name), kHeight, parent), status_(status) {
    radius_ = plain() ? kPlainRadius : kGemRadius;
    const QString label = MembershipLevels::label(level_), title = MembershipLevels::title(level_);
    // The corner tag is only painted, so a screen reader learns the card's status from this name.
    switch (status_) {
        case CardStatus::current:
            setAccessibleName(QStringLiteral("عضويتك: ") + label + " " + title + QStringLiteral("، ") + arabicCount(stars_, nouns::star()) +
                              QStringLiteral(" من ") + QString::number(kTotalStars));
            break;
        case CardStatus::passed: setAccessibleName(QStringLiteral("درجة ") + label + QStringLiteral("، تجاوزتها")); break;
        case CardStatus::locked:
            setAccessibleName(QStringLiteral("درجة ") + label + " " + title + QStringLiteral("، تُفتح عند ") +
                              arabicCount(MembershipLevels::minStars(level_), nouns::star(), ArabicCase::genitive));
            break;
        case CardStatus::invitation: setAccessibleName(QStringLiteral("درجة ") + label + QStringLiteral("، بالدعوة")); break;
    }
    // The other statuses draw no bar, so only the current gem card runs one.
    if (status_ == CardStatus::current && !plain()) animateBar(MembershipCardTexts::fraction(level_, stars_));
    setMoving(status_ == CardStatus::current && !plain());
}

// Only the current card can bear the person's name; the others stand for a level and show its
// label.
QString GemMembershipCard::title() const {
    if (plain()) return status_ == CardStatus::current && name_ ? *name_ : QStringLiteral("العضو");
    return status_ == CardStatus::current && name_ ? *name_ : MembershipLevels::label(level_);
}

QString GemMembershipCard::smallLabel() const {
    if (plain()) return {};
    if (status_ == CardStatus::current && level_ == MembershipLevel::ambassador && name_) return QStringLiteral("سفير Tavrel");
    return MembershipLevels::word(level_);
}

// On the plain card the current status counts down to silver from 5, so 2 stars leave 3. Gem cards
// in another status get an empty line, and paintStill puts the ribbon in its place.
QString GemMembershipCard::line() const {
    if (plain())
        return status_ == CardStatus::current ? QStringLiteral("★ ") + QString::number(stars_) + QStringLiteral(" من ") +
                                                    QString::number(kTotalStars) + QStringLiteral(" · بقي ") +
                                                    QString::number(5 - stars_) + " " + MembershipLevels::towardLabel(MembershipLevel::silver)
                                              : QStringLiteral("بداية الرحلة");
    return status_ == CardStatus::current ? MembershipCardTexts::progressLine(level_, stars_) : QString();
}

void GemMembershipCard::paintStill(QPainter& p, const ThemeData& t) {
    if (plain()) {
        const bool dark = t.isDark();
        const QColor ink = QColor::fromRgb(dark ? kPlainInkDark : kPlainInkLight);
        // This look depends on the theme, which is why the cache key carries the dark flag.
        p.fillRect(rect(), QColor::fromRgb(dark ? kPlainDark : kPlainLight));
        p.setPen(QPen(withAlpha(ink, kPlainBorderAlpha), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPlainRadius, kPlainRadius);
        const QRectF socket(kPlainInset, (height() - kPlainSocket) / 2, kPlainSocket, kPlainSocket);
        EmptySocketPainter(withAlpha(ink, kPlainSocketAlpha)).paint(p, socket);
        // Text starts to the right of the socket, at 12 + 54 + 10 = 76.
        const double right = width() - kPlainStart, left = socket.right() + kPlainSocketGap, w = std::max(0.0, right - left);
        const double th = kGTitle * kLineHeight, lh = QFontMetricsF(themeFont(this, kGLine, 700)).height();
        const double top = (height() - th - kPlainLineGap - lh) / 2;
        drawFitted(p, themeFont(this, kGTitle, 800), QRectF(left, top, w, th), title(), ink);
        p.setFont(themeFont(this, kGLine, 700));
        p.setPen(withAlpha(ink, kPlainLineAlpha));
        drawPageText(p, QRectF(left, top + th + kPlainLineGap, w, lh), Qt::AlignRight | Qt::AlignVCenter,
                     QFontMetricsF(p.font()).elidedText(line(), Qt::ElideRight, w), layoutDirection());
        // The plain card has no gradient, small label or ribbon, so the gem layout below does not
        // apply.
        return;
    }
    const TierPalette& pal = TierPalette::of(level_);
    paintGradientBody(p);
    const double right = width() - kGStart, left = kGStart + kGJewelRoom, w = std::max(0.0, right - left);
    const double labelH = QFontMetricsF(themeFont(this, kGLabel, 800)).height(), th = kGTitle * kLineHeight;
    const double lineH = QFontMetricsF(themeFont(this, kGLine, 700)).height();
    // What follows the title depends on the status: the line and bar for the current level, the
    // ribbon for the rest. The height feeds the vertical centring below.
    const double below = status_ == CardStatus::current ? lineH + kGBarGap + kBarHeight : DevRibbon::sizeOf(font(), true).height();
    const double total = labelH + kGLabelGap + th + kGTitleGap + below;
    double y = kGTop + std::max(0.0, (height() - 2 * kGTop - total) / 2);
    p.setFont(themeFont(this, kGLabel, 800));
    p.setPen(QColor::fromRgb(pal.accentColor));
    drawPageText(p, QRectF(left, y, w, labelH), Qt::AlignRight | Qt::AlignVCenter, smallLabel(), layoutDirection());
    y += labelH + kGLabelGap;
    drawFitted(p, themeFont(this, kGTitle, 800), QRectF(left, y, w, th), title(), QColor::fromRgb(pal.titleColor));
    y += th + kGTitleGap;
    if (status_ == CardStatus::current) {
        p.setFont(themeFont(this, kGLine, 700));
        p.setPen(QColor::fromRgb(pal.lineColor));
        drawPageText(p, QRectF(left, y, w, lineH), Qt::AlignRight | Qt::AlignVCenter, QFontMetricsF(p.font()).elidedText(line(), Qt::ElideRight, w), layoutDirection());
    } else {
        DevRibbon::paint(p, AppTheme::of(this).font(), QPointF(right, y), true);
    }
}

void GemMembershipCard::paintMoving(QPainter& p, const ThemeData&) {
    if (!plain()) {
        const TierPalette& pal = TierPalette::of(level_);
        if (status_ == CardStatus::current) {
            const double right = width() - kGStart, left = kGStart + kGJewelRoom, w = std::max(0.0, right - left);
            const double labelH = QFontMetricsF(themeFont(this, kGLabel, 800)).height(), th = kGTitle * kLineHeight;
            const double lineH = QFontMetricsF(themeFont(this, kGLine, 700)).height();
            // Must add up to the same total as paintStill does for the current status, or the bar
            // would drift away from the line above it.
            const double total = labelH + kGLabelGap + th + kGTitleGap + lineH + kGBarGap + kBarHeight;
            const double y = kGTop + std::max(0.0, (height() - 2 * kGTop - total) / 2) + labelH + kGLabelGap + th + kGTitleGap + lineH + kGBarGap;
            const QColor title = QColor::fromRgb(pal.titleColor);
            paintBar(p, right, y, w, shownBar(), withAlpha(title, kMembershipCardsBarTrackAlpha), QColor::fromRgb(pal.accentColor), title);
        }
        const double size = level_ == MembershipLevel::silver ? kGJewelSilver : kGJewel;
        // The jewel shows at every status of a gem card but floats only on the current one; the
        // ticker does not run for the others.
        paintJewel(p, QRectF(kGSquareEnd, kGSquareTop, kGSquare, kGSquare), size, status_ == CardStatus::current);
        if (status_ == CardStatus::current && !still()) {
            p.save();
            p.setClipPath(bodyPath());
            SheenSweep{kSheenPeak}.paint(p, QRectF(rect()), elapsed());
            p.restore();
        }
    }
    // Outside the check above, so the plain card carries its tag too.
    paintCornerTag(p, status_);
}

// ---- the shadow box -------------------------------------------------------------------------

CardShadowBox::CardShadowBox(QWidget* card, QMargins margins, QWidget* parent) : QWidget(parent), card_(card) {
    // The box becomes the card's parent and so deletes it along with itself.
    card->setParent(this);
    auto* box = cardRow(this, margins, 0);
    // The margins given to the layout are the room the shadows fall in; if they are too small, the
    // box's edge cuts the shadows off.
    box->addWidget(card, 1, Qt::AlignTop);
}

void CardShadowBox::paintEvent(QPaintEvent*) {
    // Any widget can be boxed, but only membership cards know how to paint shadows; for others the
    // box just provides the margins.
    auto* card = qobject_cast<MembershipCardBase*>(card_);
    if (!card) return;
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(card->opacity());
    // Qt paints a parent before its children, so the shadows end up under the card. geometry() is
    // relative to the box, which suits this painter.
    card->paintShadows(p, QRectF(card->geometry()));
}

// A missing star count means the membership is still loading: the card takes its pending look, and
// the 0 that stands in is not displayed.
QWidget* makeHomeMembershipCard(MembershipLevel level, std::optional<int> stars, std::optional<QString> name, std::optional<qint64> fadeInMs,
                                QMargins margins) {
    auto* velvet = new VelvetMembershipCard(level, stars.value_or(0), std::move(name), !stars.has_value());
    QObject::connect(velvet, &QAbstractButton::clicked, velvet, [] { openMembershipScreen(); });
    if (fadeInMs && !AppTheme::instance().reduceMotion.peek()) {
        // Hidden before it can be painted, so the card does not flash at full strength ahead of
        // the fade. Without a duration, or with reduced motion, this step is skipped and the
        // opacity is left as it was.
        velvet->setOpacity(0);
        auto* runner = new platform::TweenRunner(velvet);
        runner->run(platform::Tween{0, 1, *fadeInMs, platform::Curves::easeOut}, [velvet](double v) { velvet->setOpacity(v); });
    }
    // The box is returned without a parent, so the caller has to place it in a layout or otherwise
    // own it.
    return new CardShadowBox(velvet, margins);
}

}  // namespace app
