// The colour picker: its palette against an OKLab computation of the test's own, the gamut
// search, seeding from greys, the preview's code and labels, the sliders, and what the sheet
// answers on "اختيار", "إلغاء" and a dismissal.
#include "app/presentation/mushaf/sheets/coloring/color_picker_oklch.h"
#include "app/composition/routes/mushaf_coloring_routes.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_controls.h"
#include "tests/app/presentation/mushaf/sheets/coloring/coloring_fixture.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

using namespace coloring_testing;

// The published OKLab inverse and the sRGB transfer, written out apart from the app's code.
struct Reference {
    // Turns lightness, chroma and a hue in degrees into linear RGB: polar to Lab, a matrix, a
    // cube, a second matrix. Nothing is clamped, since limit() recognises a colour outside the
    // gamut by channels below 0 or above 1. With L = 1 and C = 0 the three values before the cube
    // are 1, and each row of the second matrix sums to 1, which gives white.
    static std::array<double, 3> linear(double L, double C, double hDeg) {
        const double h = hDeg * std::numbers::pi / 180;
        const std::array<double, 3> lab{L, C * std::cos(h), C * std::sin(h)};
        static constexpr double toLms[3][3] = {{1, 0.3963377774, 0.2158037573},
                                               {1, -0.1055613458, -0.0638541728},
                                               {1, -0.0894841775, -1.2914855480}};
        static constexpr double toRgb[3][3] = {{4.0767416621, -3.3077115913, 0.2309699292},
                                               {-1.2684380046, 2.6097574011, -0.3413193965},
                                               {-0.0041960863, -0.7034186147, 1.7076147010}};
        std::array<double, 3> lms{}, rgb{};
        for (int i = 0; i < 3; ++i) {
            double v = 0;
            for (int j = 0; j < 3; ++j) v += toLms[i][j] * lab[size_t(j)];
            lms[size_t(i)] = v * v * v;
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) rgb[size_t(i)] += toRgb[i][j] * lms[size_t(j)];
        return rgb;
    }
    // Finds the largest chroma that sRGB can show at this lightness and hue by halving the range 0
    // to 0.4. After 28 halvings the range is about 1.5e-9 wide. It returns the lower end, which
    // moves only to values that passed the test.
    static double limit(double L, double h) {
        double lo = 0, hi = 0.4;
        for (int i = 0; i < 28; ++i) {
            const double mid = (lo + hi) / 2;
            const auto c = linear(L, mid, h);
            // The small tolerance keeps a channel that rounding puts a hair past 0 or 1 from
            // counting as outside.
            const bool in = std::all_of(c.begin(), c.end(), [](double v) { return v >= -1e-6 && v <= 1 + 1e-6; });
            (in ? lo : hi) = mid;
        }
        return lo;
    }
    // Clamps the linear channels, applies the sRGB curve and rounds to 8 bits. For L = 0.5 and C =
    // 0 each channel is 0.125 linear, about 0.3886 after the curve, and so 99.
    static QRgb color(double L, double C, double h) {
        int out[3];
        const auto c = linear(L, C, h);
        for (int i = 0; i < 3; ++i) {
            const double x = std::clamp(c[size_t(i)], 0.0, 1.0);
            const double e = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
            out[i] = int(std::clamp(std::round(e * 255), 0.0, 255.0));
        }
        return qRgb(out[0], out[1], out[2]);
    }
};

