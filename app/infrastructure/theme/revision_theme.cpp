#include "app/infrastructure/theme/revision_theme.h"

#include <QPointer>
#include <QWidget>

namespace app {

namespace RevisionTheme {

namespace {

QColor withAlpha(QRgb rgb, int alpha) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlpha(alpha);
    return c;
}

ThemeData build(const ThemeData& base, QRgb accent, const QColor& onAccent) {
    ColorScheme scheme = base.colorScheme;
    scheme.primary = QColor::fromRgba(accent);
    scheme.onPrimary = onAccent;
    scheme.primaryContainer = withAlpha(accent, 20);
    const AppColors colors =
        base.appColors.copyWith(QColor::fromRgba(accent), withAlpha(accent, 61), withAlpha(accent, 20));
    ThemeData theme = AppTheme::appThemeData(scheme, colors);
    theme.railAccent = RailAccent::revision();
    return theme;
}

}  // namespace

const ThemeData& light() {
    static const ThemeData theme = build(AppTheme::light(), kLightAccent, Qt::white);
    return theme;
}

const ThemeData& dark() {
    static const ThemeData theme = build(AppTheme::dark(), kDarkAccent, Qt::black);
    return theme;
}

const ThemeData& forBrightness(Brightness brightness) { return brightness == Brightness::dark ? dark() : light(); }

QColor accentForCurrentBrightness() {
    return QColor::fromRgba(AppTheme::of(nullptr).isDark() ? kDarkAccent : kLightAccent);
}

void apply(QWidget* widget, bool review) {
    if (!widget || !review) return;
    auto set = [w = QPointer<QWidget>(widget)] {
        if (!w) return;
        // The brightness the app is going to: during a switch's blend the current colours are
        // still those of the old one.
        const ThemeData& theme = forBrightness(AppTheme::instance().target().colorScheme.brightness);
        AppTheme::setLocalTheme(w, theme);
        // Standard widgets take their looks from the style sheet, which the local theme does not
        // reach: the subtree gets the variant's own sheet and palette.
        w->setPalette(theme.palette());
        w->setStyleSheet(theme.styleSheet());
    };
    set();
    platform::ever(AppTheme::instance().settledRx(), widget, set);
}

}  // namespace RevisionTheme

}  // namespace app
