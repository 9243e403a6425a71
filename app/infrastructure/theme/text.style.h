#pragma once
// A text style value: family list (first match wins, the rest are fallbacks), size in logical
// pixels, weight (100..900), line height as a factor of the size, and an optional colour.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

struct TextStyle {
    QStringList families;            // empty: inherit from the surrounding style
    double size = 14;
    int weight = 400;
    std::optional<double> height;    // line height factor
    double wordSpacing = 0;
    std::optional<QColor> color;

    bool operator==(const TextStyle&) const = default;

    TextStyle withSize(double s) const { auto t = *this; t.size = s; return t; }
    TextStyle withWeight(int w) const { auto t = *this; t.weight = w; return t; }
    TextStyle withColor(QColor c) const { auto t = *this; t.color = c; return t; }
    TextStyle withHeight(double h) const { auto t = *this; t.height = h; return t; }
    TextStyle withFamilies(QStringList f) const { auto t = *this; t.families = std::move(f); return t; }
    // Fills what this style leaves open from the surrounding style.
    TextStyle inheritFrom(const TextStyle& outer) const;

    QFont font() const;
    // Line height in pixels (size × factor, or the font's own spacing when no factor is set).
    double lineHeightPx() const;
    // An inline CSS declaration list for rich text ("font-family:...; font-size:...px; ...").
    QString css() const;

    static TextStyle lerp(const TextStyle& a, const TextStyle& b, double t);
};

// The families with their registered substitutes after each (see AppTheme::loadFonts).
QStringList withSubstitutes(const QStringList& families);

// Maps a CSS-like weight (100..900) to QFont::Weight.
QFont::Weight fontWeight(int weight);

}  // namespace app
