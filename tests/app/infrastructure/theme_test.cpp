/*
 * These tests pin down the app's theme: the exact colours of its light and dark sets, how those
 * sets blend and copy, which text styles and fonts they name, and how a mode change reaches the
 * whole application. Most of the live tests write to the one shared theme object and then read
 * back its current theme, its target or the application palette. The last two put a fake desktop
 * portal behind the scheme watcher, which writes the dark and reduced-motion flags on that same
 * object. Those values arrive some time after the watcher starts, so the tests wait for them.
 */
#include "tests/support/shots.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/theme/desktop_scheme_watcher.h"
#include "support.h"
#include "tests/support/fake_portal.h"
#include "tests/support/fake_service.h"
#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QApplication>
#include <QDBusVariant>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace app;

// The theme object outlives each test, so it is reset on both sides: before, to start from a known
// state, and after, to leave nothing behind for later tests in the same process.
class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::test::useBuildDataDir();
        app::test::resetTheme();
    }
    void TearDown() override { app::test::resetTheme(); }
};

TEST_F(ThemeTest, SchemesCarryTheirRoleColours) {
    const ColorScheme l = ColorScheme::light(), d = ColorScheme::dark();
    EXPECT_EQ(l.primary.rgba(), 0xFF4363D8u);
    EXPECT_EQ(d.primary.rgba(), 0xFF22AFFFu);
    EXPECT_EQ(d.onPrimary.rgba(), 0xFF000000u);
    // rgba() packs a colour as 0xAARRGGBB, so this outline is translucent: alpha 0x52 is 82 of
    // 255, about 32%. The next one, 0xA6, is 166 of 255, about 65%.
    EXPECT_EQ(l.outline.rgba(), 0x52485752u);
    EXPECT_EQ(d.onSurfaceVariant.rgba(), 0xA6FFFFFFu);
    // Containers are the base colour at alpha 0x14.
    for (const ColorScheme& s : {l, d}) {
        // The mask drops the base colour's own alpha before the new one is put in: light primary
        // 0xFF4363D8 becomes 0x004363D8, then 0x144363D8.
        EXPECT_EQ(s.primaryContainer.rgba(), (s.primary.rgba() & 0x00FFFFFF) | 0x14000000u);
        EXPECT_EQ(s.secondaryContainer.rgba(), (s.secondary.rgba() & 0x00FFFFFF) | 0x14000000u);
        EXPECT_EQ(s.tertiaryContainer.rgba(), (s.tertiary.rgba() & 0x00FFFFFF) | 0x14000000u);
    }
}

TEST_F(ThemeTest, AppColorFamiliesKeepTheirAlphas) {
    for (const AppColors& c : {AppColors::light(), AppColors::dark()}) {
        // The shift puts the alpha in the top byte. The primary family's 0x3D and 0x14 are 61 and
        // 20 in decimal, the alphas the copyWith test below passes in.
        EXPECT_EQ(c.successBorder.rgba(), (c.success.rgba() & 0xFFFFFF) | (0x29u << 24));
        EXPECT_EQ(c.successSurface.rgba(), (c.success.rgba() & 0xFFFFFF) | (0x14u << 24));
        EXPECT_EQ(c.primaryBorder.rgba(), (c.primary.rgba() & 0xFFFFFF) | (0x3Du << 24));
        EXPECT_EQ(c.primarySurface.rgba(), (c.primary.rgba() & 0xFFFFFF) | (0x14u << 24));
    }
    EXPECT_EQ(AppColors::light().hairline.rgba(), 0x2E53564Bu);
    EXPECT_EQ(AppColors::dark().surfaceSoft.rgba(), 0xFF292929u);
}

TEST_F(ThemeTest, CopyWithReplacesOnlyThePrimaryFamily) {
    const QColor purple = argb(0xFF7C5BF0);
    const AppColors src = AppColors::light();
    // withAlpha takes a fraction, so the byte is divided by 255.0; it must come back as exactly 61
    // and 20 in the checks below.
    const AppColors c = src.copyWith(purple, withAlpha(purple, 61 / 255.0), withAlpha(purple, 20 / 255.0));
    EXPECT_EQ(c.primary, purple);
    EXPECT_EQ(c.primaryBorder.alpha(), 61);
    EXPECT_EQ(c.primarySurface.alpha(), 20);
    // Putting the three old colours back must give the source again, so a change to another
    // compared colour would show here.
    AppColors back = c.copyWith(src.primary, src.primaryBorder, src.primarySurface);
    EXPECT_EQ(back, src);
}

