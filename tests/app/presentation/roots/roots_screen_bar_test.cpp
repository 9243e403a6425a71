// The roots tab's floating bar as a user meets it: its ☰ opens the drawer on narrow windows, it
// survives a resize to a wide window, it follows a theme switch, a scroll step changes its look in
// place, and its search opens with its input focused.
#include "tests/app/presentation/roots/root_page_fixture.h"
#include "tests/support/user_input.h"

#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/presentation/roots/screens/roots.screen.h"
#include "app/presentation/shared/search/search_field.widget.h"
#include "app/presentation/shared/search/search_suggestions.widget.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"

#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>

using namespace app;
using roots_testing::RootPageTest;

namespace {

QWidget* searchField(RootsScreen& tab) { return tab.bar() ? tab.bar()->findChild<SearchField*>() : nullptr; }

int barLogoInk(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

// How much of the logo the bar shows, against the whole logo drawn at its 44 pixels' height.
double barLogoShown(QWidget* logo) {
    QImage drawn(logo->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    logo->render(&drawn, {}, {}, QWidget::RenderFlags());
    QSvgRenderer svg(assetPath(QStringLiteral("assets/images/tavrel_logo") + AppTheme::of(logo).darkExt() + ".svg"));
    const QSizeF s = svg.defaultSize();
    const int high = std::min(44, logo->height());
    QImage whole(QSize(int(std::ceil(s.width() * high / s.height())), high), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QPainter p(&whole);
        svg.render(&p);
    }
    return double(barLogoInk(drawn)) / std::max(1, barLogoInk(whole));
}

}  // namespace

TEST_F(RootPageTest, TheBarsMenuButtonOpensTheRootsDrawerOnNarrowWindows) {
    RootsScreen tab;
    tab.resize(560, 860);
    tab.show();
    settle();
    auto* menu = tab.findChild<QWidget*>(QStringLiteral("floatingAppBar.menu"));
    ASSERT_TRUE(menu && menu->isVisible());
    auto* drawer = tab.findChild<FluidDrawerHost*>();
    ASSERT_TRUE(drawer);
    testing_support::userClick(menu);
    settle();
    EXPECT_TRUE(drawer->isReportedOpen());
    EXPECT_TRUE(testing_support::FakeService::waitUntil([&] { return drawer->progress() > 0.99; }, 3000));
}

TEST_F(RootPageTest, TheBarAndItsSearchStayThroughAResizeFromNarrowToWide) {
    RootsScreen tab;
    tab.resize(560, 860);
    tab.show();
    settle();
    ASSERT_TRUE(searchField(tab) && searchField(tab)->isVisible());
    for (const int width : {1400, 560, 1400}) {
        tab.resize(width, 860);
        settle();
        FloatingAppBar* bar = tab.bar();
        ASSERT_TRUE(bar) << width;
        EXPECT_TRUE(bar->isVisible()) << width;
        EXPECT_GT(bar->height(), 0) << width;
        EXPECT_EQ(bar->width(), tab.width()) << width;
        QWidget* field = searchField(tab);
        ASSERT_TRUE(field) << width;
        EXPECT_TRUE(field->isVisible()) << width;
        EXPECT_GT(field->width(), 100) << width;
        // The logo is drawn whole, not a sliver.
        auto* logo = bar->findChild<QWidget*>(QStringLiteral("roots.logo"));
        ASSERT_TRUE(logo && logo->isVisible()) << width;
        EXPECT_GE(logo->width(), 90) << width;
        EXPECT_GE(logo->height(), 40) << width;
        EXPECT_GT(barLogoShown(logo), 0.95) << width;  // the mark at its end too
    }
}

TEST_F(RootPageTest, TheHomeBarFollowsTheThemeAndAScrollStepOnlyThinsItsSearchPill) {
    RootsScreen tab;
    tab.resize(560, 860);
    tab.show();
    settle();
    QPointer<FloatingAppBar> bar = tab.bar();
    ASSERT_TRUE(bar);
    auto* pill = qobject_cast<GlassPill*>(bar->searchPill());
    ASSERT_TRUE(pill);
    EXPECT_DOUBLE_EQ(pill->style().fillOpacity.value_or(-1), 0.85);
    controller->homeScrollOffset = 50;
    settle();
    EXPECT_EQ(tab.bar(), bar.data());  // the same bar, not a new one
    EXPECT_DOUBLE_EQ(pill->style().fillOpacity.value_or(-1), 0.625);
    // The top of the fade: the home's own light colour, then its dark one after a switch.
    // The fade covers what lies under it all but a trace, so the window's own palette (the app's,
    // when a test before this one in the process installed it) may move the pixel by a level.
    const auto topPixelNear = [&](QColor want) {
        const QColor got(tab.grab(QRect(2, 1, 1, 1)).toImage().pixel(0, 0));
        const bool near = std::abs(got.red() - want.red()) <= 1 && std::abs(got.green() - want.green()) <= 1 &&
                          std::abs(got.blue() - want.blue()) <= 1;
        return near ? testing::AssertionSuccess() : testing::AssertionFailure() << got.name().toStdString() << " for " << want.name().toStdString();
    };
    EXPECT_TRUE(topPixelNear(QColor(0xEA, 0xF3, 0xFF)));
    AppTheme::instance().mode = ThemeMode::dark;
    settle();
    EXPECT_TRUE(topPixelNear(QColor(0x1B, 0x24, 0x30)));
    EXPECT_DOUBLE_EQ(pill->style().fillOpacity.value_or(-1), 0.1);
}

TEST_F(RootPageTest, OpeningTheSearchFocusesItsInputAndASecondAskKeepsItOpen) {
    RootsScreen tab;
    tab.resize(1400, 860);
    tab.show();
    settle();
    auto* field = qobject_cast<SearchField*>(searchField(tab));
    ASSERT_TRUE(field);
    tab.openSearch();
    settle();
    ASSERT_TRUE(field->isViewOpen());
    ASSERT_TRUE(field->view());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(field->view()->input()));
    tab.openSearch();
    settle();
    EXPECT_TRUE(field->isViewOpen());
}
