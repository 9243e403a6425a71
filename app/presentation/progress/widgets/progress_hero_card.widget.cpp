/*
 * Draws the user's level, learned count, weekly chart and level track on one panel that can be
 * tapped. The learning service feeds recount(), which sets count_, countUnknown_ and info_, and
 * the text methods build their wording from these when painting asks for it. History figures come
 * separately through setStats() and setHistoryFailed(), and decide the pills and what the chart
 * area shows. track_ and scale_ are the animated values: tweens write them and request a repaint,
 * and paintEvent() only reads them. The track waits at 0 until the card is first shown.
 */
#include "app/presentation/progress/widgets/progress_hero_card.widget.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/progress/statistics.screen.h"
#include "app/presentation/progress/widgets/jewel.widget.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The card.
constexpr double kProgressHeroCardRadius = 24;
constexpr int kProgressHeroCardPadding = 18;
const QColor kTop = QColor::fromRgba(0xFF3D5BD6);
const QColor kBottom = QColor::fromRgba(0xFF1F2F8A);
const QColor kCardBlue = QColor::fromRgba(0xFF2C43A8);
constexpr double kProgressHeroCardEmblemSize = 132;
constexpr double kProgressHeroCardEmblemOpacity = 0.08;
constexpr double kPressedScale = 0.98;
// The level row.
constexpr double kBadgeSize = 40;
const QColor kGold = QColor::fromRgba(0xFFF5C451);
constexpr int kLevelRowHeight = 44;
constexpr double kProgressHeroCardPillHeight = 26;
constexpr double kProgressHeroCardPillIcon = 14;
// The count row.
constexpr int kProgressHeroCardRowGap = 14;
constexpr int kCountRowHeight = 46;
constexpr double kCountSize = 36;
// The chart.
constexpr int kChartGap = 10;
constexpr double kLineWidth = 2.4;
constexpr double kFillOpacity = 0.30;
constexpr double kDotRadius = 3;
constexpr double kDotRing = 2;
// Share of the rise from first to last week that is left free above and below the line.
constexpr double kPadFactor = 0.15;
// The level track.
constexpr int kTrackGap = 14;
constexpr double kTrackHeight = 6;
constexpr platform::CubicBezier kTrackCurve = platform::Curves::easeOutQuart;
// The footer.
constexpr int kFooterGap = 10;
constexpr int kFooterHeight = 18;

// An invisible left-to-right mark. Put before a text that starts with a sign or number, it keeps
// "+5" from being shown as "5+" in a right-to-left line.
const QString kProgressHeroCardLrm = QStringLiteral("\u200E");

QColor white(double a) {
    QColor c(Qt::white);
    c.setAlphaF(float(a));
    return c;
}

QFont fontOf(const ThemeData& theme, double size, int weight) {
    return theme.textTheme.bodyMedium.withSize(size).withWeight(weight).font();
}

// Level 12 is the last with a name here, so level 11 gives the name of 12 and level 12 gives
// nothing. Callers supply their own wording for that case.
std::optional<QString> nextName(const LevelProgressInfo& info) {
    if (info.level >= 12) return std::nullopt;
    return LearningLevelProgression::levelName(info.level + 1);
}

}  // namespace

QString wordsCount(int n) {
    return arabicCount(n, nouns::word());
}

ProgressHeroCard::ProgressHeroCard(QWidget* parent) : TapWidget(parent) {
    // The height is fixed to sizeHint(), so a change that affects it has to call updateGeometry(),
    // as setChartHeight() does.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Progress and its failure are watched separately, since a failed fetch may change the second
    // without the first. Without the service the card stays at a count of 0.
    if (auto* learning = platform::Registry::instance().tryFind<LearningService>()) {
        platform::ever(learning->progress, this, [this] { recount(); });
        platform::ever(learning->progressFailure, this, [this] { recount(); });
    }
    recount();
    onThemeChanged(this);
}

