// Every text role of both themes reads against the surface it is drawn on: 4.5:1 for text, 3:1
// for large text and icons, computed from the themes' own colours.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace app;

namespace {

struct Role {
    const char* text;
    QColor ink;
    const char* surface;
    QColor paper;
    double needed;
};

QString hex(const QColor& c) { return c.name(QColor::HexArgb); }

// The roles of one theme: each text colour on each surface it is drawn on.
QList<Role> rolesOf(const ThemeData& t) {
    const ColorScheme& s = t.colorScheme;
    const AppColors& a = t.appColors;
    QList<Role> roles;
    const std::pair<const char*, QColor> surfaces[] = {{"surface", s.surface}, {"scaffold", t.scaffoldBackground}, {"surfaceSoft", a.surfaceSoft}};
    const std::pair<const char*, QColor> texts[] = {
        {"onSurface", s.onSurface},         {"onSurfaceVariant", s.onSurfaceVariant}, {"outlineVariant", s.outlineVariant},
        {"primary", s.primary},             {"error", s.error},                       {"textStrong", a.textStrong},
        {"textMuted", a.textMuted},         {"textFaint", a.textFaint},               {"foreground", a.foreground},
        {"appPrimary", a.primary},          {"danger", a.danger},
    };
    for (const auto& [surfaceName, paper] : surfaces)
        for (const auto& [textName, ink] : texts) roles.append({textName, ink, surfaceName, paper, kTextContrast});
    // The labels of filled controls.
    roles.append({"onPrimary", s.onPrimary, "primary", s.primary, kTextContrast});
    roles.append({"onSecondary", s.onSecondary, "secondary", s.secondary, kTextContrast});
    roles.append({"onTertiary", s.onTertiary, "tertiary", s.tertiary, kTextContrast});
    roles.append({"onError", s.onError, "error", s.error, kTextContrast});
    // Icons in the success and secondary colours on the surface.
    roles.append({"success (icon)", a.success, "surface", s.surface, kLargeTextContrast});
    roles.append({"secondary (icon)", s.secondary, "surface", s.surface, kLargeTextContrast});
    roles.append({"tertiary (icon)", s.tertiary, "surface", s.surface, kLargeTextContrast});
    // The tinted containers, translucent, laid over the surface they sit on: the texts on them,
    // and the icon each container's accent draws there.
    const std::pair<const char*, QColor> containers[] = {{"primaryContainer", s.primaryContainer},
                                                         {"secondaryContainer", s.secondaryContainer},
                                                         {"tertiaryContainer", s.tertiaryContainer},
                                                         {"primarySurface", a.primarySurface},
                                                         {"successSurface", a.successSurface}};
    const std::pair<const char*, QColor> onContainers[] = {
        {"onSurface", s.onSurface},   {"onSurfaceVariant", s.onSurfaceVariant}, {"outlineVariant", s.outlineVariant},
        {"primary", s.primary},       {"textStrong", a.textStrong},             {"textMuted", a.textMuted},
        {"textFaint", a.textFaint},   {"foreground", a.foreground},
    };
    for (const auto& [containerName, container] : containers) {
        const QColor paper = composite(container, s.surface);
        for (const auto& [textName, ink] : onContainers) roles.append({textName, ink, containerName, paper, kTextContrast});
    }
    roles.append({"appPrimary", a.primary, "primarySurface", composite(a.primarySurface, s.surface), kTextContrast});
    roles.append({"secondary (icon)", s.secondary, "secondaryContainer", composite(s.secondaryContainer, s.surface), kLargeTextContrast});
    roles.append({"success (icon)", a.success, "successSurface", composite(a.successSurface, s.surface), kLargeTextContrast});
    // Inks the screens draw with an alpha of their own, laid over the surface: the wheel pickers'
    // labels (0.7, 0.75) and a busy button's label (0.55); and the filled search field, whose tint
    // holds the text and the placeholder.
    for (const double alpha : {0.75, 0.7, 0.55})
        roles.append({"onSurface with alpha", withAlpha(s.onSurface, alpha), "surface", s.surface, kTextContrast});
    const QColor field = composite(withAlpha(s.onSurface, t.isDark() ? 0.10 : 0.06), s.surface);
    roles.append({"onSurface", s.onSurface, "filled field", field, kTextContrast});
    roles.append({"placeholder (outlineVariant)", s.outlineVariant, "filled field", field, kTextContrast});
    return roles;
}

}  // namespace

