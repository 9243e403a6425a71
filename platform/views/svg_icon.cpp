/*
 * Loads SVG text, writes the colour into it and renders the result, either to cached pixmaps or
 * straight through a painter. Three static caches hold the file text, the finished pixmaps and the
 * parsed renderers; the last two are keyed by colour as well, so a new tint means a new entry.
 */
#include "platform/views/svg_icon.h"

#include <QCache>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace platform {

namespace {
QHash<QString, QByteArray>& sources() {
    static QHash<QString, QByteArray> s;
    return s;
}
QCache<QString, QPixmap>& pixmaps() {
    // Entries are inserted at the default cost of 1, so the limit counts pixmaps, not bytes.
    static QCache<QString, QPixmap> c(512);
    return c;
}
// Parsed icons for drawing as vectors: a button repainted would read its file's text again.
QCache<QString, QSvgRenderer>& renderers() {
    static QCache<QString, QSvgRenderer> c(256);
    return c;
}
}  // namespace

QByteArray SvgIcon::tinted(const QString& path, const QColor& color) {
    auto it = sources().find(path);
    if (it == sources().end()) {
        QFile f(path);
        QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        // A failed read is stored too, as empty data, so the file is not tried again and later
        // changes on disk go unnoticed.
        it = sources().insert(path, data);
    }
    if (it->isEmpty()) return {};
    QByteArray svg = *it;
    const QByteArray rgb = color.name(QColor::HexRgb).toLatin1();
    svg.replace("currentColor", rgb);
    // The replaced colour carries no alpha, so it is added separately: alpha 128 becomes opacity
    // 0.502.
    if (color.alpha() < 255) {
        // Opacity on the root element keeps the strokes' overlap uniform.
        svg.replace("<svg", "<svg opacity=\"" + QByteArray::number(color.alphaF(), 'f', 3) + "\"");
    }
    return svg;
}

QPixmap SvgIcon::pixmap(const QString& path, const QColor& color, QSize size, qreal dpr) {
    // Alpha and pixel ratio are part of the key, since either changes the pixels.
    const QString key = QStringLiteral("%1|%2|%3x%4|%5").arg(path, color.name(QColor::HexArgb)).arg(size.width()).arg(size.height()).arg(dpr);
    if (QPixmap* hit = pixmaps().object(key)) return *hit;
    const QByteArray svg = tinted(path, color);
    if (svg.isEmpty()) return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    QPixmap pm(size * dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size * dpr)));
    }
    // Set after painting, because the render rectangle is already in device pixels; set earlier,
    // it would scale the drawing twice.
    pm.setDevicePixelRatio(dpr);
    pixmaps().insert(key, new QPixmap(pm));
    return pm;
}

QIcon SvgIcon::icon(const QString& path, const QColor& color, QSize size) {
    QIcon icon;
    icon.addPixmap(pixmap(path, color, size, 1.0));
    icon.addPixmap(pixmap(path, color, size, 2.0));
    return icon;
}

void SvgIcon::paint(QPainter& p, const QString& path, const QColor& color, const QRectF& rect) {
    const QString key = path + QLatin1Char('|') + color.name(QColor::HexArgb);
    QSvgRenderer* renderer = renderers().object(key);
    if (!renderer) {
        const QByteArray svg = tinted(path, color);
        if (svg.isEmpty()) return;
        renderer = new QSvgRenderer(svg);
        // The cache owns the renderer from here; at cost 1 it fits, so the pointer stays valid for
        // the drawing below.
        renderers().insert(key, renderer);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    renderer->render(&p, rect);
    p.restore();
}

SvgIconView::SvgIconView(QString path, QColor color, int size, QWidget* parent)
    : QWidget(parent), path_(std::move(path)), color_(color), size_(size) {
    setFixedSize(size, size);
    // Clicks pass to the widget underneath, such as a button holding the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SvgIconView::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    update();
}

void SvgIconView::setPath(const QString& path) {
    path_ = path;
    update();
}

void SvgIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, SvgIcon::pixmap(path_, color_, size(), devicePixelRatioF()));
}

}  // namespace platform
