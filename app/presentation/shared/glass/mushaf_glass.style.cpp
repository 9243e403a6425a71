/*
 * Works out the colours of a reader sheet from brightness, a colour scheme, the transparency flag
 * and what the page theme lends. mushafGlass gathers these from the running app and passes them to
 * resolveMushafGlass, which computes from its arguments alone. Sheet themes take a separate path:
 * they are built on demand and kept in one shared cache. A digit filter for number fields stands
 * apart from both.
 */
#include "app/presentation/shared/glass/mushaf_glass.style.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/digits.h"
#include "platform/registry/registry.h"

#include <QHash>

#include <algorithm>
#include <memory>

namespace app {

namespace {

// Paper tones: how far the sheet and card fills lean from the page's paper towards its ink.
constexpr double kSolidSheetToneDark = 0.045, kSolidSheetToneLight = 0.015;
// Cards lean further towards the ink than the solid sheet does, which is what sets an opaque card
// off from it.
constexpr double kSolidCardToneDark = 0.10, kSolidCardToneLight = 0.055;
constexpr double kGlassTopToneDark = 0.035, kGlassTopToneLight = 0.01;
constexpr double kGlassBottomToneDark = 0.06, kGlassBottomToneLight = 0.025;
constexpr double kGlassTopAlpha = 0.85;
constexpr double kGlassBottomAlphaDark = 0.95, kGlassBottomAlphaLight = 0.96;
constexpr quint32 kFallbackPaperDark = 0xFF101216, kFallbackPaperLight = 0xFFEDF0F6;
constexpr quint32 kSolidControlDark = 0xFF1B1B1D, kSolidControlLight = 0xFFE7EAF1;

struct GlassColors {
    quint32 sheetBorder, sheen, cardTop, cardBottom, cardBorder, cardShadow, hairline, controlFill, controlBorder;
};
// Filled by position, so the values must keep the field order of GlassColors. Each is alpha first:
// 0x33FFFFFF is white at 51/255, or 20 percent.
constexpr GlassColors kGlassDark{0x33FFFFFF, 0x1FFFFFFF, 0x1FFFFFFF, 0x0AFFFFFF, 0x2EFFFFFF,
                                 0x59000000, 0x1AFFFFFF, 0x14FFFFFF, 0x1FFFFFFF};
constexpr GlassColors kGlassLight{0xCCFFFFFF, 0x66FFFFFF, 0xE6FFFFFF, 0xADFFFFFF, 0xF2FFFFFF,
                                  0x1F2A3C63, 0x142A3C63, 0x0F22313C, 0x99FFFFFF};

// The sheet themes by (dark, accent): built once each, kept for the run.
QHash<quint64, std::shared_ptr<const ThemeData>>& sheetThemeCache() {
    // The themes sit behind pointers because the hash may move its values as it grows, while
    // callers hold references to the themes themselves.
    static QHash<quint64, std::shared_ptr<const ThemeData>> cache;
    return cache;
}

}  // namespace

GlassPalette resolveMushafGlass(bool isDark, const ColorScheme& scheme, bool solid, const MushafGlassOverrides& o) {
    GlassPalette s;
    s.solid = solid;
    s.isDark = isDark;
    s.accent = o.accentOverride.value_or(scheme.primary);
    s.onAccent = o.onAccentOverride.value_or(scheme.onPrimary);
    s.text = scheme.onSurface;
    s.mutedText = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
    const QColor fallback = argb(isDark ? kFallbackPaperDark : kFallbackPaperLight);
    s.base = o.paper.value_or(fallback);
    // A filled button is the accent alone.
    s.accentBottom = s.accent;
    // Called on a half-filled palette: whatever chipBorder reads has to be set above this line.
    s.accentBorder = s.chipBorder();
    // Both ends are needed to lean from one to the other.
    auto tone = [&](double t) {
        // A tone of 0.10 lies a tenth of the way from paper to ink. With either one missing, every
        // tone is the same fallback, so a solid card then has the sheet's colour.
        return o.paper && o.paperInk ? lerpColor(*o.paper, *o.paperInk, t) : fallback;
    };
    // The solid look ends here, with equal gradient ends and no sheen or shadow; its muted text
    // stays as the scheme gave it.
    if (solid) {
        s.sheetTop = s.sheetBottom = tone(isDark ? kSolidSheetToneDark : kSolidSheetToneLight);
        s.cardTop = s.cardBottom = tone(isDark ? kSolidCardToneDark : kSolidCardToneLight);
        s.sheetBorder = s.cardBorder = s.hairline = s.controlBorder = scheme.outline;
        s.sheen = s.cardShadow = QColor(0, 0, 0, 0);
        s.controlFill = argb(isDark ? kSolidControlDark : kSolidControlLight);
        return s;
    }
    const GlassColors& g = isDark ? kGlassDark : kGlassLight;
    s.sheetTop = withAlpha(tone(isDark ? kGlassTopToneDark : kGlassTopToneLight), kGlassTopAlpha);
    s.sheetBottom = withAlpha(tone(isDark ? kGlassBottomToneDark : kGlassBottomToneLight),
                              isDark ? kGlassBottomAlphaDark : kGlassBottomAlphaLight);
    s.sheetBorder = argb(g.sheetBorder);
    s.sheen = argb(g.sheen);
    s.cardTop = argb(g.cardTop);
    s.cardBottom = argb(g.cardBottom);
    s.cardBorder = argb(g.cardBorder);
    s.cardShadow = argb(g.cardShadow);
    s.hairline = argb(g.hairline);
    s.controlFill = argb(g.controlFill);
    s.controlBorder = argb(g.controlBorder);
    // The hints read on the sheet, top to bottom, and on a card over it, all laid over the page.
    for (const QColor& glass : {s.sheetTop, s.sheetBottom}) {
        // The fills are translucent, so the ink is judged against the blended colours: sheet over
        // page, then card over that. Each of the four passes starts from the ink the previous one
        // returned.
        const QColor sheet = composite(glass, s.base);
        for (const QColor& surface : {sheet, composite(s.cardTop, sheet)}) s.mutedText = readableInk(s.mutedText, surface);
    }
    return s;
}

bool mushafSheetIsDark(const QWidget*) {
    const AppTheme& theme = AppTheme::instance();
    switch (theme.mode.peek()) {
    case ThemeMode::dark: return true;
    case ThemeMode::light: return false;
    case ThemeMode::system: break;
    }
    return theme.platformDark.peek();
}

double mushafSheetBottomInset(const QWidget*) {
    constexpr double kMinBottomInset = 16;
    constexpr double kSystemBottomInset = 0, kKeyboardInset = 0;  // no system bar or soft keyboard here
    // The keyboard is added outside the maximum, so it would raise the minimum rather than be
    // absorbed by it. Here the result is 16.
    return std::max(kSystemBottomInset, kMinBottomInset) + kKeyboardInset;
}

GlassPalette mushafGlass(const QWidget* context) {
    const bool dark = mushafSheetIsDark(context);
    MushafGlassOverrides o;
    // Without the service the overrides stay empty, and the scheme's accent and the fallback paper
    // are used.
    if (auto* config = platform::tryFind<MushafColorConfigService>()) {
        config->configVersion.get();  // a reactive caller follows page-theme changes
        const MushafPageTheme& theme = config->pageTheme();
        // A light page lends nothing to a dark sheet, nor the reverse. On a match all four colours
        // are set together, so paper never comes without its ink.
        if ((theme.preset.brightness == MushafBrightness::dark) == dark) {
            o.paper = theme.preset.background();
            o.paperInk = theme.preset.foreground();
            o.accentOverride = theme.preset.cartouche();
            o.onAccentOverride = theme.onAccent();
        }
    }
    const bool solid = AppTheme::instance().removeTransparency.peek();
    return resolveMushafGlass(dark, dark ? ColorScheme::dark() : ColorScheme::light(), solid, o);
}

const ThemeData& mushafSheetTheme(bool dark, const QColor& accent, const QColor& onAccent) {
    auto& cache = sheetThemeCache();
    // Bit 32 holds the brightness and the low 32 bits the accent: dark with 0xFFFFD166 gives
    // 0x1FFFFD166.
    const quint64 key = (quint64(dark) << 32) | quint64(accent.rgba());
    auto it = cache.constFind(key);
    if (it != cache.cend()) return **it;
    // A copy, so the accent changes stay out of the app's own theme.
    ThemeData theme = dark ? AppTheme::dark() : AppTheme::light();
    theme.colorScheme.primary = theme.colorScheme.secondary = accent;
    theme.colorScheme.onPrimary = theme.colorScheme.onSecondary = onAccent;
    auto stored = std::make_shared<const ThemeData>(std::move(theme));
    cache.insert(key, stored);
    // The reference outlives this local pointer because the cache holds the theme too and drops no
    // entry.
    return *stored;
}

int mushafSheetThemeCacheSize() { return int(sheetThemeCache().size()); }

// Filters the whole new text on each edit and ignores the old one: "12a3" gives "123" with the
// caret at 3, and text without digits gives an empty value with the caret at 0.
ArabicDigitsFormatter::Value ArabicDigitsFormatter::formatEditUpdate(const QString&, const QString& newValue) {
    QString digits;
    for (QChar c : toWesternDigits(newValue))
        if (c >= u'0' && c <= u'9') digits.append(c);
    return {digits, int(digits.size())};
}

}  // namespace app
