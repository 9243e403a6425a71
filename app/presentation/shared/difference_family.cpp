/*
 * Maps a difference type to its Arabic title and its colour. Neither switch has a default, so a
 * compiler that checks enum switches can point out a type missing from one of them; add a new type
 * to both. A value outside the cases gives an empty title and an invalid QColor.
 */
#include "app/presentation/shared/difference_family.h"

#include "app/infrastructure/theme/color_math.h"

namespace app {

QString differenceFamilyTitle(DifferenceType type) {
    switch (type) {
    case DifferenceType::diff: return QStringLiteral("الفرق الدلالي");
    case DifferenceType::takleb: return QStringLiteral("تقاليب الجذور");
    case DifferenceType::fasel: return QStringLiteral("تبديل اللام");
    case DifferenceType::tanawuFa: return QStringLiteral("تبديل الفاء");
    case DifferenceType::tanawuAin: return QStringLiteral("تبديل العين");
    }
    return {};
}

QColor differenceFamilyColor(DifferenceType type) {
    switch (type) {
    case DifferenceType::diff: return argb(0xFFE8721C);
    case DifferenceType::takleb: return argb(0xFFC4256D);
    case DifferenceType::fasel: return argb(0xFF3CB44B);
    case DifferenceType::tanawuFa: return argb(0xFFE0A100);
    case DifferenceType::tanawuAin: return argb(0xFF00A8D8);
    }
    return {};
}

}  // namespace app
