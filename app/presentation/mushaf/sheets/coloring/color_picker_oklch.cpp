/*
 * Converts colours between 8-bit sRGB and OKLCH and derives the palette from what the screen can
 * show. toColor runs toLinear, then clamps, encodes and rounds each channel; fromColor goes the
 * other way through decode. maxChroma searches with toLinear and inGamut, and buildPalette uses
 * its limits to keep the chroma of a row even. Apart from the palette, kept after its first use,
 * no state is held.
 */
#include "app/presentation/mushaf/sheets/coloring/color_picker_oklch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace app::oklch {

namespace {

// Lets floating-point noise at the edges pass, as when white's channels come out a hair above 1.
constexpr double kGamutTolerance = 0.000001;
constexpr double kChromaHigh = 0.4;
constexpr int kChromaRounds = 28;
constexpr double kInkLuminance = 0.45;
constexpr QRgb kDarkInk = 0xFF14181A;

// The palette: hues 25 + 36 i, rows of lightness, the lower median of each row's limits.
constexpr double kFirstHue = 25;
constexpr double kHueStep = 36;
constexpr int kHues = 10;
constexpr std::array<double, 7> kRowLightness = {0.94, 0.83, 0.72, 0.61, 0.50, 0.39, 0.28};
// Fifth smallest of the ten limits: at least six hues reach the row's chroma in full, at most four
// fall short.
constexpr int kRowChromaIndex = 4;
constexpr int kGreys = 9;
constexpr double kGreyStep = 0.1;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Clamps before encoding, so out-of-gamut channels end at 0 or 255; a linear 0.5 encodes to about
// 0.735 and gives 188.
int quantise(double linear) {
    const double v = std::round(encode(std::clamp(linear, 0.0, 1.0)) * 255.0);
    return int(std::clamp(v, 0.0, 255.0));
}

QList<QColor> buildPalette() {
    QList<QColor> out;
    out.reserve(kHues * int(kRowLightness.size()) + kGreys + 1);
    for (const double l : kRowLightness) {
        std::array<double, kHues> limits{};
        for (int i = 0; i < kHues; ++i) limits[size_t(i)] = maxChroma(l, kFirstHue + kHueStep * i);
        std::array<double, kHues> sorted = limits;
        std::sort(sorted.begin(), sorted.end());
        const double rowChroma = sorted[kRowChromaIndex];
        // A hue that cannot reach the row's chroma takes its own limit; clipping its channels
        // instead would shift the hue.
        for (int i = 0; i < kHues; ++i)
            out.append(toColor(l, std::min(rowChroma, limits[size_t(i)]), kFirstHue + kHueStep * i));
    }
    // Lightness 1.0 down to 0.2; at chroma 0 the hue has no effect. With the 70 hues and black
    // this makes 80.
    for (int i = 0; i < kGreys; ++i) out.append(toColor(1.0 - kGreyStep * i, 0, 0));
    out.append(QColor::fromRgba(0xFF000000));
    return out;
}

}  // namespace

double encode(double x) { return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055; }

double decode(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

LinearRgb toLinear(double l, double c, double hueDegrees) {
    const double a = c * std::cos(radians(hueDegrees));
    const double b = c * std::sin(radians(hueDegrees));
    const double l_ = l + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = l - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = l - 0.0894841775 * a - 1.2914855480 * b;
    const double lc = l_ * l_ * l_, mc = m_ * m_ * m_, sc = s_ * s_ * s_;
    return {+4.0767416621 * lc - 3.3077115913 * mc + 0.2309699292 * sc,
            -1.2684380046 * lc + 2.6097574011 * mc - 0.3413193965 * sc,
            -0.0041960863 * lc - 0.7034186147 * mc + 1.7076147010 * sc};
}

QColor toColor(double l, double c, double hueDegrees) {
    const LinearRgb rgb = toLinear(l, c, hueDegrees);
    return QColor(quantise(rgb.r), quantise(rgb.g), quantise(rgb.b), 255);
}

// A grey leaves A and B at or near 0, so its hue carries no meaning; black gives 0 for all three
// values.
Lch fromColor(const QColor& color) {
    const QRgb v = color.rgba();
    const double r = decode(qRed(v) / 255.0), g = decode(qGreen(v) / 255.0), b = decode(qBlue(v) / 255.0);
    const double lm = 0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b;
    const double mm = 0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b;
    const double sm = 0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b;
    const double l_ = std::pow(lm, 1.0 / 3.0), m_ = std::pow(mm, 1.0 / 3.0), s_ = std::pow(sm, 1.0 / 3.0);
    const double L = 0.2104542553 * l_ + 0.7936177850 * m_ - 0.0040720468 * s_;
    const double A = 1.9779984951 * l_ - 2.4285922050 * m_ + 0.4505937099 * s_;
    const double B = 0.0259040371 * l_ + 0.7827717662 * m_ - 0.8086757660 * s_;
    double h = std::atan2(B, A) * 180.0 / std::numbers::pi;
    if (h < 0) h += 360.0;
    return {L, std::sqrt(A * A + B * B), h};
}

bool inGamut(const LinearRgb& rgb) {
    auto within = [](double v) { return v >= -kGamutTolerance && v <= 1.0 + kGamutTolerance; };
    return within(rgb.r) && within(rgb.g) && within(rgb.b);
}

// Bisection: low is 0 or has passed the gamut test, high bounds it from above. The first round
// tries 0.2, the next 0.3 if that fits or 0.1 if not. Returning low keeps the result on the
// fitting side.
double maxChroma(double l, double hueDegrees) {
    double low = 0, high = kChromaHigh;
    for (int i = 0; i < kChromaRounds; ++i) {
        const double mid = (low + high) / 2;
        if (inGamut(toLinear(l, mid, hueDegrees))) low = mid;
        else high = mid;
    }
    return low;
}

bool sameRgb(const QColor& a, const QColor& b) { return (a.rgba() & 0xFFFFFF) == (b.rgba() & 0xFFFFFF); }

double relativeLuminance(const QColor& color) {
    const QRgb v = color.rgba();
    return 0.2126 * decode(qRed(v) / 255.0) + 0.7152 * decode(qGreen(v) / 255.0) + 0.0722 * decode(qBlue(v) / 255.0);
}

// Grey 188 has a luminance of about 0.50 and gets the dark ink; pure red, at 0.2126, gets white.
QColor inkOn(const QColor& color) {
    return relativeLuminance(color) > kInkLuminance ? QColor::fromRgba(kDarkInk) : QColor(Qt::white);
}

QString hexRgb(const QColor& color) {
    return QStringLiteral("#") + QString::number(color.rgba() & 0xFFFFFF, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

const QList<QColor>& defaultPalette() {
    static const QList<QColor> palette = buildPalette();
    return palette;
}

}  // namespace app::oklch