// The palette is read as eight rows of ten: indices 0 to 69 are seven lightness rows over ten
// hues, 70 to 79 run from white to black.
TEST(ColorPickerPalette, MatchesAnIndependentOklabComputation) {
    const QList<QColor>& palette = oklch::defaultPalette();
    ASSERT_EQ(palette.size(), 80);
    const double rows[] = {0.94, 0.83, 0.72, 0.61, 0.50, 0.39, 0.28};
    for (int r = 0; r < 7; ++r) {
        std::vector<double> limits;
        // The hues start at 25 degrees and go in steps of 36, so the last is 349.
        for (int i = 0; i < 10; ++i) limits.push_back(Reference::limit(rows[r], 25 + 36 * i));
        std::vector<double> sorted = limits;
        std::sort(sorted.begin(), sorted.end());
        int sharing = 0;
        for (int i = 0; i < 10; ++i) {
            // A row shares one chroma, the fifth smallest of its ten limits, so that its colours
            // look equally strong. A hue that cannot reach it uses its own limit.
            const double c = std::min(sorted[4], limits[size_t(i)]);
            sharing += c == sorted[4];
            EXPECT_EQ(palette[r * 10 + i].rgba(), Reference::color(rows[r], c, 25 + 36 * i)) << "row " << r << " hue " << i;
        }
        // At most four limits lie below the fifth smallest, so at least six hues take the shared
        // chroma.
        EXPECT_GE(sharing, 6) << "row " << r;
    }
    EXPECT_EQ(palette[70].rgba(), 0xFFFFFFFFu);
    // Lightness falls by 0.1 a step, from 1.0 at index 70 to 0.2 at index 78. Index 79 is pure
    // black and not the next step, 0.1.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(palette[70 + i].rgba(), Reference::color(1.0 - 0.1 * i, 0, 0)) << i;
    EXPECT_EQ(palette[79].rgba(), 0xFF000000u);
    for (const QColor& c : palette) EXPECT_EQ(c.alpha(), 255);
}

TEST(ColorPickerPalette, GamutSearchAndConversions) {
    // At full lightness only white fits in the gamut, so next to no chroma is left.
    EXPECT_LT(oklch::maxChroma(1.0, 0), 0.00001);
    const double green = oklch::maxChroma(0.7, 145);
    EXPECT_GT(green, 0.1);
    EXPECT_TRUE(oklch::inGamut(oklch::toLinear(0.7, green, 145)));
    // A colour whose OKLab b is negative (a blue) has a hue past 180.
    const oklch::Lch blue = oklch::fromColor(QColor(0x20, 0x40, 0xE0));
    EXPECT_GT(blue.h, 180);
    EXPECT_LT(blue.h, 360);
    EXPECT_EQ(oklch::hexRgb(QColor(255, 0, 0)), QStringLiteral("#FF0000"));
    EXPECT_EQ(oklch::hexRgb(QColor(0, 0, 0)), QStringLiteral("#000000"));
    // The code leaves alpha out: this colour is fully transparent and still gives its six digits.
    EXPECT_EQ(oklch::hexRgb(QColor::fromRgba(0x00ABCDEF)), QStringLiteral("#ABCDEF"));
    EXPECT_TRUE(oklch::sameRgb(QColor::fromRgba(0xFF123456), QColor::fromRgba(0x10123456)));
    EXPECT_FALSE(oklch::sameRgb(QColor::fromRgba(0xFF123456), QColor::fromRgba(0xFF123457)));
    const QColor dark = QColor::fromRgba(0xFF14181A);
    EXPECT_EQ(oklch::inkOn(Qt::white), dark);
    EXPECT_EQ(oklch::inkOn(QColor(0xF7, 0xCA, 0xC9)), dark);
    EXPECT_EQ(oklch::inkOn(Qt::black), QColor(Qt::white));
    EXPECT_EQ(oklch::inkOn(QColor(0x20, 0x30, 0xD0)), QColor(Qt::white));
}

class ColorPickerSheetTest : public ColoringTest {
protected:
    // Opens the sheet and returns it while a coroutine still waits for its answer. The answer
    // lands in picked and done, which are reset first so that a second opening in one test doesn't
    // see the first one's result.
    GlobalColorPickerSheet* open(QColor initial) {
        picked.reset();
        done = false;
        // The lambda captures nothing and takes its values as parameters: parameters are copied
        // into the coroutine's frame, while captures would be lost with the lambda when open()
        // returns.
        auto run = [](ColorPickerSheetTest* self, QColor c) -> QCoro::Task<> {
            auto shown = showGlobalColorPickerBottomSheet(c, QString::fromUtf8("اختر اللون"));
            self->picked = co_await std::move(shown);
            self->done = true;
        };
        run(this, initial);
        settle(6);
        return named<GlobalColorPickerSheet>(QStringLiteral("colorPicker"));
    }
    std::optional<QColor> picked;
    // Tells an empty answer from no answer yet, as picked is empty in both cases.
    bool done = false;
};

