/*
 * Drives the tools controller against a real offscreen navigator and a fake service, and reads the
 * results from the page stack and the analytics requests sent. Opening a section either switches a
 * mounted board or pushes a page, depending on a static count of boards and on which page is on
 * top. That count and the competition page builder are static state shared by the tests, so each
 * test has to leave them as it found them.
 */
#include "app/presentation/tools/controllers/tools.controller.h"

#include "app/presentation/tools/screens/tools_section.screen.h"
#include "tests/app/presentation/tools/tools_fixture.h"

namespace tools_testing {
namespace {

class ToolsControllerTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        // The status and rows are read when a request arrives, so a test can change them between
        // fetches.
        service.on("GET", "/v2/groups/with-stats", [this](const FakeRequest&) {
            if (groupsStatus != 200) return FakeResponse::json(QJsonObject{{"message", "down"}}, groupsStatus);
            return FakeResponse::json(groupRows);
        });
    }
    // The controller is closed and released while the navigator and services it uses still exist.
    // The loop brings the static board count back to zero, since a test may mount a board without
    // unmounting it.
    void TearDown() override {
        if (controller) controller->closeNow();
        controller.reset();
        while (ToolsController::mountedBoards() > 0) ToolsController::boardUnmounted();
        ToolsTest::TearDown();
    }
    ToolsController& make() {
        followSession();
        controller = std::make_shared<ToolsController>(competitions, std::static_pointer_cast<AuthService>(auth));
        controller->onInit();
        navtest::settle();
        return *controller;
    }
    void waitIdle() {
        EXPECT_TRUE(FakeService::waitUntil([&] { return !groups->isLoadingGroups.peek(); }));
        navtest::settle();
    }

    QJsonArray groupRows{group(1, 77, true), group(2, std::nullopt), group(3, 77, false), group(4, 12, true)};
    int groupsStatus = 200;
    std::shared_ptr<ToolsController> controller;
};

TEST_F(ToolsControllerTest, OpenSectionPushesItsPageUnlessABoardIsOnScreenUnderMain) {
    auth->signIn(77);
    ToolsController& c = make();
    waitIdle();
    c.openSection(ToolsSection::learning);
    navtest::settle();
    EXPECT_EQ(c.currentSection.peek(), ToolsSection::learning);
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/tools/learning"}));
    ASSERT_TRUE(root->findChild<QWidget*>(toolsSectionPageName(ToolsSection::learning)));
    root->nav().pop();
    navtest::settle();

    // Only the count is raised; no board widget exists. That is enough to make the controller
    // change the current section and leave the page stack alone.
    ToolsController::boardMounted();
    c.openSection(ToolsSection::challenges);
    navtest::settle();
    EXPECT_EQ(c.currentSection.peek(), ToolsSection::challenges);
    EXPECT_EQ(pageNames(), QStringList{"/main"});  // the board switches

    // A page above "/main" hides the board: the section comes as a page, every time.
    navtest::resultOf(root->nav().push("/other"));
    navtest::settle();
    c.openSection(ToolsSection::progress);
    c.openSection(ToolsSection::progress);
    navtest::settle();
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/other", "/tools/progress", "/tools/progress"}));
}

TEST_F(ToolsControllerTest, ChallengesReportTheGamesHubOnlyWhenSignedIn) {
    ToolsController& c = make();
    c.openSection(ToolsSection::challenges);
    navtest::settle();
    // Gives an unwanted event 300 ms to arrive, so the check for none does not pass merely by
    // being early.
    FakeService::waitUntil([&] { return !eventsNamed("screen_view").isEmpty(); }, 300);
    EXPECT_TRUE(eventsNamed("screen_view").isEmpty());
    EXPECT_EQ(c.currentSection.peek(), ToolsSection::challenges);

    auth->signIn(77);
    waitIdle();
    c.openSection(ToolsSection::learning);
    c.openSection(ToolsSection::challenges);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("screen_view").isEmpty(); }));
    // A second event gets the same chance to show up: learning and challenges together must report
    // exactly one screen view.
    FakeService::waitUntil([&] { return eventsNamed("screen_view").size() > 1; }, 300);
    ASSERT_EQ(eventsNamed("screen_view").size(), 1);
    EXPECT_EQ(eventsNamed("screen_view")[0].value("screen_name").toString(), QStringLiteral("games_hub"));
}

TEST_F(ToolsControllerTest, CompetitionPageOpensOnlyForALoadedCompetition) {
    ToolsController& c = make();
    int built = 0;
    ToolsController::setCompetitionPageBuilder([&](const CompetitionModel& m) {
        ++built;
        return navtest::label(m.name);
    });
    // With no competition loaded the call neither pushes a page nor runs the builder, as the final
    // count of 1 confirms.
    c.openCompetitionTopicsSheet();
    navtest::settle();
    EXPECT_EQ(pageNames(), QStringList{"/main"});
    competitions->competition = CompetitionModel{QStringLiteral("مسابقة"), {CompetitionTopic{}}};
    c.openCompetitionTopicsSheet();
    navtest::settle();
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/competition"}));
    EXPECT_EQ(built, 1);
    // The static builder captures the local counter by reference, so it is cleared before the
    // counter goes.
    ToolsController::setCompetitionPageBuilder({});
}

}  // namespace
}  // namespace tools_testing
