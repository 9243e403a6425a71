// The roots tab at start: its root page is made after the first frame, or at once when a root is
// shown before that, and either way it is the page the tab shows for a root.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/presentation/roots/screens/roots.screen.h"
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
