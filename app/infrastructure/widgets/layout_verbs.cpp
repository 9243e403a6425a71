#include "app/infrastructure/widgets/layout_verbs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr int kInkOverhang = 4;
}

QLabel* textLabel(const QString& text, const TextStyle& style, TextTone tone, Qt::Alignment alignment, bool wordWrap) {
    auto* label = new QLabel(text);
    label->setFont(style.font());
    label->setWordWrap(wordWrap);
    // A wrapped line is broken by advances, and the ink of its last Arabic letter can reach past
    // the advance: a little room on both sides keeps that letter from being clipped.
    if (wordWrap) label->setContentsMargins(kInkOverhang, 0, kInkOverhang, 0);
    if (alignment) label->setAlignment(alignment);
    setTextTone(label, tone);
    return label;
}

QHBoxLayout* titledRow(QWidget* icon, QLabel* title, int gap) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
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
    if (spacing >= 0) column->setSpacing(spacing);
    return column;
}

QHBoxLayout* cappedColumn(QWidget* content, int maxWidth) {
    content->setMaximumWidth(maxWidth);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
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

Hairline::Hairline(Qt::Orientation orientation, Color color, int thickness, QWidget* parent)
    : QWidget(parent), color_(color) {
    if (orientation == Qt::Horizontal) setFixedHeight(thickness);
    else setFixedWidth(thickness);
    onThemeChanged(this);
}

Hairline::Hairline(Qt::Orientation orientation, ColorAt color, int thickness, QWidget* parent)
    : Hairline(orientation, Color(nullptr), thickness, parent) {
    colorAt_ = color;
}

QColor Hairline::outlineVariant(const ThemeData& theme) { return theme.colorScheme.outlineVariant; }
QColor Hairline::hairline(const ThemeData& theme) { return theme.appColors.hairline; }

void Hairline::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), colorAt_ ? colorAt_(*this) : color_(AppTheme::of(this)));
}

}  // namespace app