TEST_F(ColorPickerSheetTest, APaletteColourOpensMarkedWithoutARevertChip) {
    // Index 23 is row 2, hue 3: lightness 0.72 at 25 + 3 * 36 = 133 degrees.
    const QColor start = oklch::defaultPalette()[23];
    GlobalColorPickerSheet* sheet = open(start);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->hue(), oklch::fromColor(start).h);
    EXPECT_EQ(sheet->preview()->hexText(), oklch::hexRgb(start));
    EXPECT_EQ(sheet->preview()->subtitleText(), QString::fromUtf8("من اللوحة"));
    EXPECT_FALSE(sheet->preview()->revertChip());
    EXPECT_TRUE(sheet->grid()->isMarked(23));
    // The same colour with another alpha counts as the same.
    sheet->select(QColor::fromRgba((start.rgba() & 0xFFFFFF) | 0x40000000));
    EXPECT_FALSE(sheet->preview()->revertChip());
    EXPECT_TRUE(sheet->fromPalette());
    EXPECT_TRUE(sheet->grid()->isMarked(23));
}

TEST_F(ColorPickerSheetTest, SlidersMoveTheColourAndTheChipBringsTheStartBack) {
    const QColor start = oklch::defaultPalette()[33];
    GlobalColorPickerSheet* sheet = open(start);
    sheet->manualRow()->click();
    settle(4);
    EXPECT_TRUE(sheet->manual());
    EXPECT_EQ(sheet->manualShown(), 1.0);  // no motion in this suite
    ColorGradientSlider* hue = sheet->sliders()->hueSlider();
    // The pixel sums below divide by the width less 22, so the slider must have been laid out
    // first.
    ASSERT_GT(hue->width(), 100);
    // The slider doesn't mirror in a right-to-left interface; its left end stays 0, as the checks
    // at both ends expect.
    EXPECT_EQ(hue->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(hue->stops().size(), 13);
    EXPECT_EQ(sheet->sliders()->saturationSlider()->stops().size(), 7);
    EXPECT_EQ(sheet->sliders()->lightnessSlider()->stops().size(), 9);
    // The ends: within 11 px of either edge the value is 0 or 1.
    EXPECT_EQ(hue->valueAt(5), 0.0);
    EXPECT_EQ(hue->valueAt(hue->width() - 5), 1.0);
    // The track begins 11 px in from each edge, so this point is its middle. In a slider 322 px
    // wide the track is 300 px and the click lands at x = 161.
    QTest::mouseClick(hue, Qt::LeftButton, {}, QPoint(11 + (hue->width() - 22) / 2, 16));
    settle(2);
    // The tolerance is the hue that one pixel covers: 360 / 300 = 1.2 degrees for that width.
    EXPECT_NEAR(sheet->hue(), 180, 360.0 / (hue->width() - 22));
    EXPECT_EQ(sheet->preview()->subtitleText(), QString::fromUtf8("مخصص"));
    ColorRevertChip* chip = sheet->preview()->revertChip();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->color(), start);
    const double l = sheet->lightness(), s = sheet->saturation(), h = sheet->hue();
    // Saturation is a share of the largest chroma possible at this lightness and hue, not a chroma
    // itself; 0.5 stands for half of what the gamut allows there.
    EXPECT_EQ(sheet->temp(), oklch::toColor(l, s * oklch::maxChroma(l, h), h));
    testing_support::saveShot(windowShot(), QStringLiteral("color-picker-manual.png"));
    chip->click();
    settle(2);
    // Exact equality: the chip restores the starting colour itself, not one rebuilt from slider
    // values.
    EXPECT_EQ(sheet->temp(), start);
    EXPECT_FALSE(sheet->preview()->revertChip());
    EXPECT_TRUE(sheet->grid()->isMarked(33));
    // The switch hides the sliders again, keeping their values.
    sheet->manualRow()->click();
    settle(4);
    EXPECT_FALSE(sheet->manual());
    EXPECT_EQ(sheet->manualShown(), 0.0);
}

