// The drawer footer's assistant banner as the pointer and the theme meet it: its ink darkens it
// on a light theme and lightens it on a dark one, also after a live switch.

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/main/shell.open.h"
#include "tests/app/infrastructure/support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace app;

namespace {

class DrawerFooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::test::useBuildDataDir();
        app::test::resetTheme();
        AppTheme::instance().install();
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
        window.reset();
        app::test::resetTheme();
    }
    static void settle() {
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
    pointAt(window.get(), {4, 4});
    ASSERT_FALSE(banner->underMouse());
    const int lightBare = lightness();
    pointAt(banner, plain());
    ASSERT_TRUE(banner->underMouse());
    EXPECT_LT(lightness(), lightBare) << "a light theme's ink darkens the banner";

    AppTheme::instance().mode = ThemeMode::dark;
    settle();
    ASSERT_TRUE(banner->underMouse());
    const int darkHovered = lightness();
    pointAt(window.get(), {4, 4});
    ASSERT_FALSE(banner->underMouse());
    EXPECT_GT(darkHovered, lightness()) << "a dark theme's ink lightens the banner";
}
