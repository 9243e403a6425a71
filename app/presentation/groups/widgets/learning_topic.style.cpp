/*
 * Paints the shared look of learning topics: a repeating row colour, a line of right-to-left text
 * and a small progress ring. Callers turn a row position into a colour and pass it to
 * paintMiniRing, which draws a faint track, the arc over it, and then a check mark or a
 * percentage. The palette is the one piece of shared state; it is built on the first call and
 * constant after that.
 */
#include "app/presentation/groups/widgets/learning_topic.style.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cmath>

namespace app {

const QList<QColor>& learningTopicPalette() {
    static const QList<QColor> palette{QColor(0x0E, 0x9A, 0x8F), QColor(0x8B, 0x54, 0xD6), QColor(0xF2, 0x5D, 0x5A),
                                       QColor(0x43, 0x63, 0xD8), QColor(0x3C, 0xB4, 0x4B), QColor(0xB9, 0x86, 0x2E)};
    return palette;
}

void drawRtlText(QPainter& p, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    // Absolute: the caller already chose the side for the layout direction.
    QTextOption option(alignment | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(box, text, option);
}

QColor learningTopicColor(int position) {
    const int n = int(learningTopicPalette().size());
    // The remainder keeps the sign of position, so n is added and the remainder taken again: -1
    // stays -1, becomes 5, and gives the last colour.
    return learningTopicPalette().at(((position % n) + n) % n);
}

void paintMiniRing(QPainter& p, const QRectF& box, double fraction, const QColor& color, const MiniRingLook& look,
                   bool complete) {
    const double f = std::clamp(fraction, 0.0, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half the stroke is taken off to keep the ring inside box.
    const double inset = look.stroke / 2;
    const QRectF ring = box.adjusted(inset, inset, -inset, -inset);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(color, look.trackOpacity), look.stroke));
    p.drawEllipse(ring);
    if (f > 0) {
        // Qt counts arc angles in sixteenths of a degree, positive counter-clockwise, so a
        // fraction of 0.25 becomes a span of -1440.
        QPen arc(color, look.stroke);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // From twelve o'clock, clockwise.
        p.drawArc(ring, 90 * 16, -int(std::lround(f * 360 * 16)));
    }
    if (complete && look.checkSize > 0) {
        const double s = look.checkSize;
        const QPointF c = box.center();
        QPainterPath check;
        check.moveTo(c.x() - s * 0.42, c.y() + s * 0.02);
        check.lineTo(c.x() - s * 0.12, c.y() + s * 0.32);
        check.lineTo(c.x() + s * 0.45, c.y() - s * 0.30);
        QPen pen(color, std::max(1.5, s * 0.16));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPath(check);
    } else {
        QFont font = AppTheme::instance().current().textTheme.labelSmall.withWeight(800).font();
        font.setPixelSize(std::max(1, int(std::lround(look.textSize))));
        p.setFont(font);
        p.setPen(color);
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(box, Qt::AlignCenter, QString::number(std::lround(f * 100)) + QLatin1Char('%'));
    }
    p.restore();
}

}  // namespace app
