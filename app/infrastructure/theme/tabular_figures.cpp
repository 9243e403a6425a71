#include "app/infrastructure/theme/tabular_figures.h"

#include "app/infrastructure/utils/digits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace app {

namespace {

bool isFigure(QChar c) { return asDigit(c).has_value(); }

// The text with every digit replaced by the widest digit of its own script.
QString withWidestDigits(const QString& text, const QFontMetricsF& m) {
    const auto widest = [&](ushort zero) {
        QChar best(zero);
        for (ushort d = zero; d <= zero + 9; ++d)
            if (m.horizontalAdvance(QChar(d)) > m.horizontalAdvance(best)) best = QChar(d);
        return best;
    };
    QString out = text;
    for (QChar& c : out)
        if (const auto digit = asDigit(c)) c = widest(digit->zero);
    return out;
}

}  // namespace

double tabularTextWidth(const QString& text, const QFont& font) {
    const QFontMetricsF m(font);
    return m.horizontalAdvance(withWidestDigits(text, m));
}

void drawTabularText(QPainter& p, const QRectF& box, const QString& text, const QTextOption& option) {
    const QFontMetricsF m(p.font());
    // Elided at the end as the plain text would be, then laid out with equal digit cells.
    QString shown = text;
    if (tabularTextWidth(shown, p.font()) > box.width()) {
        while (!shown.isEmpty() && tabularTextWidth(shown + QChar(0x2026), p.font()) > box.width()) shown.chop(1);
        shown += QChar(0x2026);
    }
    // A left-to-right mark before each number: the place of a cursor at a number's start is then
    // its left edge, also when the number sits between right-to-left words (at the edge of two
    // runs a cursor's place is the edge of either).
    const QString widest = withWidestDigits(shown, m);
    QString laid;
    QList<int> at(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        if (isFigure(shown[i]) && (i == 0 || !isFigure(shown[i - 1]))) laid += QChar(0x200E);
        at[i] = int(laid.size());
        laid += widest[i];
    }
    QTextLayout layout(laid, p.font());
    QTextOption o = option;
    o.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(o);
    // The widest digits hold the cells and are not drawn: the digits are drawn in them below (as
    // a selection over them, a transparent ink would leave them showing).
    QList<QTextLayout::FormatRange> hidden;
    for (int i = 0; i < shown.size(); ++i) {
        if (!isFigure(shown[i])) continue;
        QTextLayout::FormatRange r;
        r.start = at[i];
        r.length = 1;
        r.format.setForeground(Qt::transparent);
        hidden << r;
    }
    layout.setFormats(hidden);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    line.setLineWidth(box.width());
    layout.endLayout();
    const Qt::Alignment v = option.alignment() & Qt::AlignVertical_Mask;
    const double y = v & Qt::AlignBottom ? box.bottom() - line.height() : v & Qt::AlignTop ? box.top() : box.center().y() - line.height() / 2;
    const QPointF origin(box.left(), y);
    // The layout's drawing leaves the painter in its own state.
    p.save();
    layout.draw(&p, origin);
    p.restore();
    // A number reads left to right: its digits take equal cells from its left edge on, each
    // centred in its cell on the line's baseline.
    double left = 0;
    for (int i = 0; i < shown.size(); ++i) {
        if (!isFigure(shown[i])) continue;
        if (i == 0 || !isFigure(shown[i - 1])) left = line.cursorToX(at[i]);
        const double cell = m.horizontalAdvance(widest[i]);
        const QString digit(shown[i]);
        p.drawText(QPointF(origin.x() + left + (cell - m.horizontalAdvance(digit)) / 2, y + line.ascent()), digit);
        left += cell;
    }
}

}  // namespace app
