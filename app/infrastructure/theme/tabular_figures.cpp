#include "app/infrastructure/theme/tabular_figures.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace app {

namespace {

bool isFigure(QChar c) {
    const ushort u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9);
}

// The text with every digit replaced by the widest digit of its own script.
QString withWidestDigits(const QString& text, const QFontMetricsF& m) {
    const auto widest = [&](ushort zero) {
        QChar best(zero);
        for (ushort d = zero; d <= zero + 9; ++d)
            if (m.horizontalAdvance(QChar(d)) > m.horizontalAdvance(best)) best = QChar(d);
        return best;
    };
    QString out = text;
    for (QChar& c : out) {
        if (!isFigure(c)) continue;
        const ushort u = c.unicode();
        c = widest(u <= u'9' ? u'0' : u <= 0x0669 ? 0x0660 : 0x06F0);
    }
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
    QTextLayout layout(withWidestDigits(shown, m), p.font());
    QTextOption o = option;
    o.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(o);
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
    // Everything but the digits from the layout, the digits centred in their cells.
    QList<QTextLayout::FormatRange> hidden;
    for (int i = 0; i < shown.size(); ++i) {
        if (!isFigure(shown[i])) continue;
        QTextLayout::FormatRange r;
        r.start = i;
        r.length = 1;
        r.format.setForeground(Qt::transparent);
        hidden << r;
    }
    const QPointF origin(box.left(), y);
    layout.draw(&p, origin, hidden);
    for (int i = 0; i < shown.size(); ++i) {
        if (!isFigure(shown[i])) continue;
        // The character's own two edges, whatever the direction of the run around it.
        int at = i;
        const double a = line.cursorToX(&at, QTextLine::Leading);
        at = i;
        const double b = line.cursorToX(&at, QTextLine::Trailing);
        const QRectF cell(origin.x() + std::min(a, b), y, std::abs(b - a), line.height());
        p.drawText(cell, Qt::AlignCenter, QString(shown[i]));
    }
}

}  // namespace app
