#pragma once
// The root page's own colours, chosen by the theme's brightness at paint time: the one accent
// ink of its labels, icons and headings, and the pane background that pinned bars share.

#include "app/infrastructure/theme/app_theme.h"

#include <QColor>

namespace app::details_style {

inline QColor accentInk(const ThemeData& t) { return t.isDark() ? QColor(0xFFA9BCF7) : QColor(0xFF2C43A8); }

// The surface with a 4 % tint of the quotation colour laid over it.
inline QColor paneSurface(const ThemeData& t) {
    const QColor s = t.colorScheme.surface;
    const QColor a = t.appColors.primary.isValid() ? t.appColors.primary : t.colorScheme.primary;
    constexpr double k = 0.04;
    return QColor::fromRgbF(s.redF() * (1 - k) + a.redF() * k, s.greenF() * (1 - k) + a.greenF() * k,
                            s.blueF() * (1 - k) + a.blueF() * k);
}

inline QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace app::details_style
