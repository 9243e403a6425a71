#pragma once
// The reader's sheets in the kit's glass palette: surface, card, separator, control, accent and
// text colours from the app's theme mode, the remove-transparency flag and the page theme in
// force (a sheet over a sepia page takes the page's paper, ink and accent when both are light or
// both dark). A value: resolved afresh whenever a sheet is (re)built.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/glass.style.h"

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace app {

// What a page theme lends a sheet over it.
struct MushafGlassOverrides {
    std::optional<QColor> paper;
    std::optional<QColor> paperInk;
    std::optional<QColor> accentOverride;
    std::optional<QColor> onAccentOverride;
};
GlassPalette resolveMushafGlass(bool isDark, const ColorScheme& scheme, bool solid,
                                const MushafGlassOverrides& overrides = {});
// The look for a place in the screen: theme mode, transparency and the page theme now.
GlassPalette mushafGlass(const QWidget* context);

// Dark sheets: the app's theme mode, or the platform's brightness when it follows the system.
bool mushafSheetIsDark(const QWidget* context);
// Bottom room under sheet content: the bottom system inset but at least 16, plus the keyboard
// (desktop windows have neither).
double mushafSheetBottomInset(const QWidget* context);

// The theme a sheet puts around its content: the app theme of that brightness with the accent
// as primary and secondary. Built once per (dark, accent) for the run; the first on-accent wins.
const ThemeData& mushafSheetTheme(bool dark, const QColor& accent, const QColor& onAccent);
// How many sheet themes were built (the cache never shrinks).
int mushafSheetThemeCacheSize();

// Digits-only number fields: Arabic-Indic digits become ASCII, anything else is dropped, and
// the caret goes to the end.
struct ArabicDigitsFormatter {
    struct Value {
        QString text;
        int cursor = 0;
        bool operator==(const Value&) const = default;
    };
    static Value formatEditUpdate(const QString& oldValue, const QString& newValue);
};

}  // namespace app
