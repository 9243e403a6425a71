// The glass side drawer on its own: its places become rows in their order with one hairline
// between every two, a row's tap runs its place, the logo follows the brightness, and it is built
// again only on a change of look or when forced.
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/glass/glass_nav_drawer.widget.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Feeds the drawer under test from a list the test owns and counts how often the drawer asks for
// it. The drawer is built once while that list is still empty, so a test fills shown afterwards
// and either forces a build or changes the look. The tests then read back rows, logo and build
// count. The look lives in the shared AppTheme instance, which the fixture sets before each test
// and puts back after it.
class SampleNavDrawer : public GlassNavDrawer {
public:
    // The build is started here because virtual calls made in the base constructor would not reach
    // these overrides.
    SampleNavDrawer() : GlassNavDrawer(QStringLiteral("assets/images/tavrel_logo"), {}, nullptr) { rebuild(); }
    QList<Place> shown;
    int taps = 0, builds = 0;
    using GlassNavDrawer::rebuild;

protected:
    QList<Place> places() override {
        ++builds;
        return shown;
    }
    QWidget* footer(QWidget* parent) override { return new QLabel(QStringLiteral("footer"), parent); }
};

// processEvents leaves deferred deletes waiting, so they are sent by hand; otherwise widgets
// released with deleteLater would still be alive when a test counts.
void settleDrawer() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct GlassNavDrawerTest : ::testing::Test {
    static void SetUpTestSuite() { AppTheme::loadFonts(); }
    void SetUp() override {
        // The instance outlives the test, so its blend time is kept for TearDown; zero makes a
        // change of look take effect without a blend.
        blend = AppTheme::instance().transitionMs;
        AppTheme::instance().transitionMs = 0;
        AppTheme::instance().mode = ThemeMode::light;
    }
    void TearDown() override {
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().removeTransparency = false;
        AppTheme::instance().transitionMs = blend;
    }
    int blend = 0;
};

TEST_F(GlassNavDrawerTest, PlacesBecomeRowsWithOneHairlineBetweenEachTwo) {
    SampleNavDrawer drawer;
    int home = 0, notes = 0;
    drawer.shown = {{"a.home", "الرئيسية", "house", [&] { ++home; }}, {"a.index", "الفهارس", "book", {}},
                    {"a.notes", "الملاحظات", "notebook-pen", [&] { ++notes; }}};
    // Forced, because the look is the same as when the constructor built the empty list.
    drawer.rebuild(true);
    drawer.resize(300, 700);
    drawer.show();
    settleDrawer();
    QStringList ids;
    for (MushafNavRow* row : drawer.rows()) ids << row->objectName();
    EXPECT_EQ(ids, QStringList({"a.home", "a.index", "a.notes"}));
    auto* card = drawer.rows()[0]->parentWidget();
    int lines = 0;
    // children() holds direct children only. Three rows must give 3 - 1 = 2 lines.
    for (QObject* child : card->children())
        if (dynamic_cast<Hairline*>(child)) ++lines;
    EXPECT_EQ(lines, 2);
    drawer.rows()[0]->click();
    drawer.rows()[1]->click();  // no action: nothing runs
    drawer.rows()[2]->click();
    EXPECT_EQ(home, 1);
    EXPECT_EQ(notes, 1);
}

TEST_F(GlassNavDrawerTest, BuiltAgainOnlyOnANewLookOrWhenForced) {
    SampleNavDrawer drawer;
    drawer.shown = {{"a.home", "الرئيسية", "house", {}}};
    drawer.show();
    settleDrawer();
    EXPECT_EQ(drawer.logoAsset(), QStringLiteral("assets/images/tavrel_logo.svg"));
    // Taken after showing has settled, so the later counts measure only what follows.
    const int built = drawer.builds;
    drawer.rebuild();  // the same look
    EXPECT_EQ(drawer.builds, built);
    drawer.rebuild(true);
    EXPECT_EQ(drawer.builds, built + 1);
    // Nothing calls rebuild from here on: the change of mode alone must cause exactly one build.
    AppTheme::instance().mode = ThemeMode::dark;
    settleDrawer();
    EXPECT_EQ(drawer.builds, built + 2);
    EXPECT_EQ(drawer.logoAsset(), QStringLiteral("assets/images/tavrel_logo_dark.svg"));
    AppTheme::instance().removeTransparency = true;
    settleDrawer();
    EXPECT_EQ(drawer.builds, built + 3);
    EXPECT_EQ(drawer.rows().size(), 1);  // the rows of the looks replaced are gone
}

}  // namespace
