// The drawer footer's assistant banner as the pointer and the theme meet it: its ink darkens it
// on a light theme and lightens it on a dark one, also after a live switch. Its divider is the
// theme's plain one, faint on either theme.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/main/shell.open.h"
#include "tests/app/infrastructure/support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace app;

namespace {

class DrawerFooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::test::useBuildDataDir();
        app::test::resetTheme();
        AppTheme::instance().install();
        // Set explicitly, because the tests compare against a light starting point.
        AppTheme::instance().mode = ThemeMode::light;
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new DrawerFooter([](const ThemeData& t) { return t.colorScheme.primary; }, "roots-drawer"));
        column->addStretch();
        window->resize(320, 420);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        banner = window->findChild<QAbstractButton*>(QStringLiteral("drawer.footer.chatBanner"));
        ASSERT_NE(banner, nullptr);
    }
    void TearDown() override {
        // The window goes before the theme is reset, so no widget is left to react to the reset.
        // The banner pointer dangles from here on.
        window.reset();
        app::test::resetTheme();
    }
    static void settle() {
        // Several passes, because handling one event may post others, such as a repaint after a
        // move of the pointer.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // A point of the band away from its bubbles and dots.
    QPoint plain() const { return {banner->width() / 2, banner->height() / 4}; }
    int lightness() const { return banner->grab().toImage().pixelColor(plain()).lightness(); }
    void pointAt(QWidget* w, QPoint at) {
        QTest::mouseMove(w, at);
        settle();
    }

    std::unique_ptr<QWidget> window;
    QAbstractButton* banner = nullptr;
};

}  // namespace

TEST_F(DrawerFooterTest, TheBannerInkFollowsTheTheme) {
    // The pointer is parked in the window's corner first. Its place is shared by the whole
    // process, so it could already lie over the banner and spoil the bare reading.
    pointAt(window.get(), {4, 4});
    ASSERT_FALSE(banner->underMouse());
    const int lightBare = lightness();
    pointAt(banner, plain());
    ASSERT_TRUE(banner->underMouse());
    EXPECT_LT(lightness(), lightBare) << "a light theme's ink darkens the banner";

    AppTheme::instance().mode = ThemeMode::dark;
    settle();
    // The pointer has not moved since the light theme, so the ink has to change under a hover that
    // is already there. The bare dark reading is taken afterwards.
    ASSERT_TRUE(banner->underMouse());
    const int darkHovered = lightness();
    pointAt(window.get(), {4, 4});
    ASSERT_FALSE(banner->underMouse());
    EXPECT_GT(darkHovered, lightness()) << "a dark theme's ink lightens the banner";
}

TEST_F(DrawerFooterTest, TheDividerIsTheThemesFaintOutline) {
    auto* footer = window->findChild<DrawerFooter*>();
    ASSERT_NE(footer, nullptr);
    Hairline* divider = nullptr;  // no meta object of its own: found by its C++ type
    for (QWidget* child : footer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!divider) divider = dynamic_cast<Hairline*>(child);
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->height(), 16) << "the line sits in the room of a plain divider";
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        settle();
        const ThemeData& theme = AppTheme::of(divider);
        const QImage shot = window->grab().toImage();
        // Row 7 of the divider's 16 is where the line is drawn. The second sample, four pixels
        // lower at row 11, is still inside the divider and gives the bare ground.
        const QPoint at = divider->mapTo(window.get(), QPoint(divider->width() / 2, 7));
        const QColor line = shot.pixelColor(at), below = shot.pixelColor(at + QPoint(0, 4));
        const QColor outline = theme.colorScheme.outline;
        const double a = outline.alphaF();
        // Blends the outline over the ground by its alpha: a black line with an alpha of 0.2 on
        // white gives 0 * 0.2 + 1 * 0.8 = 0.8. The tolerance of 0.02 is about five steps of 255
        // and absorbs rounding.
        const auto over = [a](double ink, double ground) { return ink * a + ground * (1 - a); };
        EXPECT_NEAR(line.redF(), over(outline.redF(), below.redF()), 0.02) << int(mode);
        EXPECT_NEAR(line.greenF(), over(outline.greenF(), below.greenF()), 0.02) << int(mode);
        EXPECT_NEAR(line.blueF(), over(outline.blueF(), below.blueF()), 0.02) << int(mode);
        EXPECT_LT(std::abs(line.lightness() - below.lightness()), 60) << "a faint line, not a bright one";
    }
}
