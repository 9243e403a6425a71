#pragma once
// The mushaf's ornaments as tables of drawing operations: surah header bands, the ayah coin and
// the page-number cartouche, each drawn into a rectangle with three colours.

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <array>

class QPainter;

namespace app {

enum class MushafSvgRole { none, fill, ink, accent };

struct MushafSvgOp {
    QPainterPath (*path)();
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    MushafSvgRole fillRole = MushafSvgRole::none;
    MushafSvgRole strokeRole = MushafSvgRole::none;
    double strokeWidth = 0;

    std::array<double, 16> matrix4() const { return {a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1}; }
    QTransform transform() const { return QTransform(a, b, c, d, e, f); }
};

const QList<MushafSvgOp>& kMushafHeaderOrnateOps();
const QList<MushafSvgOp>& kMushafHeaderChevronOps();
const QList<MushafSvgOp>& kMushafHeaderRuledOps();
const QList<MushafSvgOp>& kMushafAyahCoinOps();
const QList<MushafSvgOp>& kMushafPageNumberOps();

inline const QSizeF kMushafHeaderOrnateViewBox{425.632, 59.458};
inline const QSizeF kMushafHeaderChevronViewBox{275.401, 47.622};
inline const QSizeF kMushafHeaderRuledViewBox{305.409, 56.893};
inline const QSizeF kMushafAyahCoinViewBox{24.521, 17.777};
inline const QSizeF kMushafPageNumberViewBox{67.59, 36.201};

QRectF mushafSvgFitRect(QSizeF viewBox, QSizeF target);
void paintMushafSvgOps(QPainter& painter, const QList<MushafSvgOp>& ops, QSizeF viewBox, const QRectF& rect,
                       const QColor& accent, const QColor& fill, const QColor& ink);
// The coin outline one unit wide, centred on the origin; built once.
const QPainterPath& buildMushafAyahCoinUnitPath();

}  // namespace app