TEST_F(ThemeTest, LerpBlendsSameKindAndKeepsOtherwise) {
    const AppColors l = AppColors::light(), d = AppColors::dark();
    // With nothing to blend towards, the set stays as it is. The ends at 0 and 1 must be exact,
    // since a finished transition is compared with the plain theme.
    EXPECT_EQ(l.lerp(nullptr, 0.5), l);
    EXPECT_EQ(l.lerp(&d, 0), l);
    EXPECT_EQ(l.lerp(&d, 1), d);
    const AppColors mid = l.lerp(&d, 0.5);
    // The tolerance leaves room for 8-bit channels, which have no exact half: 127/255 is 0.498 and
    // 128/255 is 0.502.
    EXPECT_NEAR(mid.foreground.redF(), 0.5, 0.01);
    const RailAccent r = RailAccent::defaults();
    EXPECT_EQ(r.lerp(nullptr, 0.3), r);
    EXPECT_EQ(r.lerp(&r, 0.3), r);
}

TEST_F(ThemeTest, RailAccentFallsBackToDefaults) {
    QWidget w;
    EXPECT_EQ(railAccentOf(&w), RailAccent::defaults());
    ThemeData revision = AppTheme::light();
    revision.railAccent = RailAccent::revision();
    // Declared after its parent so that it is destroyed first; in the other order the parent's
    // destructor would try to delete an object on the stack. It has no theme of its own, so the
    // accent found through it comes from the parent.
    QWidget inner(&w);
    AppTheme::setLocalTheme(&w, revision);
    EXPECT_EQ(railAccentOf(&inner).accent.rgba(), 0xFF7C5BF0u);
    EXPECT_EQ(RailAccent::defaults().accent.rgba(), 0xFF5B7BF0u);
}

TEST_F(ThemeTest, TextScaleAndExtensions) {
    const ThemeData t = AppTheme::light();
    EXPECT_EQ(t.fontFamilies.value(0), QString("Montserrat"));
    EXPECT_EQ(t.textTheme.titleLarge.size, 24);
    EXPECT_EQ(t.textTheme.titleLarge.weight, 700);
    EXPECT_DOUBLE_EQ(t.textTheme.titleLarge.lineHeightPx(), 32);
    EXPECT_DOUBLE_EQ(t.textTheme.bodyMedium.lineHeightPx(), 20);
    EXPECT_DOUBLE_EQ(t.textTheme.labelSmall.lineHeightPx(), 14);
    EXPECT_EQ(t.textTheme.bodyLarge.color, t.colorScheme.onSurface);
    EXPECT_EQ(t.appTextStyles.quranText.families.value(0), QString("DigitalKhatt"));
    EXPECT_EQ(t.appTextStyles.quranText.wordSpacing, 3);
    EXPECT_EQ(t.appTextStyles.bookText.size, 18);
    // The stock theme leaves the accent unset, which is why a plain widget gets the defaults in
    // the test above.
    EXPECT_FALSE(t.railAccent.has_value());
    EXPECT_EQ(AppTheme::dark().darkExt(), QString("_dark"));
    EXPECT_EQ(t.darkExt(), QString());
}

TEST_F(ThemeTest, ModeDrivesTheThemeLive) {
    auto& theme = AppTheme::instance();
    theme.install();
    EXPECT_FALSE(theme.current().isDark());
    // The switch takes effect within the assignment: no event loop runs between the write and the
    // checks.
    theme.mode = ThemeMode::dark;
    EXPECT_TRUE(theme.current().isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF1E1E1Eu);
    theme.mode = ThemeMode::system;
    EXPECT_FALSE(theme.current().isDark());
    // In system mode this flag decides. It stays true when the mode goes to light below, so that
    // last check also shows a chosen mode overriding it.
    theme.platformDark = true;
    EXPECT_TRUE(theme.current().isDark());
    theme.mode = ThemeMode::light;
    EXPECT_FALSE(theme.current().isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFFFFFFFu);
}

