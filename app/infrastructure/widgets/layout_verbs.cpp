/*
 * Builds layouts, labels and scroll areas from plain Qt parts, empties a layout for a rebuild, and
 * paints a divider line. A row or column given a box installs itself on it; the others come back
 * without a parent, for the caller to place in a layout of its own. The divider fixes its cross
 * size once in its constructor and works out colour and geometry anew on each paint.
 */
#include "app/infrastructure/widgets/layout_verbs.h"

#include "app/infrastructure/widgets/wrapped_label.widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
constexpr int kInkOverhang = 4;
}

QLabel* textLabel(const QString& text, const TextStyle& style, TextTone tone, Qt::Alignment alignment, bool wordWrap) {
    QLabel* label = wordWrap ? new WrappedLabel : new QLabel;
    label->setText(text);
    label->setFont(style.font());
    // A wrapped line is broken by advances, and the ink of its last Arabic letter can reach past
    // the advance: a little room on both sides keeps that letter from being clipped.
    if (wordWrap) label->setContentsMargins(kInkOverhang, 0, kInkOverhang, 0);
    // An empty alignment leaves the label's default in place rather than clearing it.
    if (alignment) label->setAlignment(alignment);
    setTextTone(label, tone);
    return label;
}

QHBoxLayout* titledRow(QWidget* icon, QLabel* title, int gap) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The gap goes in only together with an icon, so a null icon leaves no blank space before the
    // title.
    if (icon) {
        row->addWidget(icon);
        row->addSpacing(gap);
    }
    row->addWidget(title, 1);
    return row;
}

QVBoxLayout* cardColumn(QWidget* card, QMargins padding, int spacing) {
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(padding);
    // Zero is a real spacing here and closes the items up; only a negative value leaves the
    // style's own.
    if (spacing >= 0) column->setSpacing(spacing);
    return column;
}

QHBoxLayout* cardRow(QWidget* card, QMargins padding, int spacing) {
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(padding);
    if (spacing >= 0) row->setSpacing(spacing);
    return row;
}

QHBoxLayout* cappedColumn(QWidget* content, int maxWidth) {
    content->setMaximumWidth(maxWidth);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The content gets 100 of 102 parts until the cap stops it. With a cap of 420, a row of 408
    // gives it 400 and 4 a side; a row of 1020 would give it 1000, so it stays at 420 and the
    // stretches take 300 each.
    row->addWidget(content, 100);
    row->addStretch(1);
    return row;
}

QScrollArea* plainScrollArea(QWidget* parent, PlainScroll options) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(options.horizontal);
    if (options.clearViewport) area->viewport()->setAutoFillBackground(false);
    return area;
}

void clearLayout(QLayout* layout, DroppedWidgets dropped) {
    // Taking index 0 shifts the rest down, so the loop ends when the layout is empty and takeAt
    // returns null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            if (dropped == DroppedWidgets::hidden) w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it does not delete the widget it
        // held, which has its own deferred deletion above.
        delete item;
    }
}

Hairline::Hairline(Qt::Orientation orientation, Color color, int thickness, QWidget* parent)
    : Hairline(orientation, std::move(color), Look{.thickness = thickness}, parent) {}

Hairline::Hairline(Qt::Orientation orientation, Color color, Look look, QWidget* parent)
    : QWidget(parent), orientation_(orientation), color_(std::move(color)), look_(look) {
    const QMarginsF& in = look_.inset;
    // The box is whole pixels while the insets may be fractions: thickness 1 with 0.25 above and
    // below is 1.5, which rounds to 2.
    if (orientation == Qt::Horizontal) setFixedHeight(int(std::lround(look_.thickness + in.top() + in.bottom())));
    else setFixedWidth(int(std::lround(look_.thickness + in.left() + in.right())));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    onThemeChanged(this);
}

// The themed colour is left as an empty function, which would throw if called, so the pointer
// given here must not be null: paintEvent tries it first.
Hairline::Hairline(Qt::Orientation orientation, ColorAt color, int thickness, QWidget* parent)
    : Hairline(orientation, Color(nullptr), thickness, parent) {
    colorAt_ = color;
}

QColor Hairline::outlineVariant(const ThemeData& theme) { return theme.colorScheme.outlineVariant; }
QColor Hairline::hairline(const ThemeData& theme) { return theme.appColors.hairline; }

void Hairline::paintEvent(QPaintEvent*) {
    QColor color = colorAt_ ? colorAt_(*this) : color_(AppTheme::of(this));
    // Replaces the alpha the colour came with instead of multiplying it, and holds it to 0..1.
    if (look_.alpha) color.setAlphaF(float(std::clamp(*look_.alpha, 0.0, 1.0)));
    const QRectF line = QRectF(rect()).marginsRemoved(look_.inset);
    if (line.width() <= 0 || line.height() <= 0) return;
    QPainter p(this);
    // Lets an edge that falls between pixels, as a fractional inset gives, blend instead of
    // snapping.
    p.setRenderHint(QPainter::Antialiasing);
    if (look_.gap <= 0) {
        p.fillRect(line, color);
        return;
    }
    // Two ends with the break between them.
    const bool across = orientation_ == Qt::Horizontal;
    const double half = std::max(0.0, ((across ? line.width() : line.height()) - look_.gap) / 2);
    if (across) {
        p.fillRect(QRectF(line.left(), line.top(), half, line.height()), color);
        p.fillRect(QRectF(line.right() - half, line.top(), half, line.height()), color);
    } else {
        p.fillRect(QRectF(line.left(), line.top(), line.width(), half), color);
        p.fillRect(QRectF(line.left(), line.bottom() - half, line.width(), half), color);
    }
}

}  // namespace app