// Recomputes everything that hangs on the learned count, then moves the track to the new fraction.
void ProgressHeroCard::recount() {
    auto* learning = platform::Registry::instance().tryFind<LearningService>();
    // No service and no progress value both count as 0. After a failure the number may mean
    // nothing, which is why the text methods test countUnknown_ before they use count_ or info_.
    count_ = learning && learning->progress.peek() ? int(learning->progress.peek()->size()) : 0;
    countUnknown_ = learning && learning->progressFailed();
    info_ = LearningLevelProgression::getProgressInfo(count_);
    const double target = countUnknown_ ? 0.0 : std::clamp(info_.fraction, 0.0, 1.0);
    // Not shown yet: the track is held at 0 and showEvent() starts the first fill, so the
    // animation is not spent while nobody can see it.
    if (!trackStarted_) {
        track_ = 0;
    } else if (AppTheme::instance().reduceMotion.peek()) {
        track_ = target;
    } else {
        // Starts from the value drawn now and not from 0, so the bar slides on from where it
        // stands when the count changes.
        trackRunner_.run(platform::Tween{track_, target, kTrackMs, kTrackCurve}, [this](double v) {
            track_ = v;
            update();
        });
    }
    // The panel's text is painted, so a screen reader gets the level and count from this name. It
    // is renewed here because both depend on the values set above.
    setAccessibleName(countUnknown_ ? progressLoadFailedText()
                                    : levelTitle() + QStringLiteral("، ") + arabicCount(count_, nouns::word()) + QStringLiteral(" تعلّمتها"));
    update();
}

// Runs the first fill once. Later shows keep the track as it is, and from here on recount() is the
// one to move it.
void ProgressHeroCard::showEvent(QShowEvent*) {
    if (trackStarted_) return;
    trackStarted_ = true;
    const double target = countUnknown_ ? 0.0 : std::clamp(info_.fraction, 0.0, 1.0);
    if (AppTheme::instance().reduceMotion.peek()) {
        track_ = target;
        update();
        return;
    }
    trackRunner_.run(platform::Tween{0, target, kTrackMs, kTrackCurve}, [this](double v) {
        track_ = v;
        update();
    });
}

// Equal figures are dropped, so pushing the same history again costs no repaint.
void ProgressHeroCard::setStats(const ProgressHistoryStats& stats) {
    if (stats == stats_) return;
    stats_ = stats;
    update();
}

void ProgressHeroCard::setHistoryFailed(bool failed) {
    if (failed == historyFailed_) return;
    historyFailed_ = failed;
    update();
}

// The chart height is part of sizeHint(), so the layout has to be told as well as the painting.
void ProgressHeroCard::setChartHeight(int height) {
    if (height == chartHeight_) return;
    chartHeight_ = height;
    updateGeometry();
    update();
}

QString ProgressHeroCard::levelTitle() const {
    return QStringLiteral("المستوى ") + (countUnknown_ ? unknownCountText() : info_.name);
}

QString ProgressHeroCard::countText() const {
    return countUnknown_ ? unknownCountText() : QString::number(count_);
}

// Empty when the count is unknown, so no distance is claimed. The top level is tested before the
// next name is used, as nothing remains to be reached there.
QString ProgressHeroCard::remainingText() const {
    if (countUnknown_) return {};
    if (info_.isTop) return QStringLiteral("أكملت المستوى الأخير");
    const std::optional<QString> next = nextName(info_);
    const QString target = next ? QStringLiteral("للمستوى ") + *next : QStringLiteral("للمستوى التالي");
    return QStringLiteral("تبقّى ") + wordsCount(info_.rootsNeeded) + QStringLiteral(" ") + target;
}

// An empty text means no pill: paintEvent() then leaves the whole row to the level text.
QString ProgressHeroCard::streakPillText() const {
    if (stats_.streakDays <= 0) return {};
    return kProgressHeroCardLrm + arabicCount(stats_.streakDays, nouns::day());
}

