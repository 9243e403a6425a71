/*
 * Paints a tappable card with a dashed outline, a plus in a tinted circle, a title and an optional
 * subtitle. DashedRRectPainter does the outline: dashes() splits the length of the contour into
 * intervals, and paint() traces each interval along the path as a short polyline. It draws from
 * the origin, so a caller moves the QPainter to the box's corner first, as
 * DashedAddCard::paintEvent does. DashedAddCard keeps only its texts and height, and works out the
 * rest of its layout at paint time.
 */
#include "app/presentation/learning_path/widgets/dashed_add_card.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

namespace {

// The card.
constexpr double kOutlineAlpha = 0.55;
constexpr double kRadius = 18;
constexpr double kHoverFillAlpha = 0.05;
// The add mark.
constexpr double kCircle = 34;
constexpr double kCircleFillAlpha = 0.12;
constexpr double kIconSize = 22;
constexpr double kIconStroke = 2.2;
// The texts.
constexpr int kDashedAddCardTitleSize = 15;
constexpr int kSubtitleSize = 12;
constexpr double kSubtitleAlpha = 0.55;
constexpr int kColumnGap = 6;

}  // namespace

QList<std::pair<double, double>> DashedRRectPainter::dashes(double length) {
    QList<std::pair<double, double>> out;
    // A new dash starts every 13, and the last one is cut at the end of the contour. A length of
    // 30 gives 0 to 7, 13 to 20 and 26 to 30; a length of 0 gives no dashes.
    for (double d = 0; d < length; d += kDash + kGap) out.append({d, std::min(d + kDash, length)});
    return out;
}

void DashedRRectPainter::paint(QPainter& p, const QSizeF& size) const {
    QPen pen(color_, kStroke);
    // Round caps add half the stroke, 0.8, to both ends of a dash, so a full dash looks 8.6 long
    // and the gap after it 4.4.
    pen.setCapStyle(Qt::RoundCap);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), radius_, radius_);
    // One contour here; each piece is cut from the path by its length fractions.
    const double length = path.length();
    if (length > 0) {
        for (const auto& [from, to] : dashes(length)) {
            QPainterPath dash;
            // Pieces of roughly 1.5 or a little more, so that dashes follow the corners. A full
            // dash of 7 gets 4 pieces, and a short last one still gets 2.
            const int steps = std::max(2, int((to - from) / 1.5));
            for (int i = 0; i <= steps; ++i) {
                const double at = from + (to - from) * i / steps;
                const QPointF pt = path.pointAtPercent(path.percentAtLength(at));
                if (i == 0) dash.moveTo(pt);
                else dash.lineTo(pt);
            }
            p.drawPath(dash);
        }
    }
    p.restore();
}

DashedAddCard::DashedAddCard(QString title, QString subtitle, std::function<void()> onTap, int height, QWidget* parent)
    : ActionTapWidget(std::move(onTap), parent), title_(std::move(title)), subtitle_(std::move(subtitle)), height_(height) {
    setFixedHeight(height_);
    // Makes Qt repaint when the pointer enters or leaves; paintEvent reads underMouse() and would
    // otherwise show a stale fill.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(title_);
    onThemeChanged(this);
}

QSize DashedAddCard::sizeHint() const { return {320, height_}; }

void DashedAddCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor primary = t.colorScheme.primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline's stroke reaches 0.8 outside its path, so an inset of 1 keeps it within the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (underMouse() || hasFocus()) {
        QPainterPath shape;
        shape.addRoundedRect(box, kRadius, kRadius);
        p.fillPath(shape, withAlpha(primary, kHoverFillAlpha));
    }
    p.save();
    p.translate(box.topLeft());
    DashedRRectPainter(withAlpha(primary, kOutlineAlpha), kRadius).paint(p, box.size());
    p.restore();

    const QFont title = bodyFont(t, kDashedAddCardTitleSize, 700);
    const QFont subtitle = bodyFont(t, kSubtitleSize, 400);
    const double th = QFontMetricsF(title).height(), sh = QFontMetricsF(subtitle).height();
    // An empty subtitle takes no room, so the rest stays centred. With a title 20 high and no
    // subtitle the column is 34 + 6 + 20 = 60, and in a card 100 high it starts at 20.
    const double column = kCircle + kColumnGap + th + (subtitle_.isEmpty() ? 0 : sh);
    double y = (height() - column) / 2;
    const QRectF circle((width() - kCircle) / 2, y, kCircle, kCircle);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(primary, kCircleFillAlpha));
    p.drawEllipse(circle);
    QPen plus(primary, kIconStroke);
    plus.setCapStyle(Qt::RoundCap);
    p.setPen(plus);
    const QPointF c = circle.center();
    // Each arm is 22 * 0.32 = 7.04 long, so the plus spans about 14 before its round caps.
    const double arm = kIconSize * 0.32;
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    y += kCircle + kColumnGap;
    p.setPen(primary);
    p.setFont(title);
    drawPageText(p, QRectF(8, y, width() - 16, th), Qt::TextDontClip | Qt::AlignCenter, title_, layoutDirection());
    y += th;
    if (!subtitle_.isEmpty()) {
        p.setPen(withAlpha(t.colorScheme.onSurface, kSubtitleAlpha));
        p.setFont(subtitle);
        drawPageText(p, QRectF(8, y, width() - 16, sh), Qt::TextDontClip | Qt::AlignCenter, subtitle_, layoutDirection());
    }
}

}  // namespace app
