/*
 * Paints a side drawer's sheet as a tinted gradient over a backdrop blur whose strength follows
 * the drawer's opening. Each paint resolves the palette again from the theme at the widget, so no
 * stored colour can go stale. The host's spring motion triggers repaints through a connection made
 * on show, and the paint then reads the current progress from it. The glass and opaque paths share
 * one sheet routine and differ in blur and sheen.
 */
#include "app/infrastructure/widgets/glass_drawer_shell.widget.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

namespace {
// The sheet's fill: the surface washed with the accent, lighter at the top.
constexpr double kTopTintDark = 0.16, kTopTintLight = 0.08;
constexpr double kBottomTintDark = 0.06, kBottomTintLight = 0.03;
constexpr double kFillAlphaDark = 0.78, kFillAlphaLight = 0.72;
constexpr double kBorderAlphaDark = 0.14, kBorderAlphaLight = 0.5;
constexpr double kSheenAlphaDark = 0.10, kSheenAlphaLight = 0.35;
}  // namespace

GlassPalette resolveDrawerGlass(bool dark, const ColorScheme& scheme, bool solid, const QColor& accent,
                                const QColor& onAccent) {
    GlassPalette s;
    s.isDark = dark;
    s.solid = solid;
    s.accent = accent;
    s.onAccent = onAccent;
    // A dark sheet goes from 16% accent at the top to 6% at the bottom, a light one from 8% to 3%.
    s.sheetTop = lerpColor(scheme.surface, accent, dark ? kTopTintDark : kTopTintLight);
    s.sheetBottom = lerpColor(scheme.surface, accent, dark ? kBottomTintDark : kBottomTintLight);
    // The alpha is set after the mixing, so it replaces whatever the blend produced; a solid sheet
    // keeps the blend's own.
    if (!solid) {
        s.sheetTop.setAlphaF(dark ? kFillAlphaDark : kFillAlphaLight);
        s.sheetBottom.setAlphaF(dark ? kFillAlphaDark : kFillAlphaLight);
    }
    // The cast truncates: 255 × 0.14 = 35.7 becomes an alpha of 35.
    s.sheetBorder = solid ? scheme.outlineVariant : QColor(255, 255, 255, int(255 * (dark ? kBorderAlphaDark : kBorderAlphaLight)));
    s.sheen = QColor(255, 255, 255, int(255 * (dark ? kSheenAlphaDark : kSheenAlphaLight)));
    return s;
}

GlassDrawerShell::GlassDrawerShell(AccentOf accentOf, QWidget* content, QWidget* parent)
    : GlassBase(content, {}, {}, parent), accentOf_(std::move(accentOf)) {
    setObjectName(QStringLiteral("glassDrawerShell"));
}

GlassPalette GlassDrawerShell::style() const {
    const ThemeData& theme = AppTheme::of(this);
    const ColorScheme& scheme = theme.colorScheme;
    const QColor accent = accentOf_ ? accentOf_(scheme) : scheme.primary;
    return resolveDrawerGlass(theme.isDark(), scheme, isOpaque(), accent, scheme.onPrimary);
}

double GlassDrawerShell::blurSigma() const {
    if (isOpaque()) return 0;
    const platform::SpringMotion* progress = FluidDrawerHost::progressOf(this);
    if (!progress) return kMaxBlurSigma;
    // A spring may overshoot its ends, hence the clamp: 0.5 gives 12, while 1.05 stays at 24.
    return kMaxBlurSigma * std::clamp(progress->value(), 0.0, 1.0);
}

// Show events recur, and the unique connection keeps a second showing from adding another update
// per step.
void GlassDrawerShell::showEvent(QShowEvent*) {
    // The blur follows the drawer frame by frame.
    if (const platform::SpringMotion* progress = FluidDrawerHost::progressOf(this))
        connect(progress, &platform::SpringMotion::valueChanged, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
}

void GlassDrawerShell::paintGlass(QPainter& p, const QRectF& shape) {
    const double sigma = blurSigma();
    if (sigma > 0) paintBackdrop(p, shape, sigma);
    paintSheet(p, shape, true);
}

void GlassDrawerShell::paintOpaque(QPainter& p, const QRectF& shape) { paintSheet(p, shape, false); }

void GlassDrawerShell::paintSheet(QPainter& p, const QRectF& shape, bool sheen) const {
    const GlassPalette s = style();
    QPainterPath body, rim;
    body.addRect(shape);
    // Half the border width, 0.5, keeps a stroke centred on the rim path inside the shape.
    const double half = kGlassSheetBorderWidth / 2;
    rim.addRect(shape.adjusted(half, half, -half, -half));
    paintGlassSheet(p, shape, body, rim, s, sheen);
}

}  // namespace app
