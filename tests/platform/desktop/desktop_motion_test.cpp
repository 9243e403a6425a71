// The desktop's motion setting through the settings portal, on a bus of the test's own.
#include "platform/desktop/desktop_motion.h"
#include "platform/desktop/portal_setting.h"

#include "tests/support/fake_portal.h"
#include "tests/support/fake_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusVariant>

#include <functional>

using platform::DesktopMotion;
using platform::PortalSetting;
using testing_support::FakePortal;

namespace {

const QString kGnome = "org.gnome.desktop.interface";
const QString kKde = "org.kde.kdeglobals.KDE";

bool waitFor(const std::function<bool()>& done) { return testing_support::FakeService::waitUntil(done); }

}  // namespace

TEST(DesktopMotionTest, TheDesktopsValuesReadAsLessMotionOrNot) {
    const struct {
        QVariant value;
        std::optional<bool> gnome, kde;
    } cases[] = {
        {false, true, true},
        {true, false, false},  // KDE's factor reads a bool as 0 or 1
        {0.0, std::nullopt, true},
        {0.5, std::nullopt, false},
        {QString("0"), std::nullopt, true},
        {QString("fast"), std::nullopt, std::nullopt},
        {-1.0, std::nullopt, std::nullopt},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(false)))), true, true},
        {QVariant(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string shown = c.value.toString().toStdString();
        EXPECT_EQ(DesktopMotion::reduceFromEnableAnimations(c.value), c.gnome) << shown;
        EXPECT_EQ(DesktopMotion::reduceFromDurationFactor(c.value), c.kde) << shown;
    }
}

TEST(DesktopMotionTest, FollowsTheAnimationSwitchOfTheDesktop) {
    FakePortal portal;
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    portal.set(kGnome, "enable-animations", false);
    DesktopMotion motion(portal.client());
    QList<bool> announced;
    QObject::connect(&motion, &DesktopMotion::changed, [&](bool reduce) { announced << reduce; });
    // Read at start: animations off.
    ASSERT_TRUE(waitFor([&] { return motion.reduce().has_value(); }));
    EXPECT_EQ(motion.reduce(), true);
    // The user turns animations on, then off again, in the desktop's settings.
    portal.change(kGnome, "enable-animations", true);
    ASSERT_TRUE(waitFor([&] { return motion.reduce() == false; }));
    portal.change(kGnome, "enable-animations", false);
    ASSERT_TRUE(waitFor([&] { return motion.reduce() == true; }));
    // Another setting of the group changes nothing, nor does a switch that agrees; the change
    // after them arrives after them, so by then they have been taken.
    portal.change(kGnome, "cursor-size", 48);
    portal.change(kKde, "AnimationDurationFactor", 0.0);
    // KDE's factor back to normal speed.
    portal.change(kKde, "AnimationDurationFactor", 1.0);
    ASSERT_TRUE(waitFor([&] { return motion.reduce() == false; }));
    EXPECT_EQ(announced, (QList<bool>{true, false, true, false}));
}

TEST(DesktopMotionTest, ADesktopThatSaysNothingLeavesItUnknown) {
    FakePortal portal;
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    DesktopMotion motion(portal.client());
    ASSERT_TRUE(waitFor([&] { return portal.reads() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(motion.reduce(), std::nullopt);
    // No bus at all: nothing is asked, nothing breaks.
    DesktopMotion nowhere(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_EQ(nowhere.reduce(), std::nullopt);
}

TEST(PortalSettingTest, ReadsItsValueAtStartAndFollowsItsChanges) {
    FakePortal portal;
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    portal.set("org.freedesktop.appearance", "color-scheme", 2u);
    PortalSetting setting("org.freedesktop.appearance", "color-scheme", portal.client());
    ASSERT_TRUE(waitFor([&] { return setting.value().isValid(); }));
    EXPECT_EQ(setting.value().toUInt(), 2u);
    portal.change("org.freedesktop.appearance", "color-scheme", 1u);
    ASSERT_TRUE(waitFor([&] { return setting.value().toUInt() == 1u; }));
}
