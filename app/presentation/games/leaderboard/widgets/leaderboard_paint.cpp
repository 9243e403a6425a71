/*
 * Draws the shared parts of a leaderboard row with a painter the caller has already set up. Each
 * function sets the pen, brush or font it needs and doesn't restore them, so callers set their own
 * again afterwards. Only the points column reports a size back, for the caller to subtract from
 * its text room.
 */
#include "app/presentation/games/leaderboard/widgets/leaderboard_paint.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/shared/games/leaderboard.style.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

#include <algorithm>

namespace app {

// In right-to-left a rect from 14 to 38 in a 360 px widget moves to 360 - 38 = 322; its width and
// vertical place stay.
QRectF leaderboardFromStart(const QWidget* w, QRectF r) {
    if (!w->isRightToLeft()) return r;
    return QRectF(w->width() - r.right(), r.top(), r.width(), r.height());
}

void drawLeaderboardGlow(QPainter& p, const QRectF& r, double radius, QColor color, int spread, double alpha) {
    for (int i = spread; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, alpha));
        p.drawRoundedRect(r.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
    }
}

void drawLeaderboardDiscGlow(QPainter& p, const QRectF& circle, QColor color, int spread, double alpha) {
    for (int i = spread; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, alpha));
        p.drawEllipse(circle.adjusted(-i, -i, i, i));
    }
}

void drawLeaderboardIcon(QPainter& p, const QString& name, const QRectF& r, QColor color) {
    QSvgRenderer svg(appIconPath(name));
    QImage img(QSize(int(r.width() * 2), int(r.height() * 2)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        svg.render(&ip);
        // SourceIn keeps the icon's transparency and replaces its colours. The inner painter must
        // end before the image is drawn, hence the block.
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(img.rect(), color);
    }
    p.drawImage(r, img);
}

void drawLeaderboardCard(QPainter& p, const QRectF& r, double radius, const QPen& border, std::optional<QColor> base,
                         const QColor& fill) {
    p.setPen(border);
    if (base) {
        p.setBrush(*base);
        p.drawRoundedRect(r, radius, radius);
    }
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

double drawLeaderboardPoints(QPainter& p, const QWidget* row, const LeaderboardPoints& points, double padding, double inset) {
    const QFont pointsFont = leaderboardFont(points.size, QFont::Black);
    const QFont unitFont = leaderboardFont(points.unitSize);
    const double width = std::max(QFontMetricsF(pointsFont).horizontalAdvance(points.points),
                                  QFontMetricsF(unitFont).horizontalAdvance(points.unit)) + 4;
    // In a 56 px box the points end at 40 and the unit starts at 38, so the two lines sit close
    // together.
    const QRectF box = leaderboardFromStart(row, QRectF(row->width() - padding - width, inset, width, row->height() - 2 * inset));
    p.setFont(pointsFont);
    p.setPen(points.color);
    p.drawText(box.adjusted(0, 0, 0, -16), Qt::AlignHCenter | Qt::AlignBottom, points.points);
    p.setFont(unitFont);
    p.setPen(QColor(255, 255, 255, 120));
    p.drawText(box.adjusted(0, box.height() - 18, 0, 0), Qt::AlignHCenter | Qt::AlignTop, points.unit);
    return width;
}

}  // namespace app
