// The roots tab at start: its root page is made after the first frame, or at once when a root is
// shown before that, and either way it is the page the tab shows for a root.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/presentation/roots/screens/roots.screen.h"
#include "app/presentation/roots/screens/search_details/level_capsule.widget.h"
#include "platform/async/frame.h"

using namespace app;
using roots_testing::RootPageTest;
using testing_support::runTask;

TEST_F(RootPageTest, TheRootsTabMakesItsRootPageAfterTheFirstFrameAndShowsItForARoot) {
    RootsScreen tab;
    EXPECT_FALSE(tab.details());  // the home is all the first frame shows
    // Work that waits for the first frame (the start's own report, its held requests) runs first.
    bool madeBeforeTheFrameWork = true;
    platform::afterNextFrame([&] { madeBeforeTheFrameWork = tab.details() != nullptr; });
    tab.resize(1280, 860);
    tab.show();
    settle();
    EXPECT_FALSE(madeBeforeTheFrameWork);
    QWidget* page = tab.details();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(tab.currentPane(), 1);
    runTask(controller->search(QStringLiteral("قول"), WordCategory::root));
    settle();
    EXPECT_EQ(tab.currentPane(), 2);
    EXPECT_EQ(tab.details(), page);  // made once
    EXPECT_TRUE(page->isVisible());
}

TEST_F(RootPageTest, ARootShownBeforeTheFirstFrameGetsItsPageAtOnce) {
    runTask(controller->search(QStringLiteral("قول"), WordCategory::root));
    ASSERT_TRUE(controller->root.peek().has_value());
    RootsScreen tab;
    ASSERT_TRUE(tab.details());
    EXPECT_EQ(tab.currentPane(), 2);
    tab.resize(1280, 860);
    tab.show();
    settle();
    EXPECT_TRUE(tab.details()->isVisible());
}

TEST_F(RootPageTest, ARootPageMadeHiddenPlacesItsCapsuleAndTheBarItsLogoBesideThePills) {
    RootsScreen tab;
    tab.resize(1280, 860);
    tab.show();
    settle();
    runTask(controller->search(QStringLiteral("قول"), WordCategory::root));
    settle();
    QWidget* page = tab.details();
    ASSERT_TRUE(page && page->isVisible());
    // Laid out while hidden, the capsule still floats at the foot of the page, not its corner.
    auto* capsule = page->findChild<LevelCapsule*>();
    ASSERT_TRUE(capsule && capsule->isVisible());
    EXPECT_GT(capsule->geometry().top(), page->height() / 2);
    auto* logo = tab.findChild<QWidget*>(QStringLiteral("roots.logo"));
    ASSERT_TRUE(logo && logo->isVisible());
    EXPECT_GT(logo->width(), 0);
    EXPECT_GE(logo->y(), 0);
    EXPECT_LE(logo->geometry().bottom(), logo->parentWidget()->height() - 1);
    for (QWidget* other : logo->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != logo && other->isVisible()) {
            EXPECT_FALSE(logo->geometry().intersects(other->geometry())) << other->metaObject()->className();
        }
}
