// The root page's moving parts on the virtual clock: the quiet loading veil of roomy layouts
// while a list step searches, the level capsule's change of size between its two forms, and the
// list column that a list (or a topic being loaded) asks for.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/presentation/roots/screens/search_details/level_capsule.widget.h"
#include "app/presentation/roots/screens/search_details/quiet_load.widget.h"
#include "platform/time/clock.h"

#include <QScrollArea>

using namespace app;
using roots_testing::RootPageTest;
using testing_support::runTask;

namespace {

class RootPageMotionTest : public RootPageTest {
protected:
    void SetUp() override {
        RootPageTest::SetUp();
        if (IsSkipped()) return;
        AppTheme::instance().reduceMotion = false;
    }
};

TEST_F(RootPageMotionTest, TheQuietVeilFadesInOverRoomyLayoutsOnly) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    SearchDetailsScreen* s = showScreen(700);
    runTask(controller->search("كتب", WordCategory::root));
    QuietLoadVeil* veil = s->quietLoad();
    ASSERT_TRUE(veil);
    EXPECT_TRUE(veil->isHidden());
    controller->isSearching = true;
    settle();
    EXPECT_FALSE(veil->isHidden());
    EXPECT_LT(veil->opacity(), 0.5);
    clock.advance(60);
    settle();
    EXPECT_GT(veil->opacity(), 0.2);
    EXPECT_LT(veil->opacity(), 1.0);
    clock.advance(80);
    settle();
    EXPECT_DOUBLE_EQ(veil->opacity(), 1.0);
    EXPECT_TRUE(veil->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(veil->geometry(), s->mainScroll()->geometry());
    controller->isSearching = false;
    settle();
    clock.advance(140);
    settle();
    EXPECT_DOUBLE_EQ(veil->opacity(), 0.0);
    EXPECT_TRUE(veil->isHidden());

    // A compact window veils nothing.
    resizeTo(390);
    controller->isSearching = true;
    settle();
    clock.advance(200);
    settle();
    EXPECT_TRUE(veil->isHidden());
    controller->isSearching = false;
}

TEST_F(RootPageMotionTest, TheCapsuleChangesSizeIn240Milliseconds) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    LevelCapsule capsule(std::nullopt, [](int) {});
    capsule.show();
    settle();
    const QSize folded = capsule.sizeHint();
    capsule.unfold();
    const QSize unfolded = capsule.targetSize();
    ASSERT_GT(unfolded.width(), folded.width());
    EXPECT_EQ(capsule.sizeHint(), folded);  // it starts where it was
    clock.advance(120);
    settle();
    EXPECT_GT(capsule.sizeHint().width(), folded.width());
    EXPECT_LT(capsule.sizeHint().width(), unfolded.width());
    clock.advance(130);
    settle();
    EXPECT_EQ(capsule.sizeHint(), unfolded);
    EXPECT_FALSE(capsule.isResizing());
    // With reduced motion the change is at once.
    AppTheme::instance().reduceMotion = true;
    capsule.fold();
    EXPECT_EQ(capsule.sizeHint(), capsule.targetSize());
}

TEST_F(RootPageMotionTest, AListOrALoadingTopicAsksForTheListColumn) {
    SearchDetailsScreen* s = showScreen(1440);
    runTask(controller->search("كتب", WordCategory::root));
    EXPECT_EQ(s->currentLayout().listWidth, 0);
    QList<RootModel> rows{{QString("كتب"), QString("كتب"), 1}, {QString("قول"), QString("قول"), 1}};
    controller->listContext = IndexGroupList("g", "g", rows, WordCategory::root);
    settle();
    EXPECT_EQ(s->currentLayout().listWidth, 288);
    resizeTo(1200);
    EXPECT_EQ(s->currentLayout().listWidth, 0);  // below 1280 the stepper stands for it
    controller->listContext = NoRootList;
    settle();
    resizeTo(1440);
    EXPECT_EQ(s->currentLayout().listWidth, 0);
}

}  // namespace
