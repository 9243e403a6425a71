/*
 * Draws the background lattice, the SVG logo and the word mark with a painter that the caller
 * supplies. The lattice repeats one star path over a grid in two sizes, and the logo comes from a
 * renderer that is created once per image name and then kept.
 */
#include "app/presentation/auth/widgets/auth_art.h"

#include "app/infrastructure/utils/asset_path.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace app {

namespace {
// The pattern.
constexpr double kTile = 56;
constexpr double kStarRadius = 17;
constexpr double kLineWidth = 1.1;
// The word mark.
constexpr double kWordMarkFontFactor = 0.78;
const QString _wordMark = QStringLiteral("Tavrel");

QPainterPath _star(QPointF c, double r) {
    // Two squares, one turned by 45 degrees: the eight-pointed star of the tile.
    QPainterPath path;
    for (int square = 0; square < 2; ++square) {
        QPolygonF poly;
        for (int i = 0; i < 4; ++i) {
            // The first square has its corners at 0, 90, 180 and 270 degrees, the second at 45,
            // 135, 225 and 315.
            const double a = M_PI / 4 * square + M_PI / 2 * i;
            poly << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        }
        // addPolygon() leaves the outline open, so the first corner is repeated to draw the fourth
        // side.
        poly << poly.first();
        path.addPolygon(poly);
    }
    return path;
}

QSvgRenderer* _renderer(const QString& imageName) {
    // A renderer whose file did not load is kept too and is not tried again; paintAuthLogo()
    // checks isValid() for that.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto it = cache.find(imageName);
    if (it == cache.end())
        it = cache.insert(imageName, std::make_shared<QSvgRenderer>(
                                         assetPath(QStringLiteral("assets/images/") + imageName + QStringLiteral(".svg"))));
    return it->get();
}

}  // namespace

void paintAuthPattern(QPainter& p, const QRectF& rect, const QColor& ink, double opacity, double zoom) {
    p.save();
    p.setClipRect(rect);
    // Multiplies with the opacity already set on the painter: 0.5 under 0.5 gives 0.25.
    p.setOpacity(p.opacity() * opacity);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, kLineWidth));
    p.setBrush(Qt::NoBrush);
    const QPointF centre = rect.center();
    // Moving the centre to the origin and back makes the scaling leave it in place. The clip was
    // set before, so it keeps the unscaled size of rect.
    p.translate(centre);
    p.scale(zoom, zoom);
    p.translate(-centre);
    const double half = kTile / 2;
    // Starting a tile early and ending late draws the figures that the edges cut through.
    for (double y = rect.top() - kTile; y < rect.bottom() + kTile; y += kTile)
        for (double x = rect.left() - kTile; x < rect.right() + kTile; x += kTile) {
            p.drawPath(_star(QPointF(x + half, y + half), kStarRadius));
            // A small diamond where four tiles meet ties the lattice together.
            p.drawPath(_star(QPointF(x, y), kStarRadius * 0.32));
        }
    p.restore();
}

QRectF paintAuthLogo(QPainter& p, const QString& imageName, const QRectF& box) {
    QSvgRenderer* r = _renderer(imageName);
    // The empty rect tells the caller that nothing was drawn.
    if (!r || !r->isValid()) return {};
    const QSizeF natural = r->defaultSize();
    const double h = box.height();
    // A natural size of 200 by 100 in a box 40 high gives a width of 80, even if the box is
    // narrower. Without a natural height the logo is square.
    const double w = natural.height() > 0 ? h * natural.width() / natural.height() : h;
    const QRectF target(box.center().x() - w / 2, box.top(), w, h);
    r->render(&p, target);
    return target;
}

void paintAuthWordMark(QPainter& p, const QRectF& box, const QColor& ink) {
    QFont f(QStringLiteral("Montserrat"));
    // The fraction is cut off: a box 40 high gives 31.2, so 31 px.
    f.setPixelSize(int(box.height() * kWordMarkFontFactor));
    f.setWeight(QFont::Bold);
    p.save();
    p.setFont(f);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, _wordMark);
    p.restore();
}

}  // namespace app
