// The glass sheet kit: the resolved look for each variant and the page-theme overrides, the
// sheet theme cache, the digits-only formatter, and the elements offscreen (callbacks, the
// segmented control's marking, the switch row's taps, the clear button, the shell's backing),
// with grabs of a sample sheet in both themes.
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "platform/views/controls.h"
#include "tests/app/presentation/shared/glass/glass_sample.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace app;

namespace {

// AppTheme is one shared instance, so each test starts from the light, transparent look and puts
// back what it may have changed. reduceMotion is not among the values reset, so a test that sets
// it must restore it.
struct GlassKitTest : ::testing::Test {
    static void SetUpTestSuite() { AppTheme::loadFonts(); }
    void SetUp() override {
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().removeTransparency = false;
    }
    void TearDown() override {
        AppTheme::instance().mode = ThemeMode::system;
        AppTheme::instance().platformDark = false;
        AppTheme::instance().removeTransparency = false;
    }
    // A light palette with neither page colours nor the solid look, for tests that need some
    // palette but do not test how it is resolved.
    static GlassPalette light() { return resolveMushafGlass(false, ColorScheme::light(), false); }
};

TEST_F(GlassKitTest, ResolvesTheThreeVariants) {
    // Colours are written as alpha, red, green, blue. 0xD9EDF0F6, for example, is EDF0F6 at alpha
    // 217 of 255, about 0.85.
    struct Case {
        bool dark, solid;
        quint32 sheetTop, sheetBorder, cardTop, controlFill, controlBorder;
    };
    // In the two solid rows the sheet, card and control fills have alpha FF, and only the borders
    // stay partly clear.
    const Case cases[] = {
        {true, false, 0xD9101216, 0x33FFFFFF, 0x1FFFFFFF, 0x14FFFFFF, 0x1FFFFFFF},
        {false, false, 0xD9EDF0F6, 0xCCFFFFFF, 0xE6FFFFFF, 0x0F22313C, 0x99FFFFFF},
        {true, true, 0xFF101216, 0x52C9C9C9, 0xFF101216, 0xFF1B1B1D, 0x52C9C9C9},
        {false, true, 0xFFEDF0F6, 0x52485752, 0xFFEDF0F6, 0xFFE7EAF1, 0x52485752},
    };
    for (const Case& c : cases) {
        const GlassPalette s = resolveMushafGlass(c.dark, c.dark ? ColorScheme::dark() : ColorScheme::light(), c.solid);
        SCOPED_TRACE(testing::Message() << "dark " << c.dark << " solid " << c.solid);
        EXPECT_EQ(s.isDark, c.dark);
        EXPECT_EQ(s.solid, c.solid);
        EXPECT_EQ(s.sheetTop.rgba(), c.sheetTop);
        EXPECT_EQ(s.sheetBorder.rgba(), c.sheetBorder);
        EXPECT_EQ(s.cardTop.rgba(), c.cardTop);
        EXPECT_EQ(s.controlFill.rgba(), c.controlFill);
        EXPECT_EQ(s.controlBorder.rgba(), c.controlBorder);
        // With no override the accent is the primary colour of the scheme passed in.
        EXPECT_EQ(s.accent, (c.dark ? ColorScheme::dark() : ColorScheme::light()).primary);
        // Card shadows go with transparency: the list is empty exactly when the look is solid.
        EXPECT_EQ(s.cardShadows().isEmpty(), c.solid);
        if (c.solid) {
            EXPECT_EQ(s.sheen.alpha(), 0);
            EXPECT_EQ(s.cardShadow.alpha(), 0);
            // The sheet's gradient falls together into one flat colour.
            EXPECT_EQ(s.sheetTop, s.sheetBottom);
        }
    }
}

TEST_F(GlassKitTest, PaperTonesNeedBothPaperAndInk) {
    const QColor paper = argb(0xFFF6ECD6), ink = argb(0xFF3B2A14);
    // The tones are mixed from the paper toward the ink, 1.5% for the sheet and 5.5% for the card.
    // The red channel goes from 246 toward 59, so it is about 243 on the sheet and about 236 on
    // the card.
    const GlassPalette both = resolveMushafGlass(false, ColorScheme::light(), true, {.paper = paper, .paperInk = ink});
    EXPECT_EQ(both.sheetTop, lerpColor(paper, ink, 0.015));
    EXPECT_EQ(both.cardTop, lerpColor(paper, ink, 0.055));
    // Paper without an ink has nothing to mix toward, so the sheet keeps its standard tone at
    // alpha 0.85 above and 0.96 below.
    const GlassPalette paperOnly = resolveMushafGlass(false, ColorScheme::light(), false, {.paper = paper});
    EXPECT_EQ(paperOnly.sheetTop, withAlpha(argb(0xFFEDF0F6), 0.85));
    EXPECT_EQ(paperOnly.sheetBottom, withAlpha(argb(0xFFEDF0F6), 0.96));
    // The overrides win over the dark scheme's own primary colour and the colour drawn on it.
    const GlassPalette accent = resolveMushafGlass(
        true, ColorScheme::dark(), false, {.accentOverride = argb(0xFFC8A24A), .onAccentOverride = argb(0xFF14181A)});
    EXPECT_EQ(accent.accent.rgba(), 0xFFC8A24A);
    EXPECT_EQ(accent.onAccent.rgba(), 0xFF14181A);
}

TEST_F(GlassKitTest, ChipTintsAndTheBottomInset) {
    const GlassPalette s = light();
    EXPECT_NEAR(s.chipFill().alphaF(), 0.12, 1e-3);
    EXPECT_NEAR(s.chipBorder().alphaF(), 0.75, 1e-3);
    // An alpha passed in replaces the default of 0.12.
    EXPECT_NEAR(s.chipFill(0.4).alphaF(), 0.4, 1e-3);
    // rgb() leaves the alpha out, so this compares the hue of the tint with the accent whatever
    // its strength.
    EXPECT_EQ(s.chipFill().rgb(), s.accent.rgb());
    // With no widget to ask, the inset is 16.
    EXPECT_DOUBLE_EQ(mushafSheetBottomInset(nullptr), 16);
}

TEST_F(GlassKitTest, TheModeDecidesTheSheetBrightness) {
    auto& theme = AppTheme::instance();
    // The platform is set to dark first, to show that a fixed light mode does not listen to it.
    theme.platformDark = true;
    theme.mode = ThemeMode::light;
    EXPECT_FALSE(mushafSheetIsDark(nullptr));
    EXPECT_FALSE(mushafGlass(nullptr).isDark);
    // Only now does the platform's flag decide, both ways.
    theme.mode = ThemeMode::system;
    EXPECT_TRUE(mushafSheetIsDark(nullptr));
    theme.platformDark = false;
    EXPECT_FALSE(mushafSheetIsDark(nullptr));
    theme.mode = ThemeMode::dark;
    const GlassPalette dark = mushafGlass(nullptr);
    EXPECT_TRUE(dark.isDark);
    EXPECT_EQ(dark.accent, ColorScheme::dark().primary);  // no page theme service registered
    theme.removeTransparency = true;
    EXPECT_TRUE(mushafGlass(nullptr).solid);
}

TEST_F(GlassKitTest, TheSheetThemeIsBuiltOncePerDarkFlagAndAccent) {
    const QColor accent = argb(0xFF12AB34);
    // The cache outlives a single test and may already hold entries, so the test measures its
    // growth and not its size.
    const int before = mushafSheetThemeCacheSize();
    const ThemeData& first = mushafSheetTheme(true, accent, argb(0xFF000000));
    // The colour on the accent is not part of the key: this call asks for white, yet gets the
    // first theme with its black.
    const ThemeData& second = mushafSheetTheme(true, accent, argb(0xFFFFFFFF));
    // Addresses are compared, as two equal themes built separately would not prove the cache.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.colorScheme.onPrimary.rgba(), 0xFF000000u);
    EXPECT_EQ(first.colorScheme.primary, accent);
    EXPECT_EQ(first.colorScheme.secondary, accent);
    EXPECT_TRUE(first.isDark());
    EXPECT_NE(&mushafSheetTheme(false, accent, argb(0xFF000000)), &first);
    // Three calls with different arguments, two entries: one dark and one light. The accent must
    // not be used by another test in this process, or the growth would be smaller.
    EXPECT_EQ(mushafSheetThemeCacheSize(), before + 2);
}

TEST_F(GlassKitTest, TheDigitsFormatterKeepsDigitsOnly) {
    struct Case {
        QString in, out;
    };
    // Arabic-Indic digits become Western ones, and letters, spaces and signs fall out. Persian
    // digits are dropped, not converted, so the second row ends empty.
    const Case cases[] = {
        {QString::fromUtf8("١٢a3"), "123"},
        {QString::fromUtf8("۱۲۳"), ""},
        {"4 5-6", "456"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The old text 9 never shows in a result: the new text alone is filtered, and the cursor
        // goes to its end.
        const auto v = ArabicDigitsFormatter::formatEditUpdate("9", c.in);
        EXPECT_EQ(v.text, c.out) << c.in.toStdString();
        EXPECT_EQ(v.cursor, c.out.size());
    }
}

TEST_F(GlassKitTest, TheSegmentedControlReportsTapsAndMarksOnlyItsValue) {
    QList<QVariant> taps;
    // The value 7 belongs to no segment, so the control starts with nothing marked, index -1, and
    // does not fall back to the first.
    MushafSegmented seg(light(), {{0, "مطابقة"}, {1, "تحتوي على"}, {2, "تبدأ بـ"}}, 7,
                        [&](const QVariant& v) { taps.append(v); });
    seg.setLayoutDirection(Qt::RightToLeft);
    seg.resize(360, MushafSegmented::kHeight);
    EXPECT_EQ(seg.selectedIndex(), -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(seg.pillSelection(i), 0.0);
    // The first segment is at the start edge: the right.
    EXPECT_GT(seg.segmentRect(0).left(), seg.segmentRect(2).left());
    // The tap reports the segment's value and not its label; the third segment carries 2.
    QTest::mouseClick(&seg, Qt::LeftButton, {}, seg.segmentRect(2).center().toPoint());
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps[0].toInt(), 2);
    EXPECT_EQ(seg.selectedIndex(), -1);  // the owner sets the selection
    // Restored right after the call because TearDown does not do it, and the setting would reach
    // later tests.
    AppTheme::instance().reduceMotion = true;
    seg.setSelected(1);
    AppTheme::instance().reduceMotion = false;
    EXPECT_EQ(seg.selectedIndex(), 1);
}

TEST_F(GlassKitTest, ASwitchRowReportsTheNegatedValueFromAnywhere) {
    QList<bool> changes;
    MushafSwitchRow row(light(), "متتالية", "الكلمات متجاورة", false, [&](bool v) { changes.append(v); });
    row.setLayoutDirection(Qt::RightToLeft);
    row.resize(320, row.sizeHint().height());
    row.show();
    // In a right-to-left row a point 30 pixels in from the right edge lies on the title, away from
    // the switch.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(row.width() - 30, row.height() / 2));  // the title
    QTest::mouseClick(row.toggle(), Qt::LeftButton, {}, row.toggle()->rect().center());
    // Both taps report true, since each negates the row's value and that is still false after the
    // first.
    EXPECT_EQ(changes, (QList<bool>{true, true}));
    EXPECT_FALSE(row.toggle()->isChecked());  // unchanged until the owner says so
    row.setValue(true);
    // Once the owner has set true, the same tap reports false.
    QTest::mouseClick(row.toggle(), Qt::LeftButton, {}, row.toggle()->rect().center());
    EXPECT_EQ(changes.last(), false);
}

TEST_F(GlassKitTest, TheSearchFieldCallsBackAndShowsClearOnlyWhenAsked) {
    QStringList edits;
    int clears = 0;
    MushafSearchField field(light(), "ابحث عن سورة", [&](const QString& t) { edits.append(t); }, [&] { ++clears; }, false);
    field.resize(300, field.sizeHint().height());
    field.show();
    field.setText("abc");
    // Having text is not enough to show the clear button; the owner's flag decides.
    EXPECT_FALSE(field.showsClear());
    QTest::keyClicks(field.lineEdit(), "xy");
    // The callback gets the whole text after the edit, not just the typed characters.
    EXPECT_EQ(edits.last(), "abcxy");
    field.setShowClear(true);
    EXPECT_TRUE(field.showsClear());
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(field.text(), "abcxy");  // the owner clears it
}

TEST_F(GlassKitTest, TheTitleStaysCentredWithOneControl) {
    int taps = 0;
    MushafSheetTitle title(light(), "انتقال", nullptr,
                           new GlassIconButton(light(), "x", [&] { ++taps; }, "إغلاق", 15));
    title.setLayoutDirection(Qt::RightToLeft);
    title.resize(400, title.sizeHint().height());
    // A widget that is not shown gets its resize event only later, so it is sent by hand to have
    // the title laid out before the rectangles are read.
    QResizeEvent e(title.size(), {});
    QApplication::sendEvent(&title, &e);
    // Half of 400: the button on one side must not push the title off the middle.
    EXPECT_DOUBLE_EQ(title.titleRect().center().x(), 200);
    // The end edge in right to left is the left.
    EXPECT_LT(title.trailing()->geometry().center().x(), 100);
    // With no control on either side the title keeps the same centre.
    MushafSheetTitle bare(light(), "الفهرس");
    bare.resize(400, 30);
    EXPECT_DOUBLE_EQ(bare.titleRect().center().x(), 200);
}

// A shell that neither floats nor is solid lies on an opaque backing: nothing red shows through.
TEST_F(GlassKitTest, ADockedShellHidesWhatLiesBehind) {
    QWidget back;
    back.resize(200, 200);
    back.setAutoFillBackground(true);
    QPalette pal;
    // Red is far from any tone of the sheet. Bare red has 255 more red than green, while the check
    // below allows a difference under 30.
    pal.setColor(QPalette::Window, Qt::red);
    back.setPalette(pal);
    // Not floating, and the light palette is not solid, so its fill alone would let some of the
    // red through.
    auto* shell = new MushafSheetShell(light(), new QWidget, MushafCorners{}, false, &back);
    shell->setGeometry(0, 0, 200, 200);
    const QImage img = back.grab().toImage();
    const QColor mid = img.pixelColor(100, 100);
    EXPECT_LT(mid.red() - mid.green(), 30) << mid.name().toStdString();
    EXPECT_FALSE(shell->blursBackdrop());
}

TEST_F(GlassKitTest, TheShellHandsANewLookToItsElements) {
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    auto* pill = new MushafChoicePill(light(), "متتالية", true, {});
    l->addWidget(pill);
    // The shell gets the column with the pill already inside, and both start from the light look.
    MushafSheetShell shell(light(), column, MushafCorners::top(MushafSheetShell::kSheetRadius), true);
    AppTheme::instance().mode = ThemeMode::dark;
    // The mode alone is not enough to rely on here: this call makes the shell resolve its look
    // again and hand it to the pill, which sits below the column.
    shell.refreshSpec();
    EXPECT_TRUE(pill->spec().isDark);
    // The pill's theme has to turn dark along with its palette, or the two would disagree within
    // one control.
    EXPECT_TRUE(AppTheme::of(pill).isDark());
    AppTheme::instance().removeTransparency = true;
    EXPECT_TRUE(pill->spec().solid);  // followed without a call
    // The shell floats, yet an opaque one has no use for a blurred backdrop.
    EXPECT_FALSE(shell.blursBackdrop());
}

TEST_F(GlassKitTest, ASampleSheetInBothThemes) {
    for (const bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        // Resolved after the mode is set, as it reads the mode; taken earlier, it would give the
        // previous pass's look.
        const GlassPalette s = mushafGlass(nullptr);
        QWidget page;
        page.setLayoutDirection(Qt::RightToLeft);
        page.resize(420, 640);
        page.setAutoFillBackground(true);
        QPalette pal;
        pal.setColor(QPalette::Window, dark ? argb(0xFF202830) : argb(0xFFF6ECD6));
        page.setPalette(pal);
        auto* column = glass_testing::sampleColumn(s);
        // The page is the shell's parent, so each pass deletes its own shell before the next theme
        // is set.
        auto* shell = new MushafSheetShell(s, column, MushafCorners::top(MushafSheetShell::kSheetRadius), true, &page);
        shell->setGeometry(0, 40, 420, 600);
        page.show();
        QApplication::processEvents();
        // Only the saving is checked; each theme has its own file name, so the second pass does
        // not overwrite the first.
        EXPECT_TRUE(testing_support::saveShot(page.grab(), dark ? "glass-kit-dark.png" : "glass-kit-light.png"));
    }
}

}  // namespace
