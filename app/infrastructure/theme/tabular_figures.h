#pragma once
// Tabular figures without the font feature (Qt 6.4 has no call for it): every digit takes the cell
// of the font's widest digit and is drawn centred in it, so a number that counts keeps its width
// and its digits their places. The rest of the text is laid out and shaped as usual.

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextOption>

class QPainter;

namespace app {

// The width of one line of the text with tabular figures.
double tabularTextWidth(const QString& text, const QFont& font);
// Draws one line of the text into the box with the option's alignment and direction, its digits
// tabular, elided at the end when it does not fit.
void drawTabularText(QPainter& painter, const QRectF& box, const QString& text, const QTextOption& option);

}  // namespace app