TEST(ContrastTest, RatiosFollowTheDefinition) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    // Half-transparent black on white reads as the grey it makes.
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 128), Qt::white), contrastRatio(QColor(127, 127, 127), Qt::white), 0.02);
    // A pale ink is darkened in its own hue until it reads; a readable one is kept.
    const QColor pale(0xF7, 0xCA, 0xC9);
    const QColor ink = readableInk(pale, Qt::white);
    EXPECT_GE(contrastRatio(ink, Qt::white), kTextContrast);
    EXPECT_NEAR(ink.hslHueF(), pale.hslHueF(), 0.02);
    EXPECT_EQ(readableInk(Qt::black, Qt::white), QColor(Qt::black));
    EXPECT_GE(contrastRatio(readableInk(QColor(0x6B, 0x5B, 0x95), QColor(0x1E, 0x1E, 0x1E)), QColor(0x1E, 0x1E, 0x1E)), kTextContrast);
}

TEST(ContrastTest, EveryTextRoleOfBothThemesReads) {
    QStringList failing;
    for (const auto& [name, theme] : {std::pair{"light", AppTheme::light()}, std::pair{"dark", AppTheme::dark()}}) {
        for (const Role& r : rolesOf(theme)) {
            const double ratio = contrastRatio(r.ink, r.paper);
            if (ratio < r.needed)
                failing << QStringLiteral("%1 %2 %3 on %4 %5: %6 < %7")
                               .arg(QString::fromLatin1(name), QString::fromLatin1(r.text), hex(r.ink), QString::fromLatin1(r.surface),
                                    hex(r.paper))
                               .arg(ratio, 0, 'f', 2)
                               .arg(r.needed);
        }
    }
    EXPECT_TRUE(failing.isEmpty()) << failing.join(QLatin1Char('\n')).toStdString();
}

// The top bar's band takes the colour of the theme in force when the theme changes after the bar
// was built: a band left light under the dark theme's white text is unreadable.
TEST(ContrastTest, TheTopBarBandFollowsTheThemeInForce) {
    app::test::resetTheme();
    AppTheme::instance().mode = ThemeMode::light;
    QWidget host;
    host.resize(400, 300);
    FloatingAppBarOptions o;
    o.fadeColorOf = [](const ThemeData& t) { return t.isDark() ? QColor(0x1B, 0x24, 0x30) : QColor(0xEA, 0xF3, 0xFF); };
    auto* bar = new FloatingAppBar(o, &host);
    host.show();
    QCoreApplication::processEvents();
    // The band's top row is its colour, within the gradient's first step.
    const auto bandAt = [&] { return QColor(bar->grab().toImage().pixel(bar->width() - 4, 0)); };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 && std::abs(a.blue() - b.blue()) <= 4;
    };
    EXPECT_TRUE(near(bandAt(), QColor(0xEA, 0xF3, 0xFF))) << bandAt().name().toStdString();
    AppTheme::instance().mode = ThemeMode::dark;
    QCoreApplication::processEvents();
    const QColor band = bandAt();
    EXPECT_TRUE(near(band, QColor(0x1B, 0x24, 0x30))) << band.name().toStdString();
    EXPECT_GE(contrastRatio(AppTheme::instance().current().colorScheme.onSurface, band), kTextContrast);
    app::test::resetTheme();
}