TEST_F(ColorPickerSheetTest, AGreyKeepsTheHueInUse) {
    GlobalColorPickerSheet* sheet = open(QColor(0x80, 0x80, 0x80));
    // A grey has no hue of its own to seed the slider, so the sheet begins with its fixed initial
    // hue.
    EXPECT_EQ(sheet->hue(), GlobalColorPickerSheet::kInitialHue);
    EXPECT_LT(sheet->saturation(), 0.01);
    sheet->select(oklch::defaultPalette()[14]);
    const double hue = sheet->hue();
    sheet->select(oklch::defaultPalette()[74]);  // a grey of the palette
    // Passing through a grey must not lose the hue the user was working with; otherwise raising
    // the saturation again would bring up another colour.
    EXPECT_EQ(sheet->hue(), hue);
    EXPECT_LE(sheet->saturation(), 1.0);
    EXPECT_LT(sheet->saturation(), 0.01);
    // White: no chroma to speak of, the saturation is 0.
    sheet->select(Qt::white);
    EXPECT_EQ(sheet->saturation(), 0.0);
    EXPECT_EQ(sheet->hue(), hue);
    // A palette pick is the colour itself, with no round trip.
    sheet->select(oklch::defaultPalette()[5]);
    EXPECT_EQ(sheet->temp(), oklch::defaultPalette()[5]);
    // A hue of 359.9 from a slider is used as it is.
    sheet->setOklch(std::nullopt, std::nullopt, 359.9);
    EXPECT_EQ(sheet->hue(), 359.9);
}

TEST_F(ColorPickerSheetTest, ChooseAnswersTheColourCancelAndDismissNothing) {
    GlobalColorPickerSheet* sheet = open(QColor(0x12, 0x34, 0x56));
    const QColor pick = oklch::defaultPalette()[42];
    // A real click in the middle of cell 42 also tests the way from a point on the grid to a
    // palette index, which calling select() would pass by.
    QTest::mouseClick(sheet->grid(), Qt::LeftButton, {}, sheet->grid()->cellRect(42).center().toPoint());
    settle(2);
    EXPECT_EQ(sheet->temp(), pick);
    testing_support::saveShot(windowShot(), QStringLiteral("color-picker.png"));
    sheet->chooseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(picked, std::optional<QColor>(pick));

    sheet = open(Qt::red);
    // A colour is chosen before cancelling, so the empty answer shows that cancel drops a choice
    // already made.
    sheet->select(pick);
    sheet->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(picked);

    open(Qt::red);
    // Popping the route stands for a dismissal with no button pressed. The coroutine must still
    // resume, with an empty answer.
    nav().pop();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(picked);
}

}  // namespace

namespace {

using namespace coloring_testing;

class ColorPickerWiringTest : public ColoringTest {
protected:
    // mushafColorPicker() returns a reference to something that outlives the test, so it is
    // emptied here, where it also happens after a failed assertion.
    void TearDown() override {
        mushafColorPicker() = {};
        ColoringTest::TearDown();
    }
};

TEST_F(ColorPickerWiringTest, TheThemeEditorPicksWithTheSameSheet) {
    // The wiring has to come before pickMushafColor(), since the theme editor's call reaches this
    // sheet through it.
    wireMushafColoringSheets();
    std::optional<QColor> chosen;
    bool done = false;
    // The answer is written through the two pointers, so chosen and done must outlive the wait
    // below.
    auto run = [](std::optional<QColor>* out, bool* flag) -> QCoro::Task<> {
        auto picking = pickMushafColor(QColor(Qt::red), QStringLiteral("الخلفية"));
        *out = co_await std::move(picking);
        *flag = true;
    };
    run(&chosen, &done);
    settle(6);
    auto* sheet = named<GlobalColorPickerSheet>(QStringLiteral("colorPicker"));
    ASSERT_TRUE(sheet);
    sheet->select(oklch::defaultPalette()[3]);
    sheet->chooseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(chosen, std::optional<QColor>(oklch::defaultPalette()[3]));
}

}  // namespace
