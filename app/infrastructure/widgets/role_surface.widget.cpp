/*
 * Paints a rounded box whose colours come from functions called with the current theme at each
 * paint, so a theme change needs only a repaint. The fill function must be set; the border may be
 * empty.
 */
#include "app/infrastructure/widgets/role_surface.widget.h"

#include <QPainter>

namespace app {

RoleSurface::RoleSurface(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) { onThemeChanged(this); }

void RoleSurface::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box(rect());
    if (look_.border) {
        // A pen is centred on its path, so moving in by half its width keeps the whole border
        // inside: 0.5 for a width of 1.
        const double half = look_.borderWidth / 2;
        p.setPen(QPen(look_.border(t), look_.borderWidth));
        box.adjust(half, half, -half, -half);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(look_.fill(t));
    p.drawRoundedRect(box, look_.radius, look_.radius);
}

}  // namespace app