TEST_F(ThemeTest, BundledFontsResolveByName) {
    EXPECT_GE(AppTheme::loadFonts(), 8);
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains("Cairo"));
    // Every weight of the Latin face resolves under the family name the theme uses.
    for (int weight : {400, 500, 600, 700}) {
        // QFontInfo describes the font that was really matched, while QFont would just repeat the
        // request; a missing weight or a substituted family shows up here.
        const QFontInfo info(AppTheme::light().textTheme.bodyMedium.withWeight(weight).font());
        EXPECT_TRUE(info.family().startsWith("Montserrat")) << info.family().toStdString();
        EXPECT_EQ(info.weight(), weight);
    }
    QFont arabic;
    arabic.setFamily("Cairo");
    arabic.setWeight(QFont::DemiBold);
    EXPECT_EQ(QFontInfo(arabic).family(), QString("Cairo"));
    EXPECT_EQ(QFontInfo(arabic).weight(), 600);
}

// A sample screen in both themes: title, body, a field and buttons, in Arabic, right to left.
namespace {
// Returns a widget without a parent, which the caller must delete. The fonts are read from the
// current theme as the screen is built, so the mode has to be set first.
QWidget* sampleScreen() {
    auto* w = new QWidget;
    w->setLayoutDirection(Qt::RightToLeft);
    w->setAutoFillBackground(true);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(12);
    const ThemeData& t = AppTheme::instance().current();
    auto* title = new QLabel("جذور القرآن الكريم");
    title->setFont(t.textTheme.titleLarge.font());
    auto* body = new QLabel("تعلّم معاني كلمات القرآن من خلال جذورها العربية: كتب، علم، رحم. Roots 2025");
    body->setWordWrap(true);
    body->setFont(t.textTheme.bodyMedium.font());
    auto* field = new QLineEdit;
    field->setPlaceholderText("ابحث عن جذر");
    auto* elevated = new QPushButton("تسجيل الدخول");
    auto* outlined = new QPushButton("إلغاء");
    outlined->setProperty("variant", "outlined");
    col->addWidget(title);
    col->addWidget(body);
    col->addWidget(field);
    col->addWidget(elevated);
    col->addWidget(outlined);
    col->addStretch();
    w->resize(420, 380);
    return w;
}
}  // namespace

TEST_F(ThemeTest, SampleScreenRendersInBothThemes) {
    auto& theme = AppTheme::instance();
    theme.install();
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        theme.mode = m;
        std::unique_ptr<QWidget> w(sampleScreen());
        w->show();
        // Lets the pending show and layout events run before the picture is taken.
        QApplication::processEvents();
        const QImage img = w->grab().toImage();
        testing_support::saveShot(img, QString("theme_%1.png").arg(m == ThemeMode::dark ? "dark" : "light"));
        // This pixel lies inside the 24 pixel margin, where no child draws, so it is plain
        // background.
        const QRgb corner = img.pixel(2, 2);
        // qRgb sets alpha to 255, so the comparison is on red, green and blue alone.
        EXPECT_EQ(qRgb(qRed(corner), qGreen(corner), qBlue(corner)),
                  m == ThemeMode::dark ? qRgb(0x1E, 0x1E, 0x1E) : qRgb(0xFF, 0xFF, 0xFF));
    }
}

TEST_F(ThemeTest, SwitchingModesBlendsColourByColour) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto& theme = AppTheme::instance();
    theme.install();
    theme.mode = ThemeMode::light;
    // Set after the light mode and before the dark one, so that it is the switch to dark that
    // blends over 200 ms.
    theme.transitionMs = 200;
    theme.mode = ThemeMode::dark;
    EXPECT_TRUE(theme.isTransitioning());
    EXPECT_TRUE(theme.target().isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFFFFFFFu);  // not yet
    // Seven steps of 16 make 112 ms, past the middle of the 200 ms blend but short of its end, so
    // the background must lie strictly between the two themes.
    for (int t = 0; t < 100; t += 16) clock.advance(16);
    const QColor mid = theme.current().appColors.background;
    EXPECT_GT(mid.red(), 0x1E);
    EXPECT_LT(mid.red(), 0xFF);
    // Thirteen more steps add 208 ms, 320 in all. The result must then equal the dark theme
    // exactly, with no rounding left over from the blend.
    for (int t = 0; t < 200; t += 16) clock.advance(16);
    EXPECT_FALSE(theme.isTransitioning());
    EXPECT_EQ(theme.current(), AppTheme::dark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF1E1E1Eu);
    // Reduce motion switches at once.
    theme.reduceMotion = true;
    // The length is still 200 ms and the clock is not advanced, so it is the motion flag that
    // makes this switch immediate.
    theme.mode = ThemeMode::light;
    EXPECT_EQ(theme.current(), AppTheme::light());
}

