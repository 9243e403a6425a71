/*
 * Paints in layers from back to front: the pale block, its page edges, the read part growing from
 * the right, and the ribbon on top. After the translate, all coordinates are relative to the box.
 */
#include "app/presentation/mushaf/widgets/mushaf_khatma.painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

double MushafJourneyPainter::ribbonX(double w) const {
    // Up to a width of 14 the clamp's bounds would meet or cross, so the ribbon is centred. At
    // width 300, a fraction of 0.25 gives 225 and a fraction of 0 gives 293 instead of 300.
    if (w <= 2 * kRibbonClamp) return w / 2;
    return std::clamp(w - w * fraction, kRibbonClamp, w - kRibbonClamp);
}

void MushafJourneyPainter::paint(QPainter& p, const QRectF& box) const {
    const double W = box.width(), H = box.height();
    p.save();
    p.translate(box.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF block(0, kTop, W, H - kTop - kBottom);
    QPainterPath blockPath;
    blockPath.addRoundedRect(block, kRadius, kRadius);
    p.fillPath(blockPath, base);
    // Page edges across the whole block.
    p.save();
    // Keeps the strokes inside the rounded corners.
    p.setClipPath(blockPath);
    p.setPen(QPen(edges, 1));
    for (double x = kEdgeFirst; x < W; x += kEdgeStep) p.drawLine(QPointF(x, kEdgeTop), QPointF(x, H - kEdgeBottom));
    p.restore();
    const double x0 = W - W * fraction;
    if (drawsRead(W)) {
        const QRectF read(x0, kTop, W - x0, H - kTop - kBottom);
        // The left side stays straight until the read part nearly fills the block, where square
        // corners would stick out of the rounded ones.
        const double left = roundsReadLeft() ? kRadius : 0;
        QPainterPath path;
        path.moveTo(read.left() + left, read.top());
        path.lineTo(read.right() - kRadius, read.top());
        path.quadTo(read.topRight(), QPointF(read.right(), read.top() + kRadius));
        path.lineTo(read.right(), read.bottom() - kRadius);
        path.quadTo(read.bottomRight(), QPointF(read.right() - kRadius, read.bottom()));
        path.lineTo(read.left() + left, read.bottom());
        if (left > 0) path.quadTo(read.bottomLeft(), QPointF(read.left(), read.bottom() - left));
        path.lineTo(read.left(), read.top() + left);
        if (left > 0) path.quadTo(read.topLeft(), QPointF(read.left() + left, read.top()));
        path.closeSubpath();
        QLinearGradient g(read.topLeft(), read.bottomLeft());
        g.setColorAt(0, readTop);
        g.setColorAt(1, readBottom);
        p.fillPath(path, g);
        p.save();
        p.setClipPath(path);
        QColor white(255, 255, 255);
        white.setAlphaF(kReadEdgeAlpha);
        p.setPen(QPen(white, 1));
        // Steps from the same first edge as the base strokes, not from x0, so the lines stay still
        // while the fraction is animated.
        for (double x = kEdgeFirst; x < W; x += kEdgeStep)
            if (x > x0) p.drawLine(QPointF(x, kEdgeTop), QPointF(x, H - kEdgeBottom));
        p.restore();
    }
    const double rx = ribbonX(W);
    QPainterPath ribbonPath;
    ribbonPath.moveTo(rx - kRibbonHalf, 0);
    ribbonPath.lineTo(rx + kRibbonHalf, 0);
    ribbonPath.lineTo(rx + kRibbonHalf, H);
    ribbonPath.lineTo(rx, H - kRibbonNotch);
    ribbonPath.lineTo(rx - kRibbonHalf, H);
    ribbonPath.closeSubpath();
    p.fillPath(ribbonPath, ribbon);
    p.restore();
}

}  // namespace app
