/*
 * Supplies the fixed light and dark colour sets, the one set of text styles and two rail accents,
 * and blends each kind towards another of its type. The factories fill plain value structs by
 * position; the lerp methods build a new struct from two existing ones, field by field, and leave
 * both untouched. ThemeData::lerp calls them for the frames of a theme switch.
 */
#include "app/infrastructure/theme/app_colors.h"

#include "app/infrastructure/theme/color_math.h"

namespace app {

namespace {
constexpr quint32 kWhite = 0xFFFFFFFF;
constexpr quint32 kBlack = 0xFF000000;
}  // namespace

// The text colours reach 4.5:1 on the surface, the soft surface and the tinted containers, the
// success green 3:1 as an icon: the muted grey, the faint ink, the danger red and the green are
// darker in the light theme, the danger red lighter in the dark one.
AppColors AppColors::light() {
    // Values bind by position, so the seventeen entries have to follow the order of the members in
    // the struct: the seventh, 0xFF34A043, is success, and the two after it repeat that green with
    // alpha 0x29 and 0x14.
    return AppColors{
        argb(0xFFCC3B38), argb(kBlack),      argb(kWhite),      argb(0x52FFFFFF), argb(0xA3FFFFFF), argb(0x14FFFFFF),
        argb(0xFF34A043), argb(0x2934A043),  argb(0x1434A043),  argb(0xFF4363D8), argb(0x3D4363D8), argb(0x144363D8),
        argb(0xFF2F4857), argb(0xFF5E6D77),  argb(0xCC2F4857),  argb(0x2E53564B), argb(0xFFF7F8FA),
    };
}

AppColors AppColors::dark() {
    return AppColors{
        argb(0xFFF46A67), argb(kWhite),      argb(0xFF1E1E1E),  argb(0x3DD9D9D9), argb(0xA0303030), argb(0x14FFFFFF),
        argb(0xFF3CB44B), argb(0x293CB44B),  argb(0x143CB44B),  argb(0xFF22AFFF), argb(0x3D22AFFF), argb(0x1422AFFF),
        argb(kWhite),     argb(0xA6FFFFFF),  argb(0xA6FFFFFF),  argb(0x14FFFFFF), argb(0xFF292929),
    };
}

AppColors AppColors::copyWith(std::optional<QColor> p, std::optional<QColor> pb, std::optional<QColor> ps) const {
    // An argument left out keeps the present colour. Passing a new primary alone does not derive a
    // border or surface from it.
    AppColors c = *this;
    if (p) c.primary = *p;
    if (pb) c.primaryBorder = *pb;
    if (ps) c.primarySurface = *ps;
    return c;
}

AppColors AppColors::lerp(const AppColors* o, double t) const {
    if (!o) return *this;
    auto l = [t](const QColor& a, const QColor& b) { return lerpColor(a, b, t); };
    // Same positional order as the struct; a member added at its end needs an entry here, or it
    // would be a default QColor during a blend.
    return AppColors{
        l(danger, o->danger),           l(foreground, o->foreground),   l(background, o->background),
        l(veil, o->veil),               l(frost, o->frost),             l(sheen, o->sheen),
        l(success, o->success),         l(successBorder, o->successBorder), l(successSurface, o->successSurface),
        l(primary, o->primary),         l(primaryBorder, o->primaryBorder), l(primarySurface, o->primarySurface),
        l(textStrong, o->textStrong),   l(textMuted, o->textMuted),     l(textFaint, o->textFaint),
        l(hairline, o->hairline),       l(surfaceSoft, o->surfaceSoft),
    };
}

AppTextStyles AppTextStyles::regular() {
    // Fields not set here keep the defaults of TextStyle. The height is a factor of the size: 17
    // at 2.0 gives lines of 34.
    AppTextStyles s;
    s.quranText.families = {QStringLiteral("DigitalKhatt")};
    s.quranText.size = 17;
    s.quranText.wordSpacing = 3;
    s.quranText.height = 2.0;
    s.ayahNumber.families = {QStringLiteral("Hafs")};
    s.ayahNumber.size = 22;
    s.ayahNumber.height = 1.5;
    s.ornament.families = {QStringLiteral("Kitab")};
    s.ornament.size = 16;
    s.bookText.families = {QStringLiteral("Kitab")};
    s.bookText.size = 18;
    return s;
}

AppTextStyles AppTextStyles::lerp(const AppTextStyles* o, double t) const {
    if (!o) return *this;
    return AppTextStyles{TextStyle::lerp(quranText, o->quranText, t), TextStyle::lerp(ayahNumber, o->ayahNumber, t),
                         TextStyle::lerp(ornament, o->ornament, t), TextStyle::lerp(bookText, o->bookText, t)};
}

RailAccent RailAccent::defaults() {
    return RailAccent{argb(0xFF5B7BF0), argb(0xFF3450C0), argb(0xFFAEBBE8), argb(0xFF22AFFF),
                      argb(0xFF4363D8), argb(0xFFF7F9FE), argb(0xFF232A3E)};
}

RailAccent RailAccent::revision() {
    return RailAccent{argb(0xFF7C5BF0), argb(0xFF5534C0), argb(0xFFBAAEE8), argb(0xFF9D8CFF),
                      argb(0xFF6A4BD8), argb(0xFFF9F7FE), argb(0xFF2A233E)};
}

RailAccent RailAccent::lerp(const RailAccent* o, double t) const {
    // Without a partner there is nothing to blend, so t is ignored.
    if (!o) return *this;
    auto l = [t](const QColor& a, const QColor& b) { return lerpColor(a, b, t); };
    return RailAccent{l(accent, o->accent),           l(accentDeep, o->accentDeep), l(accentSoft, o->accentSoft),
                      l(accentBright, o->accentBright), l(accentInk, o->accentInk),  l(paperLight, o->paperLight),
                      l(paperDark, o->paperDark)};
}

}  // namespace app
