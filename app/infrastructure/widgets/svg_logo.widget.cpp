#include "app/infrastructure/widgets/svg_logo.widget.h"

#include <QPainter>

#include <cmath>

namespace app {

SvgLogo::SvgLogo(const QString& path, int height, QWidget* parent) : QWidget(parent), svg_(path) {
    const QSizeF s = svg_.defaultSize();
    setFixedSize(int(std::ceil(s.height() > 0 ? s.width() * height / s.height() : height)), height);
}

void SvgLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (svg_.isValid()) svg_.render(&p, QRectF(rect()));
}

}  // namespace app
