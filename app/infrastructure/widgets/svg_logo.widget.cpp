/*
 * Draws an SVG at a fixed size worked out once from its proportions, and sets it opposite a theme
 * button in a drawer's header row.
 */
#include "app/infrastructure/widgets/svg_logo.widget.h"

#include "app/infrastructure/widgets/shared_controls.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace app {

SvgLogo::SvgLogo(const QString& path, int height, QWidget* parent) : QWidget(parent), svg_(path) {
    const QSizeF s = svg_.defaultSize();
    // A 200 x 50 drawing at height 40 becomes 160 wide. When the default size has no positive
    // height, as with a file that didn't load, the widget is a square.
    setFixedSize(int(std::ceil(s.height() > 0 ? s.width() * height / s.height() : height)), height);
}

void SvgLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (svg_.isValid()) svg_.render(&p, QRectF(rect()));
}

QWidget* drawerLogoHeader(const QString& logoPath, int logoHeight, QMargins padding, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(padding);  // right to left: the start is the right
    row->addWidget(new SvgLogo(logoPath, logoHeight, header));
    row->addStretch(1);
    row->addWidget(new ThemeModeButton(header));
    return header;
}

}  // namespace app
