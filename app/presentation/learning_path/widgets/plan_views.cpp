/*
 * Paints four small views by hand, each from values its constructor stores: a progress bar, a pill
 * with text, a gem turned on its corner and a line with tabular figures. Theme colours and fonts
 * are looked up where they are used and not kept. A size hint that measures text has to use the
 * same font as the paint method, or the text no longer fits the size the layout gives it.
 */
#include "app/presentation/learning_path/widgets/plan_views.h"

#include "app/infrastructure/theme/tabular_figures.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The thin bar.
constexpr double kTrackAlpha = 0.10;
// The state chip.
constexpr int kChipHeight = 22;
constexpr int kChipPadH = 9;
constexpr int kChipTextSize = 11;
// The turned gem.
constexpr double kPlanViewsGemCornerFactor = 0.28;
constexpr double kGemShadowAlpha = 0.35;
constexpr double kPlanViewsGemMargin = 6;

}  // namespace

ThinBar::ThinBar(double fraction, QList<QColor> colors, QWidget* parent)
    : QWidget(parent), fraction_(fraction), colors_(std::move(colors)) {
    setFixedHeight(kHeight);
    onThemeChanged(this);
}

// The value is kept as given and limited only while painting, so fraction() can return a number
// outside 0 to 1.
void ThinBar::setFraction(double fraction) {
    fraction_ = fraction;
    update();
}

void ThinBar::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const double radius = r.height() / 2;
    QPainterPath track;
    track.addRoundedRect(r, radius, radius);
    p.fillPath(track, withAlpha(t.colorScheme.onSurface, kTrackAlpha));
    // At a width of 120, a fraction of 0.25 gives 30 and a fraction of 1.4 gives the full 120.
    const double w = r.width() * std::clamp(fraction_, 0.0, 1.0);
    if (w <= 0 || colors_.isEmpty()) return;
    // A bar narrower than its height is a thin upright oval that would stick out past the track's
    // round end; the clip trims it.
    p.setClipPath(track);
    const bool rtl = isRightToLeft();
    const QRectF bar = rtl ? QRectF(r.right() - w, r.top(), w, r.height()) : QRectF(r.left(), r.top(), w, r.height());
    QLinearGradient g(rtl ? bar.topRight() : bar.topLeft(), rtl ? bar.topLeft() : bar.topRight());
    // Stops are spread evenly: three colours land at 0, 0.5 and 1. A single colour is set at 0,
    // which avoids dividing by zero.
    for (int i = 0; i < colors_.size(); ++i) g.setColorAt(colors_.size() == 1 ? 0 : double(i) / (colors_.size() - 1), colors_[i]);
    QPainterPath shape;
    shape.addRoundedRect(bar, radius, radius);
    p.fillPath(shape, g);
}

StateChip::StateChip(QString text, QColor textColor, QColor fillColor, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), textColor_(std::move(textColor)), fillColor_(std::move(fillColor)) {
    setFixedHeight(kChipHeight);
    onThemeChanged(this);
}

QSize StateChip::sizeHint() const {
    // Same size and weight as in paintEvent. The width is rounded up, so 40.2 becomes 41, plus 18
    // of padding gives 59.
    const double w = QFontMetricsF(bodyFont(AppTheme::of(this), kChipTextSize, 700)).horizontalAdvance(text_);
    return {int(std::ceil(w)) + 2 * kChipPadH, kChipHeight};
}

// The fill may be translucent, so it is first laid over the surface colour; the ink is then judged
// against the colour the eye really sees.
QColor StateChip::shownInk() const {
    return readableInk(textColor_, composite(fillColor_, AppTheme::of(this).colorScheme.surface));
}

void StateChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(shape, fillColor_);
    p.setPen(shownInk());
    p.setFont(bodyFont(AppTheme::of(this), kChipTextSize, 700));
    drawPageText(p, rect(), Qt::TextDontClip | Qt::AlignCenter, text_, layoutDirection());
}

RotatedGem::RotatedGem(double size, QColor from, QColor to, QString child, QWidget* parent)
    : QWidget(parent), size_(size), from_(std::move(from)), to_(std::move(to)), child_(std::move(child)) {
    setFixedSize(sizeHint());
    onThemeChanged(this);
}

QSize RotatedGem::sizeHint() const {
    // The diagonal plus a margin at both ends: a size of 20 gives 28.28 + 12, rounded up to 41.
    const int side = int(std::ceil(size_ * M_SQRT2 + 2 * kPlanViewsGemMargin));
    return {side, side};
}

void RotatedGem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    QPainterPath square;
    square.addRoundedRect(QRectF(-size_ / 2, -size_ / 2, size_, size_), size_ * kPlanViewsGemCornerFactor, size_ * kPlanViewsGemCornerFactor);
    QTransform turn;
    // QTransform applies the last call first: the square, built around the origin, is turned in
    // place and then moved to the centre. Swapping the two calls would swing it away.
    turn.translate(c.x(), c.y());
    turn.rotate(45);
    const QPainterPath shape = turn.map(square);
    // Painted before the gem, which covers all but the lower rim; the margin leaves room for the
    // offset.
    p.fillPath(shape.translated(0, 2), withAlpha(from_, kGemShadowAlpha));
    const QRectF box = shape.boundingRect();
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, from_);
    g.setColorAt(1, to_);
    p.fillPath(shape, g);
    if (child_.isEmpty()) return;
    p.setPen(Qt::white);
    // The turn was applied to the path and not to the painter, so the text stays upright. A size
    // of 30 gives 12.6, while 18 would give 7.56 and is raised to 9.
    p.setFont(bodyFont(AppTheme::of(this), std::max(9.0, size_ * 0.42), 800));
    drawPageText(p, QRectF(c.x() - size_ / 2, c.y() - size_ / 2, size_, size_), Qt::TextDontClip | Qt::AlignCenter, child_, layoutDirection());
}

PlanDueText::PlanDueText(QString text, double fontSize, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), size_(fontSize) {
    setAccessibleName(text_);
    onThemeChanged(this);
}

// Hides QWidget::font(), so that measuring and painting share one font.
QFont PlanDueText::font() const { return bodyFont(AppTheme::of(this), size_, 600); }

QSize PlanDueText::sizeHint() const {
    const QFontMetricsF m(font());
    return {int(std::ceil(tabularTextWidth(text_, font()))), int(std::ceil(m.height()))};
}

void PlanDueText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont f = font();
    p.setFont(f);
    p.setPen(AppTheme::of(this).colorScheme.primary);
    // The line often starts with its number: the widget's direction orders it, not the digit.
    QTextOption option((isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    drawTabularText(p, QRectF(rect()), text_, option);
}

}  // namespace app