QString ProgressHeroCard::weekPillText() const {
    if (stats_.thisWeek <= 0) return {};
    return kProgressHeroCardLrm + QStringLiteral("+") + QString::number(stats_.thisWeek) + QStringLiteral(" هذا الأسبوع");
}

// The threshold is the present count plus what is still needed: with 40 learned and 10 needed it
// reads 50.
QString ProgressHeroCard::footerStartText() const {
    if (countUnknown_) return {};
    if (info_.isTop) return QStringLiteral("اكتملت رحلة المستويات");
    return QStringLiteral("المستوى ") + nextName(info_).value_or(QStringLiteral("التالي")) + QStringLiteral(" عند ") +
           QString::number(count_ + info_.rootsNeeded);
}

// Rounds to the nearest whole percent, so 0.456 reads 46% and 0.997 already reads 100%. The clamp
// matches the one used for the track's target.
QString ProgressHeroCard::footerEndText() const {
    if (countUnknown_) return {};
    return kProgressHeroCardLrm + QString::number(std::lround(std::clamp(info_.fraction, 0.0, 1.0) * 100)) + QStringLiteral("%");
}

// A last total of 0 means there is nothing to plot. The emptiness test has to come before last(),
// which needs a non-empty list.
bool ProgressHeroCard::showsChart() const {
    return stats_.loaded && !stats_.weeklyTotals.isEmpty() && stats_.weeklyTotals.last() != 0;
}

// The hint needs loaded figures, so it does not flash up while the history is still on its way.
bool ProgressHeroCard::showsChartHint() const {
    return stats_.loaded && !showsChart() && !showsHistoryFailure();
}

// The same parts, in the same order, as the steps of y in paintEvent(). Apart from the chart they
// add up to 198, so a chart height of 60 gives 258. A row added there must be added here.
QSize ProgressHeroCard::sizeHint() const {
    const int h = kProgressHeroCardPadding + kLevelRowHeight + kProgressHeroCardRowGap + kCountRowHeight + kChartGap + chartHeight_ + kTrackGap +
                  int(kTrackHeight) + kFooterGap + kFooterHeight + kProgressHeroCardPadding;
    return {420, h};
}

// Starts from the current scale, so a quick release turns the shrinking round without a jump.
void ProgressHeroCard::press(bool down) {
    pressed_ = down;
    const double target = down ? kPressedScale : 1.0;
    if (AppTheme::instance().reduceMotion.peek()) {
        scale_ = target;
        update();
        return;
    }
    pressRunner_.run(platform::Tween{scale_, target, kPressMs, platform::Curves::easeOut}, [this](double v) {
        scale_ = v;
        update();
    });
}

// A callback that has been set replaces the statistics screen; it does not run in addition to it.
void ProgressHeroCard::tapped() {
    if (onTap_) onTap_();
    else openStatisticsScreen();
}

void ProgressHeroCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    press(true);
}

// Releasing outside the card cancels the tap but still brings the scale back. The pressed state is
// cleared before tapped() runs, so whatever that opens finds the card at rest.
void ProgressHeroCard::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return QWidget::mouseReleaseEvent(e);
    press(false);
    if (rect().contains(e->position().toPoint())) tapped();
}

// Sets no font: the text is drawn in the one the caller has set and measured with. save() and
// restore() keep the pen and brush changes from reaching the caller.
void ProgressHeroCard::paintPill(QPainter& p, const QRectF& at, const QString& icon, const QString& text, bool) const {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.16));
    p.drawRoundedRect(at, at.height() / 2, at.height() / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF iconRect(rtl ? at.right() - 10 - kProgressHeroCardPillIcon : at.left() + 10, at.center().y() - kProgressHeroCardPillIcon / 2, kProgressHeroCardPillIcon,
                          kProgressHeroCardPillIcon);
    platform::SvgIcon::paint(p, appIconPath(icon), Qt::white, iconRect);
    p.setPen(Qt::white);
    // 38 px of the pill go to the icon and padding. The callers make it 42 px wider than the text,
    // which leaves the text 4 px to spare.
    const QRectF textRect = rtl ? QRectF(at.left() + 10, at.top(), at.width() - 24 - kProgressHeroCardPillIcon, at.height())
                                : QRectF(at.left() + 16 + kProgressHeroCardPillIcon, at.top(), at.width() - 24 - kProgressHeroCardPillIcon, at.height());
    drawCardText(p, textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text, layoutDirection());
    p.restore();
}

