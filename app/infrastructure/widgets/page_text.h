#pragma once
// Text drawn by hand in the page's reading direction. A painter starts in the application's
// direction, not the widget's, so an Arabic line drawn with QPainter::drawText is laid out left to
// right: a closing quote, an exclamation mark or a number then jumps to the sentence's other end.
// These draw as QPainter::drawText does, in the given direction when the text holds a
// right-to-left letter (a number or a Latin word keeps the order it had); the alignment keeps the
// sides it had, so nothing moves but the order within the line.

#include <QList>
#include <QString>
#include <Qt>

class QGlyphRun;
class QPainter;
class QPointF;
class QRawFont;
class QRectF;
class QTextOption;

namespace app {

// Whether the text holds a right-to-left letter.
bool holdsRightToLeftLetter(const QString& text);

void drawPageText(QPainter& p, const QRectF& box, int flags, const QString& text, Qt::LayoutDirection page,
                  QRectF* bounds = nullptr);
// From the baseline's start at the point, as QPainter::drawText(QPointF, QString).
void drawPageText(QPainter& p, const QPointF& at, const QString& text, Qt::LayoutDirection page);
// An option that names its direction keeps it.
void drawPageText(QPainter& p, const QRectF& box, const QString& text, const QTextOption& option, Qt::LayoutDirection page);

// The glyphs of a raw font laid right to left, the first at the right, from x 0 up to their whole
// advance (handed back in width when asked).
QGlyphRun rightToLeftGlyphRun(const QRawFont& font, const QList<quint32>& glyphs, double* width = nullptr);

}  // namespace app
