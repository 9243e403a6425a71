#pragma once
// The few colours every download list shares: the muted fill of pills, discs and tab tracks, the
// green of installed marks, and a colour at an opacity. Read at paint time from the theme given.

#include "app/infrastructure/theme/app_theme.h"

#include <QColor>

namespace app::download_look {

inline constexpr QRgb kMutedFillLight = 0x2E53564B;
inline constexpr QRgb kMutedFillDark = 0x14FFFFFF;
inline constexpr QRgb kInstalledGreen = 0xFF3CB44B;

inline QColor mutedFill(const ThemeData& t) { return QColor::fromRgba(t.isDark() ? kMutedFillDark : kMutedFillLight); }
inline QColor installedGreen() { return QColor::fromRgba(kInstalledGreen); }
inline QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}
// The secondary text colour of the lists.
inline QColor secondaryText(const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }

}  // namespace app::download_look
