#include "app/presentation/heatmap/widgets/heatmap_painters.h"

#include "platform/views/blur.h"

#include <QCache>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app {

namespace {

// Dots
constexpr double kDotInset = 0.4;
constexpr double kGlowGrow = 1.2;
constexpr double kGlowOpacity = 0.65;
constexpr double kGlowSigma = 2.5;
// Hover and pin rings
constexpr double kPinStroke = 2.2;
constexpr double kHoverStroke = 1.4;
constexpr double kRingGrow = 2.4;
// Level rings
constexpr double kRingStrokeShare = 0.0865;
constexpr double kRingStepShare = 0.024;
constexpr double kRingGlowOpacity = 0.55;
constexpr double kRingGlowSigma = 4;
// Background
constexpr double kBlobSigma = 48;
constexpr double kBlobScale = 0.25;  // the blobs are drawn small and scaled up: the blur flattens them anyway
struct Blob {
    double x, y, r;
};
constexpr Blob kBlobs[4] = {{0.10, 0.06, 0.34}, {0.95, 0.30, 0.29}, {0.04, 0.60, 0.31}, {0.92, 0.94, 0.27}};

// One blurred glow sprite per colour and radius, drawn for every glowing dot.
const QImage& glowSprite(const QColor& color, double radius) {
    static QCache<QString, QImage> cache(32);
    const QString key = color.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(radius, 'f', 2);
    if (QImage* hit = cache.object(key)) return *hit;
    const int pad = int(std::ceil(kGlowSigma * 3));
    const double r = radius + kGlowGrow;
    const int side = int(std::ceil(2 * r)) + 2 * pad;
    auto* img = new QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    img->fill(Qt::transparent);
    {
        QPainter p(img);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = color;
        c.setAlphaF(c.alphaF() * kGlowOpacity);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(side / 2.0, side / 2.0), r, r);
    }
    platform::blurImage(*img, kGlowSigma);
    cache.insert(key, img);
    return *cache.object(key);
}

}  // namespace

// ---- dots

QColor MosaicPainter::colorOf(int level) const {
    const bool matches = !filter || level == *filter;
    return matches ? theme->levelColor(level) : theme->levelNew;
}

bool MosaicPainter::glows(int level) const { return theme->isDark && level > 0 && (!filter || level == *filter); }

void MosaicPainter::paint(QPainter& p) const {
    if (!theme || geometry.columns <= 0) return;
    p.setRenderHint(QPainter::Antialiasing);
    const double r = geometry.cell / 2 - kDotInset;
    if (r <= 0) return;
    p.setPen(Qt::NoPen);
    QBrush brush(Qt::SolidPattern);
    for (int i = 0; i < levels.size(); ++i) {
        const int level = levels[i];
        const QColor color = colorOf(level);
        const QPointF c = geometry.centerOf(i);
        if (glows(level)) {
            const QImage& glow = glowSprite(color, r);
            p.drawImage(c - QPointF(glow.width() / 2.0, glow.height() / 2.0), glow);
        }
        brush.setColor(color);
        p.setBrush(brush);
        p.drawEllipse(c, r, r);
    }
}

bool MosaicPainter::shouldRepaint(const MosaicPainter& old) const {
    return !levels.isSharedWith(old.levels) || filter != old.filter || !(geometry == old.geometry) || theme != old.theme;
}

// ---- hover and pin rings

bool MosaicHighlightPainter::owns(const std::optional<HeatmapCell>& cell) const {
    return cell && cell->band == band && cell->index >= 0 && cell->index < count;
}

int MosaicHighlightPainter::ringCount() const {
    int n = owns(pinned) ? 1 : 0;
    if (owns(hovered) && hovered != pinned) ++n;
    return n;
}

