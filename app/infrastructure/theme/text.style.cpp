/*
 * Turns a TextStyle into a QFont, a line height or inline CSS, and fills or blends styles. font()
 * and css() both expand the family list through withSubstitutes, so widgets and rich text search
 * the same fallbacks, and lineHeightPx measures font() when the style has no factor.
 */
#include "app/infrastructure/theme/text.style.h"

#include "app/infrastructure/theme/color_math.h"

#include <QFontMetricsF>

#include <cmath>

namespace app {

QFont::Weight fontWeight(int weight) {
    return static_cast<QFont::Weight>(std::clamp(weight, 100, 900));
}

// Size, weight and word spacing have no unset state, so they stay this style's own.
TextStyle TextStyle::inheritFrom(const TextStyle& outer) const {
    TextStyle t = *this;
    if (t.families.isEmpty()) t.families = outer.families;
    if (!t.color) t.color = outer.color;
    if (!t.height) t.height = outer.height;
    return t;
}

QStringList withSubstitutes(const QStringList& families) {
    // A family list does not consult the substitution table by itself.
    QStringList out;
    for (const QString& f : families) {
        out << f;
        for (const QString& s : QFont::substitutes(f))
            if (!out.contains(s, Qt::CaseInsensitive)) out << s;
    }
    return out;
}

QFont TextStyle::font() const {
    QFont f;
    if (!families.isEmpty()) f.setFamilies(withSubstitutes(families));
    // QFont takes whole pixels above zero: 13.5 becomes 14, and a size of 0 becomes 1.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(fontWeight(weight));
    if (wordSpacing != 0) f.setWordSpacing(wordSpacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double TextStyle::lineHeightPx() const {
    if (height) return size * *height;
    return QFontMetricsF(font()).lineSpacing();
}

QString TextStyle::css() const {
    QStringList parts;
    if (!families.isEmpty()) {
        QStringList quoted;
        for (const QString& f : withSubstitutes(families)) quoted << QStringLiteral("'%1'").arg(f);
        parts << QStringLiteral("font-family:%1").arg(quoted.join(','));
    }
    parts << QStringLiteral("font-size:%1px").arg(size);
    parts << QStringLiteral("font-weight:%1").arg(weight);
    if (color) parts << QStringLiteral("color:%1").arg(cssColor(*color));
    return parts.join(';');
}

TextStyle TextStyle::lerp(const TextStyle& a, const TextStyle& b, double t) {
    // Families, height and word spacing cannot be blended here and switch at the midpoint; so does
    // the colour unless both styles have one.
    TextStyle r = t < 0.5 ? a : b;
    r.size = a.size + (b.size - a.size) * t;
    // Rounds to whole hundreds: from 400 to 700 at 0.25 gives 475, so 500.
    r.weight = int(std::lround((a.weight + (b.weight - a.weight) * t) / 100.0)) * 100;
    if (a.color && b.color) r.color = lerpColor(*a.color, *b.color, t);
    return r;
}

}  // namespace app
