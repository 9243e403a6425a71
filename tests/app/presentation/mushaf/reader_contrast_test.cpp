// The reader's small texts read in both themes: the colour legend's count labels in every
// default colour, and the view options' hints on their glass sheet over each default page.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/shared/glass/mushaf_glass.style.h"
#include "app/presentation/mushaf/widgets/mushaf_legend.widget.h"

#include <gtest/gtest.h>

using namespace app;

// Measures contrast ratios of text on its real background in the light and the dark theme and
// compares them with kTextContrast. Both tests collect the pairs that fall short in a list and
// expect it to be empty at the end, so one run names each failing colour with its ratio instead of
// stopping at the first. The legend test goes through the colouring palette; the sheet test goes
// through the glass palette resolved over a default page.
TEST(ReaderContrastTest, EveryDefaultLegendColourLabelReads) {
    QStringList failing;
    for (const bool dark : {false, true}) {
        const QColor surface = (dark ? ColorScheme::dark() : ColorScheme::light()).surface;
        for (const quint32 rgba : MushafColorConfigService::coloringPalette()) {
            const QColor colour = QColor::fromRgba(rgba);
            // The label's ink is measured against the chip's own backdrop, which is itself worked
            // out from the colour and the surface, and not against the bare surface.
            const double ratio =
                contrastRatio(MushafLegendChip::labelInk(colour, surface), MushafLegendChip::labelBackdrop(colour, surface));
            if (ratio < kTextContrast)
                failing << QStringLiteral("%1 %2: %3").arg(dark ? "dark" : "light", colour.name()).arg(ratio, 0, 'f', 2);
        }
    }
    EXPECT_TRUE(failing.isEmpty()) << failing.join(QLatin1Char('\n')).toStdString();
}

// The hints and row texts of the reader's sheets on the sheet's own colours over the page.
TEST(ReaderContrastTest, TheSheetsTextsReadOnTheirGlass) {
    QStringList failing;
    for (const bool dark : {false, true}) {
        const MushafThemePreset& preset = mushafDefaultPreset(dark ? MushafBrightness::dark : MushafBrightness::light);
        for (const bool solid : {false, true}) {
            MushafGlassOverrides o;
            // The glass is resolved from the page's own paper and ink, so the colours tested are
            // those for this preset.
            o.paper = preset.background();
            o.paperInk = preset.foreground();
            const GlassPalette spec =
                resolveMushafGlass(dark, dark ? ColorScheme::dark() : ColorScheme::light(), solid, o);
            for (const QColor& sheet : {spec.sheetTop, spec.sheetBottom}) {
                // Contrast needs the colour that is finally seen, so the layers are flattened from
                // the bottom up: sheet over page, then card over that result. With two themes, two
                // glass kinds, two sheet colours, two inks and two papers this makes 32 checks.
                const QColor backdrop = composite(sheet, preset.background());
                const QColor card = composite(spec.cardTop, backdrop);
                for (const auto& [name, ink] : {std::pair{"text", spec.text}, std::pair{"mutedText", spec.mutedText}})
                    for (const QColor& paper : {backdrop, card})
                        if (const double r = contrastRatio(ink, paper); r < kTextContrast)
                            failing << QStringLiteral("%1 %2 %3 on %4: %5")
                                           .arg(dark ? "dark" : "light", solid ? "solid" : "glass", name, paper.name())
                                           .arg(r, 0, 'f', 2);
            }
        }
    }
    EXPECT_TRUE(failing.isEmpty()) << failing.join(QLatin1Char('\n')).toStdString();
}
