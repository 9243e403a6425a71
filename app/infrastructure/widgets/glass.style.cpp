/*
 * Derives the secondary values of a GlassPalette from its stored fields: accent washes, the card's
 * shadow list and the text styles. Nothing is kept between calls, so a style follows both the
 * palette's own colours and the app's type scale at that moment. The scale supplies the base
 * style, and size, weight, line height and ink are overridden on top of it.
 */
#include "app/infrastructure/widgets/glass.style.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"

namespace app {

namespace {

// The card shadow.
constexpr QPointF kCardShadowOffset{0, 8};
constexpr double kCardShadowBlur = 20;

// Text styles: sizes and weights over the app's type scale.
constexpr int kRowTitleWeight = 700;
constexpr double kSubtitleSize = 11, kSubtitleHeight = 1.5;
constexpr double kSheetTitleSize = 17;
constexpr int kSheetTitleWeight = 800;
constexpr double kSectionTitleSize = 14;
constexpr int kSectionTitleWeight = 800;
constexpr double kMiniLabelSize = 12.5;
constexpr int kMiniLabelWeight = 700;

const AppTextTheme& textTheme() { return AppTheme::instance().target().textTheme; }

}  // namespace

QColor GlassPalette::chipFill(double alpha) const { return withAlpha(accent, alpha); }
QColor GlassPalette::chipBorder(double alpha) const { return withAlpha(accent, alpha); }

QList<GlassShadow> GlassPalette::cardShadows() const {
    // An empty list lets a caller loop over the shadows without testing solid itself.
    if (solid) return {};
    return {GlassShadow{cardShadow, kCardShadowOffset, kCardShadowBlur}};
}

TextStyle GlassPalette::rowTitleStyle() const { return textTheme().bodyMedium.withWeight(kRowTitleWeight).withColor(text); }
TextStyle GlassPalette::subtitleStyle() const {
    return textTheme().labelSmall.withSize(kSubtitleSize).withHeight(kSubtitleHeight).withColor(mutedText);
}
TextStyle GlassPalette::sheetTitleStyle() const {
    return textTheme().titleSmall.withSize(kSheetTitleSize).withWeight(kSheetTitleWeight).withColor(text);
}
TextStyle GlassPalette::sectionTitleStyle() const {
    return textTheme().labelLarge.withSize(kSectionTitleSize).withWeight(kSectionTitleWeight).withColor(text);
}
TextStyle GlassPalette::miniLabelStyle() const {
    return textTheme().labelLarge.withSize(kMiniLabelSize).withWeight(kMiniLabelWeight).withColor(mutedText);
}

}  // namespace app