void MosaicHighlightPainter::paint(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const double radius = geometry.cell / 2 + kRingGrow;
    if (owns(pinned)) {
        p.setPen(QPen(pinColor, kPinStroke));
        p.drawEllipse(geometry.centerOf(pinned->index), radius, radius);
    }
    if (owns(hovered) && hovered != pinned) {
        p.setPen(QPen(hoverColor, kHoverStroke));
        p.drawEllipse(geometry.centerOf(hovered->index), radius, radius);
    }
}

bool MosaicHighlightPainter::shouldRepaint(const MosaicHighlightPainter& old) const {
    return band != old.band || !(geometry == old.geometry) || count != old.count || hovered != old.hovered ||
           pinned != old.pinned || hoverColor != old.hoverColor || pinColor != old.pinColor;
}

// ---- level rings

double RingsPainter::strokeFor(double w) { return kRingStrokeShare * w; }

std::array<double, 3> RingsPainter::radiiFor(double w) {
    const double s = strokeFor(w);
    const double r0 = w / 2 - s / 2;
    const double d = kRingStepShare * w + s;
    return {r0, r0 - d, r0 - 2 * d};
}

void RingsPainter::paint(QPainter& p, double w) const {
    p.setRenderHint(QPainter::Antialiasing);
    const double s = strokeFor(w);
    const std::array<double, 3> radii = radiiFor(w);
    const QPointF c(w / 2, w / 2);
    for (int k = 0; k < 3; ++k) {
        const double r = radii[k];
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(track, s, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(box);
        const double v = std::clamp(values[k], 0.0, 1.0);
        if (!(v > 0)) continue;
        // Qt counts angles anticlockwise in sixteenths of a degree from three o'clock: start at
        // the top and run clockwise.
        const int start = 90 * 16;
        const int span = -int(std::lround(v * 360 * 16));
        if (glow) {
            const int pad = int(std::ceil(kRingGlowSigma * 3 + s));
            QImage img(int(std::ceil(w)) + 2 * pad, int(std::ceil(w)) + 2 * pad, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            {
                QPainter g(&img);
                g.setRenderHint(QPainter::Antialiasing);
                QColor gc = colors[k];
                gc.setAlphaF(gc.alphaF() * kRingGlowOpacity);
                g.setPen(QPen(gc, s, Qt::SolidLine, Qt::RoundCap));
                g.drawArc(box.translated(pad, pad), start, span);
            }
            platform::blurImage(img, kRingGlowSigma);
            p.drawImage(QPointF(-pad, -pad), img);
        }
        p.setPen(QPen(colors[k], s, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(box, start, span);
    }
}

bool RingsPainter::shouldRepaint(const RingsPainter& old) const {
    return values != old.values || track != old.track || colors != old.colors || glow != old.glow;
}

// ---- background

void BlobPainter::paint(QPainter& p, QSizeF size) const {
    if (!theme || size.isEmpty()) return;
    const double w = size.width(), h = size.height();
    QLinearGradient g(QPointF(0, 0), QPointF(w, h));
    g.setColorAt(0, theme->background[0]);
    g.setColorAt(0.5, theme->background[1]);
    g.setColorAt(1, theme->background[2]);
    p.fillRect(QRectF(QPointF(0, 0), size), g);
    QImage blobs(QSize(int(std::ceil(w * kBlobScale)), int(std::ceil(h * kBlobScale))).expandedTo({1, 1}),
                 QImage::Format_ARGB32_Premultiplied);
    blobs.fill(Qt::transparent);
    {
        QPainter b(&blobs);
        b.setRenderHint(QPainter::Antialiasing);
        b.setPen(Qt::NoPen);
        b.scale(kBlobScale, kBlobScale);
        for (int i = 0; i < 4; ++i) {
            b.setBrush(theme->blobs[i]);
            b.drawEllipse(QPointF(kBlobs[i].x * w, kBlobs[i].y * h), kBlobs[i].r * w, kBlobs[i].r * w);
        }
    }
    platform::blurImage(blobs, kBlobSigma * kBlobScale);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), size), blobs);
    p.restore();
}

}  // namespace app