// Failure is tested first, then missing figures, then a history with nothing to plot; the line is
// drawn only when none of these holds.
void ProgressHeroCard::paintSparkline(QPainter& p, const QRectF& area) const {
    const ThemeData& theme = AppTheme::of(this);
    if (showsHistoryFailure()) {
        p.setPen(white(0.78));
        p.setFont(fontOf(theme, 12.5, 500));
        drawCardText(p, area, Qt::AlignCenter, progressLoadFailedText(), layoutDirection());
        return;
    }
    // Still loading: the area stays blank but keeps its height, so nothing below moves when the
    // figures arrive.
    if (!stats_.loaded) return;
    if (!showsChart()) {
        p.setPen(white(0.78));
        p.setFont(fontOf(theme, 12.5, 500));
        drawCardText(p, area, Qt::AlignCenter, QStringLiteral("كل أسبوع تتعلّم فيه يرتفع خطّك هنا"), layoutDirection());
        return;
    }
    const QList<int>& totals = stats_.weeklyTotals;
    const double first = totals.first(), last = totals.last();
    // From 100 to 140 the pad is 40 * 0.15 = 6, so the scale runs from 94 to 146. A flat history
    // of 50 gets the minimum of 1 and a scale from 49 to 51, which puts the line halfway up and
    // keeps hi - lo from being 0. This relies on totals that do not fall from week to week.
    const double pad = std::max(1.0, (last - first) * kPadFactor);
    const double lo = first - pad, hi = last + pad;
    const int n = int(totals.size());
    // Room at the sides and top for the end dot, which reaches 3 px plus half of its 2 px ring
    // beyond the last point.
    const QRectF plot = area.adjusted(kDotRadius + kDotRing, kDotRadius + kDotRing, -(kDotRadius + kDotRing), 0);
    // Oldest week on the left whatever the text direction.
    auto pointAt = [&](int i) {
        // Five weeks over 400 px stand 100 px apart. A single week would divide by zero, so it is
        // placed in the centre, where just the dot shows.
        const double x = n > 1 ? plot.left() + plot.width() * i / (n - 1) : plot.center().x();
        const double y = plot.bottom() - (totals[i] - lo) / (hi - lo) * plot.height();
        return QPointF(x, y);
    };
    QPainterPath line;
    line.moveTo(pointAt(0));
    for (int i = 1; i < n; ++i) line.lineTo(pointAt(i));
    QPainterPath fill = line;
    // Closes the shape along the bottom edge, under the last and then the first point, so the
    // gradient fills just what lies beneath the line.
    fill.lineTo(pointAt(n - 1).x(), area.bottom());
    fill.lineTo(pointAt(0).x(), area.bottom());
    fill.closeSubpath();
    QLinearGradient fade(0, area.top(), 0, area.bottom());
    fade.setColorAt(0, white(kFillOpacity));
    fade.setColorAt(1, white(0));
    p.fillPath(fill, fade);
    p.setPen(QPen(Qt::white, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    p.setPen(QPen(Qt::white, kDotRing));
    p.setBrush(kCardBlue);
    // Drawn after the line, so the blue centre covers the line's end and the dot reads as a ring.
    p.drawEllipse(pointAt(n - 1), kDotRadius, kDotRadius);
}

void ProgressHeroCard::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The margins give the shadow room, more of it below than at the sides.
    const QRectF whole = QRectF(rect()).adjusted(2, 2, -2, -6);
    // Moves the origin to the centre, scales and moves back, so a pressed card shrinks towards its
    // middle. All that follows is drawn under this transform, while the hit test on release uses
    // the unscaled rectangle.
    p.translate(whole.center());
    p.scale(scale_, scale_);
    p.translate(-whole.center());

    paintSoftShadow(p, whole, kProgressHeroCardRadius, QColor(0x1F, 0x2F, 0x8A, 0x40), 4, 14);
    QPainterPath clip;
    clip.addRoundedRect(whole, kProgressHeroCardRadius, kProgressHeroCardRadius);
    QLinearGradient bg(whole.topLeft(), whole.bottomRight());
    bg.setColorAt(0, kTop);
    bg.setColorAt(1, kBottom);
    p.fillPath(clip, bg);
    p.save();
    // The emblem hangs 20 px over the side and 24 px over the bottom, and the clip cuts it at the
    // rounded corners. The restore below lifts the clip again for the rest of the card.
    p.setClipPath(clip);
    const QRectF emblem(rtl ? whole.left() - 20 : whole.right() - kProgressHeroCardEmblemSize + 20, whole.bottom() - kProgressHeroCardEmblemSize + 24,
                        kProgressHeroCardEmblemSize, kProgressHeroCardEmblemSize);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("medal")), white(kProgressHeroCardEmblemOpacity), emblem);
    p.restore();

    const QRectF inner = whole.adjusted(kProgressHeroCardPadding, kProgressHeroCardPadding, -kProgressHeroCardPadding, -kProgressHeroCardPadding);
    const auto startAligned = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const auto endAligned = rtl ? Qt::AlignLeft : Qt::AlignRight;
    double y = inner.top();

    // The level row.
    const QRectF badge(rtl ? inner.right() - kBadgeSize : inner.left(), y + (kLevelRowHeight - kBadgeSize) / 2, kBadgeSize,
                       kBadgeSize);
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.16));
    p.drawEllipse(badge);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("medal")), kGold, badge.adjusted(10, 10, -10, -10));
    const double textStart = kBadgeSize + 12;
    QRectF levelText = rtl ? QRectF(inner.left(), y, inner.width() - textStart, kLevelRowHeight)
                           : QRectF(inner.left() + textStart, y, inner.width() - textStart, kLevelRowHeight);
    const QString streak = streakPillText();
    if (!streak.isEmpty()) {
        p.setFont(fontOf(theme, 12, 700));
        // The font has to be set before this, as the pill's width comes from the text's width.
        const double w = p.fontMetrics().horizontalAdvance(streak) + 28 + kProgressHeroCardPillIcon;
        const QRectF pill(rtl ? inner.left() : inner.right() - w, y + (kLevelRowHeight - kProgressHeroCardPillHeight) / 2, w, kProgressHeroCardPillHeight);
        paintPill(p, pill, QStringLiteral("flame"), streak, true);
        // Takes the pill and an 8 px gap out of the room for the level text, so a long title is
        // elided before it reaches the pill.
        levelText.setWidth(levelText.width() - w - 8);
        // Right to left the pill sits on the left. setWidth() has moved the right edge, so
        // shifting the rectangle brings it back beside the badge.
        if (rtl) levelText.moveLeft(inner.left() + w + 8);
    }
    p.setPen(Qt::white);
    p.setFont(fontOf(theme, 16, 800));
    // The title sits at the bottom of the row's upper half and the remaining text at the top of
    // the lower half, so they meet around the middle. Each is elided with its own font already
    // set.
    drawCardText(p, levelText.adjusted(0, 0, 0, -kLevelRowHeight / 2), Qt::AlignBottom | startAligned,
               p.fontMetrics().elidedText(levelTitle(), Qt::ElideRight, int(levelText.width())), layoutDirection());
    p.setPen(white(0.8));
    p.setFont(fontOf(theme, 12, 500));
    drawCardText(p, levelText.adjusted(0, kLevelRowHeight / 2 + 2, 0, 0), Qt::AlignTop | startAligned,
               p.fontMetrics().elidedText(remainingText(), Qt::ElideRight, int(levelText.width())), layoutDirection());
    y += kLevelRowHeight + kProgressHeroCardRowGap;

    // The count row, aligned at the bottom.
    const QRectF countRow(inner.left(), y, inner.width(), kCountRowHeight);
    p.setPen(Qt::white);
    p.setFont(fontOf(theme, kCountSize, 800));
    const QString number = countText();
    // Measured in the large font before the caption's is set, since the caption starts 8 px after
    // the number.
    const double numberW = p.fontMetrics().horizontalAdvance(number);
    const QRectF numberRect(rtl ? countRow.right() - numberW : countRow.left(), countRow.top(), numberW, countRow.height());
    drawCardText(p, numberRect, Qt::AlignBottom | Qt::AlignHCenter, number, layoutDirection());
    p.setPen(white(0.86));
    p.setFont(fontOf(theme, 14, 600));
    // The bottom is 6 px higher than the number's, because the larger font keeps more space under
    // its baseline and the caption would otherwise sit too low.
    const QRectF caption = rtl ? QRectF(countRow.left(), countRow.top(), countRow.width() - numberW - 8, countRow.height() - 6)
                               : QRectF(countRow.left() + numberW + 8, countRow.top(), countRow.width() - numberW - 8,
                                        countRow.height() - 6);
    drawCardText(p, caption, Qt::AlignBottom | startAligned, QStringLiteral("كلمة تعلّمتها"), layoutDirection());
    const QString week = weekPillText();
    if (!week.isEmpty()) {
        p.setFont(fontOf(theme, 12, 700));
        const double w = p.fontMetrics().horizontalAdvance(week) + 28 + kProgressHeroCardPillIcon;
        const QRectF pill(rtl ? countRow.left() : countRow.right() - w, countRow.bottom() - kProgressHeroCardPillHeight - 4, w, kProgressHeroCardPillHeight);
        paintPill(p, pill, QStringLiteral("chart-column"), week, true);
    }
    y += kCountRowHeight + kChartGap;

    // The weekly line.
    paintSparkline(p, QRectF(inner.left(), y, inner.width(), chartHeight_));
    y += chartHeight_ + kTrackGap;

    // The level track, filled from the start side.
    const QRectF track(inner.left(), y, inner.width(), kTrackHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.18));
    p.drawRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);
    // Clamped again here, so the fill cannot leave the track whatever value the animation passes
    // in.
    const double fillW = track.width() * std::clamp(track_, 0.0, 1.0);
    if (fillW > 0) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rtl ? track.right() - fillW : track.left(), track.top(), fillW, kTrackHeight), kTrackHeight / 2,
                          kTrackHeight / 2);
    }
    y += kTrackHeight + kFooterGap;

    // The footer.
    const QRectF footer(inner.left(), y, inner.width(), kFooterHeight);
    p.setPen(white(0.82));
    p.setFont(fontOf(theme, 12, 600));
    // Both footer texts share one rectangle and are aligned to opposite ends.
    drawCardText(p, footer, Qt::AlignVCenter | startAligned, footerStartText(), layoutDirection());
    p.setFont(fontOf(theme, 12, 800));
    p.setPen(Qt::white);
    drawCardText(p, footer, Qt::AlignVCenter | endAligned, footerEndText(), layoutDirection());

    // Drawn last so nothing covers it, and inset by 1 px so the 2 px line stays within the panel.
    // It shrinks with the card when pressed.
    if (hasFocus()) {
        p.setPen(QPen(white(0.7), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(whole.adjusted(1, 1, -1, -1), kProgressHeroCardRadius, kProgressHeroCardRadius);
    }
}

}  // namespace app