namespace {
bool waitUntil(const std::function<bool()>& done) { return testing_support::FakeService::waitUntil(done); }
}  // namespace

TEST_F(ThemeTest, SystemModeFollowsTheDesktopsColourScheme) {
    // A raw setting value and the answer expected for it; an empty answer means the value states
    // neither dark nor light.
    struct Case {
        QVariant value;
        std::optional<bool> dark;
    };
    // In the portal's setting 1 prefers dark, 2 prefers light and 0 states no preference. An
    // unknown number, a wrong type and an invalid value must read like 0, and nested variants are
    // unwrapped down to the number.
    const Case cases[] = {
        {1u, true},
        {2u, false},
        {0u, std::nullopt},
        {7u, std::nullopt},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))), true},  // as the portal's Read wraps it
        {QString("dark"), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopSchemeWatcher::darkFromPortal(c.value), c.dark) << c.value.toString().toStdString();

    auto& theme = AppTheme::instance();
    theme.transitionMs = 0;
    theme.mode = ThemeMode::system;
    testing_support::FakePortal portal;
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    const QString appearance = "org.freedesktop.appearance";
    // Put in place before the watcher starts, so the first wait covers the initial read; the later
    // changes cover updates while it is running.
    portal.set(appearance, "color-scheme", 1u);
    DesktopSchemeWatcher::follow(theme, portal.client());
    ASSERT_TRUE(waitUntil([&] { return theme.platformDark.peek(); }));
    EXPECT_TRUE(theme.target().isDark());
    // Another setting of the group changes nothing (the motion switch sent after it shows it
    // was taken first).
    portal.change(appearance, "accent-color", 2u);
    portal.change("org.gnome.desktop.interface", "enable-animations", false);
    ASSERT_TRUE(waitUntil([&] { return theme.reduceMotion.peek(); }));
    EXPECT_TRUE(theme.platformDark.peek()) << "another setting of the group";
    // The parser gives no answer for 0, yet the watcher must still clear the flag rather than keep
    // the earlier dark.
    portal.change(appearance, "color-scheme", 0u);
    ASSERT_TRUE(waitUntil([&] { return !theme.platformDark.peek(); }));
    EXPECT_FALSE(theme.target().isDark()) << "no preference reads as light";
    // Dark again, so that the light mode chosen next has a desktop preference to override.
    portal.change(appearance, "color-scheme", 1u);
    ASSERT_TRUE(waitUntil([&] { return theme.platformDark.peek(); }));
    theme.mode = ThemeMode::light;
    EXPECT_FALSE(theme.target().isDark()) << "a chosen mode wins over the desktop";
}

TEST_F(ThemeTest, ReduceMotionFollowsTheDesktopsAnimationSwitch) {
    auto& theme = AppTheme::instance();
    // Starts from false so that the first wait cannot pass before the portal's value has been
    // read. The flag is the inverse of the desktop setting: animations off means reduced motion
    // on.
    theme.reduceMotion = false;
    testing_support::FakePortal portal;
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    const QString gnome = "org.gnome.desktop.interface";
    portal.set(gnome, "enable-animations", false);
    DesktopSchemeWatcher::follow(theme, portal.client());
    ASSERT_TRUE(waitUntil([&] { return theme.reduceMotion.peek(); })) << "read at start";
    portal.change(gnome, "enable-animations", true);
    ASSERT_TRUE(waitUntil([&] { return !theme.reduceMotion.peek(); }));
    portal.change(gnome, "enable-animations", false);
    ASSERT_TRUE(waitUntil([&] { return theme.reduceMotion.peek(); }));
    // The last change left the flag on in the shared theme, where it would make mode switches skip
    // their blend.
    theme.reduceMotion = false;
}
