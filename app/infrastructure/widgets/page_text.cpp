/*
 * Draws text in the page's reading direction by turning the painter for one call and turning it
 * back. The three drawPageText() forms share inPageDirection(), which decides whether a turn is
 * needed at all. Where a box is given, absoluteFlags() pins the alignment to the side it had
 * before the turn, so only the order inside the line changes. rightToLeftGlyphRun() stands apart:
 * it places the glyphs of a raw font itself.
 */
#include "app/infrastructure/widgets/page_text.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextOption>

namespace app {

namespace {

// The alignment as the painter resolved it in its own direction, pinned to those sides.
int absoluteFlags(int flags, Qt::LayoutDirection resolvedIn) {
    constexpr int kSides = Qt::AlignLeft | Qt::AlignRight;
    if (!(flags & Qt::AlignHorizontal_Mask)) flags |= Qt::AlignLeft;
    // Swaps left and right through the two-bit mask: AlignLeft resolved in a right-to-left painter
    // becomes AlignRight, the side it really took. AlignAbsolute then stops Qt from mirroring it a
    // second time.
    if (!(flags & Qt::AlignAbsolute) && (flags & kSides) && resolvedIn == Qt::RightToLeft) flags ^= kSides;
    return flags | Qt::AlignAbsolute;
}

// Runs the drawing in the page's direction when the text needs it, then restores the painter's.
template <typename Draw>
void inPageDirection(QPainter& p, const QString& text, Qt::LayoutDirection page, Draw draw) {
    const Qt::LayoutDirection before = p.layoutDirection();
    // Plain drawing is enough when the page names no direction, already agrees with the painter,
    // or the text has no right-to-left letter.
    if (page == Qt::LayoutDirectionAuto || page == before || !holdsRightToLeftLetter(text)) {
        draw(false, before);
        return;
    }
    p.setLayoutDirection(page);
    draw(true, before);
    p.setLayoutDirection(before);
}

}  // namespace

bool holdsRightToLeftLetter(const QString& text) {
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL) return true;
    }
    return false;
}

void drawPageText(QPainter& p, const QRectF& box, int flags, const QString& text, Qt::LayoutDirection page, QRectF* bounds) {
    inPageDirection(p, text, page, [&](bool turned, Qt::LayoutDirection before) {
        p.drawText(box, turned ? absoluteFlags(flags, before) : flags, text, bounds);
    });
}

void drawPageText(QPainter& p, const QPointF& at, const QString& text, Qt::LayoutDirection page) {
    inPageDirection(p, text, page, [&](bool, Qt::LayoutDirection) { p.drawText(at, text); });
}

void drawPageText(QPainter& p, const QRectF& box, const QString& text, const QTextOption& option, Qt::LayoutDirection page) {
    if (option.textDirection() != Qt::LayoutDirectionAuto) {
        p.drawText(box, text, option);
        return;
    }
    inPageDirection(p, text, page, [&](bool turned, Qt::LayoutDirection) {
        if (!turned) {
            p.drawText(box, text, option);
            return;
        }
        // An option without a direction resolved its alignment as left to right.
        QTextOption o = option;
        // The alignment is pinned before the direction is set, because the new direction would
        // otherwise mirror it.
        o.setAlignment(Qt::Alignment(absoluteFlags(int(option.alignment()), Qt::LeftToRight)));
        o.setTextDirection(p.layoutDirection());
        p.drawText(box, text, o);
    });
}

QGlyphRun rightToLeftGlyphRun(const QRawFont& font, const QList<quint32>& glyphs, double* width) {
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    double total = 0;
    for (const QPointF& a : advances) total += a.x();
    QList<QPointF> positions;
    // Starts at the whole advance and steps left before placing each glyph: advances 10, 6 and 4
    // give a total of 20 and positions 10, 4 and 0.
    double x = total;
    for (const QPointF& a : advances) {
        x -= a.x();
        positions.append(QPointF(x, 0));
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    if (width) *width = total;
    return run;
}

}  // namespace app
