/*
 * Breaks a text into lines of one fixed pitch, whatever their own heights, and returns the y where
 * the next line would start.
 */
#include "app/infrastructure/widgets/text_lines.h"

#include <QTextLayout>

namespace app {

double layOutEvenLines(QTextLayout& layout, double width, double lineHeight, double top) {
    double y = top;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Centres the line in its slot: 20 high in a slot of 30 starting at 10 sits at 15.
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    layout.endLayout();
    return y;
}

}  // namespace app
