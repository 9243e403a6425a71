/*
 * Holds the dark and light heatmap palettes as function-local statics and derives the level
 * colours and the glass palette from them. The app theme of the widget passed in decides which
 * palette applies, both for drawing and for the glass. The references stay valid until the program
 * ends, which lets painters keep a palette's address.
 */
#include "app/presentation/heatmap/widgets/liquid.style.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"

#include <QLabel>

namespace app {

namespace {

// The glass panel's shadow
constexpr double kShadowDarkOpacity = 0.35;
// Alpha comes first: 0x24 is 36 of 255, about 14 percent. It has to pass through QColor::fromRgba,
// because QColor's plain QRgb constructor ignores alpha.
constexpr QRgb kShadowLight = 0x24283C6E;

GlassPalette glassOf(const LiquidTheme& t) {
    GlassPalette g;
    g.isDark = t.isDark;
    g.base = t.background[0];
    g.sheetTop = t.glassTop;
    g.sheetBottom = t.glassBottom;
    g.sheetBorder = t.glassBorder;
    g.cardShadow = t.isDark ? withAlpha(Qt::black, kShadowDarkOpacity) : QColor::fromRgba(kShadowLight);
    g.accent = t.accent[0];
    g.accentBottom = t.accent[1];
    g.accentBorder = t.accentBorder;
    g.onAccent = Qt::white;
    g.text = t.ink;
    g.mutedText = t.inkMuted;
    return g;
}

}  // namespace

QColor LiquidTheme::levelColor(int level) const {
    switch (level) {
    case 1: return levelReading;
    case 2: return levelUnderstanding;
    case 3: return levelMastery;
    // Level 0 lands here, as does a value outside 1 to 3.
    default: return levelNew;
    }
}

const LiquidTheme& LiquidTheme::dark() {
    // Values are matched to members by position, so reordering the struct's fields means
    // reordering both palettes.
    static const LiquidTheme t{
        {argb(0xFF0A0D1B), argb(0xFF151028), argb(0xFF091623)},
        {argb(0x735F73FF), argb(0x4D00C8B3), argb(0x38E0A100), argb(0x597A5AF8)},
        argb(0x21FFFFFF), argb(0x0EFFFFFF), argb(0x33FFFFFF),
        argb(0xFFEEF1FA), argb(0xFF98A2C4), argb(0x24FFFFFF),
        argb(0x1FFFFFFF), argb(0xFF7FA3FF), argb(0xFFFFD866), argb(0xFF7FE6A0),
        true,
        {argb(0x6B7891FF), argb(0x4D5A6EEB)},
        argb(0x59FFFFFF), argb(0x595F73FF),
    };
    return t;
}

const LiquidTheme& LiquidTheme::light() {
    static const LiquidTheme t{
        {argb(0xFFE9EFFA), argb(0xFFF2F1EC), argb(0xFFE7F3EF)},
        {argb(0x614363D8), argb(0x5700C8B3), argb(0x4DE0A100), argb(0x38C4256D)},
        argb(0xA8FFFFFF), argb(0x5CFFFFFF), argb(0xD9FFFFFF),
        argb(0xFF22313C), argb(0xFF5B6B76), argb(0x1A22313C),
        argb(0x1A22313C), argb(0xFF4363D8), argb(0xFFE0A100), argb(0xFF3CB44B),
        false,
        {argb(0xEB4D6EE6), argb(0xE0324EBE)},
        argb(0x8CFFFFFF), argb(0x6B4363D8),
    };
    return t;
}

const LiquidTheme& LiquidTheme::of(const QWidget* widget) { return AppTheme::of(widget).isDark() ? dark() : light(); }

const GlassPalette& heatmapGlass(const QWidget* widget) {
    // Both glass palettes are built on the first call; later calls just choose between them.
    static const GlassPalette dark = glassOf(LiquidTheme::dark()), light = glassOf(LiquidTheme::light());
    return LiquidTheme::of(widget).isDark ? dark : light;
}

void styleHeatmapLabel(QLabel* label, const QColor& color, const QFont& font) {
    label->setFont(font);
    // Starting from the label's own palette keeps its other colour roles.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
}

QFont heatmapFont(const QWidget* widget, double size, int weight) {
    return AppTheme::of(widget).textTheme.bodyMedium.withSize(size).withWeight(weight).font();
}

}  // namespace app
