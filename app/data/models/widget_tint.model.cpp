/*
 * Serves a tint's properties from one constant table indexed by the enumeration value, and derives
 * the ink and the swatch from those entries. The id lookup walks the list of values and compares
 * the table's ids. The enumeration, the table and that list must therefore change together.
 */
#include "app/data/models/widget_tint.model.h"

#include <QtGlobal>

#include <cmath>

namespace app {

namespace {

struct _TintRow {
    const char* id;
    const char* label;
    // Opaque ARGB; the drawing opacity is kept apart in the next field.
    unsigned color;
    double opacity;
    bool light;
};

// In the order of the enumeration and of the picker.
constexpr _TintRow _rows[] = {
    {"navy", "كحلي", 0xFF4F5F80, 0.72, false},
    {"beige", "بيج", 0xFFC9A876, 0.70, true},
    {"green", "أخضر", 0xFF2F6B5A, 0.74, false},
    {"rose", "وردي", 0xFF9A5B72, 0.72, false},
    {"black", "أسود", 0xFF262B36, 0.80, false},
    {"white", "أبيض", 0xFFE8ECF3, 0.72, true},
    {"violet", "بنفسجي", 0xFF4A3A8C, 0.74, false},
    {"blue", "أزرق", 0xFF4363D8, 0.74, false},
};

// There is no bounds check: the value must be one of the enumerators, whose numbers are the row
// positions.
const _TintRow& _row(WidgetTint::Value v) { return _rows[int(v)]; }

// Weighted mean of one channel, rounded to the nearest integer. Navy's red, 79 at 0.72 over 138,
// gives 56.88 + 38.64 = 95.52, so 96.
int _blend(int top, int bottom, double alpha) {
    return int(std::lround(top * alpha + bottom * (1.0 - alpha)));
}

}  // namespace

QString WidgetTint::id() const { return QString::fromLatin1(_row(value_).id); }
QString WidgetTint::label() const { return QString::fromUtf8(_row(value_).label); }
QColor WidgetTint::color() const { return QColor::fromRgba(_row(value_).color); }
double WidgetTint::opacity() const { return _row(value_).opacity; }
bool WidgetTint::isLight() const { return _row(value_).light; }
QColor WidgetTint::ink() const { return isLight() ? QColor::fromRgba(kDarkInk) : QColor(Qt::white); }

QColor WidgetTint::swatch() const {
    const QColor top = color();
    const QColor base = QColor::fromRgba(kSwatchBase);
    const double a = opacity();
    return QColor(_blend(top.red(), base.red(), a), _blend(top.green(), base.green(), a),
                  _blend(top.blue(), base.blue(), a));
}

WidgetTint WidgetTint::fromId(const QString& id) {
    for (const WidgetTint& tint : values()) {
        if (tint.id() == id) return tint;
    }
    return navy;
}

const QList<WidgetTint>& WidgetTint::values() {
    // Built once, on the first call. A tint left out here would not be found by its id and would
    // read back as navy.
    static const QList<WidgetTint> all{navy, beige, green, rose, black, white, violet, blue};
    return all;
}

}  // namespace app
