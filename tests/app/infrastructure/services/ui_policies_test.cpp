/*
 * Checks orientation, edge-to-edge and review-prompt policies against fakes that count what is
 * asked of the platform. UiPoliciesTest installs one FakeUiRequests for the process, because
 * OrientationService and WindowChrome are called through static functions and send their requests
 * there. The review tests use a Review bundle, which joins a service with in-memory storage and a
 * virtual clock, so days pass by advancing that clock. DesktopUiRequests is the exception: it runs
 * against a real window to show that it leaves the window alone.
 */
#include "app/infrastructure/services/app_review_prompt.service.h"
#include "app/infrastructure/services/orientation.service.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <QScreen>
#include <QApplication>

using namespace app;
using testing_support::runTask;

namespace {

// Counts an edge-to-edge request even when it answers false, so a test can tell a repeated attempt
// from a completed one. Neither coroutine suspends, so its effect is visible as soon as the call
// returns.
class FakeUiRequests final : public PlatformUiRequests {
public:
    double shortestSide = 0;
    bool edgeAnswers = true;
    int edgeRequests = 0;
    QList<OrientationSet> orientationRequests;
    QCoro::Task<bool> setEdgeToEdge() override {
        ++edgeRequests;
        co_return edgeAnswers;
    }
    QCoro::Task<> setPreferredOrientations(OrientationSet set) override {
        orientationRequests.append(set);
        co_return;
    }
    double screenShortestSide() override { return shortestSide; }
};

class UiPoliciesTest : public ::testing::Test {
protected:
    // Both services keep static state, so they are reset before and after each test; otherwise an
    // applied mode or a chosen orientation would carry over.
    void SetUp() override {
        setPlatformUiRequests(fake);
        WindowChrome::resetForTests();
        OrientationService::resetForTests();
    }
    void TearDown() override {
        setPlatformUiRequests(nullptr);
        OrientationService::resetForTests();
        WindowChrome::resetForTests();
    }
    // GoogleTest builds a new fixture object for each test, so the counters start at zero.
    std::shared_ptr<FakeUiRequests> fake = std::make_shared<FakeUiRequests>();
};

}  // namespace

TEST_F(UiPoliciesTest, TheDefaultFollowsTheDisplaysShortestSide) {
    struct Case { double side; OrientationSet expected; };
    // The limit is 600 and belongs to the rotating side: 599 gives portrait, 600 gives rotation. A
    // side of 0 falls to portrait.
    const Case cases[] = {
        {599, OrientationService::portraitSet()}, {600, OrientationService::rotationSet()},
        {0, OrientationService::portraitSet()}, {1080, OrientationService::rotationSet()},
    };
    for (const Case& c : cases) {
        fake->orientationRequests.clear();
        fake->shortestSide = c.side;
        runTask(OrientationService::restoreAppDefault());
        // Asserted rather than expected, because last() on an empty list is invalid.
        ASSERT_EQ(fake->orientationRequests.size(), 1);
        EXPECT_EQ(fake->orientationRequests.last(), c.expected) << c.side;
    }
}

TEST_F(UiPoliciesTest, AScreenThatLeavesTheDefaultIsNotOverriddenByMetricChanges) {
    fake->shortestSide = 500;
    runTask(OrientationService::restoreAppDefault());
    // An explicit choice takes the service off the default, and from here metric changes must not
    // ask for anything.
    runTask(OrientationService::allowRotation());  // the reader opens
    EXPECT_FALSE(OrientationService::followsDefault());
    fake->orientationRequests.clear();
    fake->shortestSide = 900;
    // Going from 500 to 900 crosses the limit of 600, yet the screen's own choice stands.
    OrientationService::_metricsChanged();
    EXPECT_TRUE(fake->orientationRequests.isEmpty());
    // Restoring measures the display again: the side is now 900, so the answer is rotation, not
    // the portrait chosen earlier at 500.
    runTask(OrientationService::restoreAppDefault());  // the reader closes
    EXPECT_EQ(fake->orientationRequests.last(), OrientationService::rotationSet());
    // Back on the default, a real change of the decision asks again; a non-change does not.
    fake->orientationRequests.clear();
    // 950 is on the same side of 600 as 900, so the decision is unchanged. The later 400 falls
    // below and causes exactly one portrait request.
    fake->shortestSide = 950;
    OrientationService::_metricsChanged();
    EXPECT_TRUE(fake->orientationRequests.isEmpty());
    fake->shortestSide = 400;
    OrientationService::_metricsChanged();
    EXPECT_EQ(fake->orientationRequests, QList<OrientationSet>{OrientationService::portraitSet()});
    runTask(OrientationService::lockLandscape());
    EXPECT_EQ(fake->orientationRequests.last(), OrientationService::landscapeSet());
}

TEST_F(UiPoliciesTest, UiModeIsAskedAgainUntilARequestCompletes) {
    fake->edgeAnswers = false;
    runTask(WindowChrome::applyUiMode());
    // The first request answered false, so the mode is still unapplied and this call asks a second
    // time. The third request succeeds, and the fourth call sends none, which leaves the count at
    // 3.
    WindowChrome::reassertUiMode();
    EXPECT_EQ(fake->edgeRequests, 2);
    EXPECT_FALSE(WindowChrome::uiModeApplied());
    fake->edgeAnswers = true;
    WindowChrome::reassertUiMode();
    EXPECT_TRUE(WindowChrome::uiModeApplied());
    WindowChrome::reassertUiMode();
    EXPECT_EQ(fake->edgeRequests, 3);
}

TEST(DesktopUiRequestsTest, AnswersAtOnceAndChangesNothing) {
    QWidget window;
    window.resize(300, 500);
    window.show();
    // Lets the window finish showing before its geometry is recorded, so that a later difference
    // would come from the requests.
    QApplication::processEvents();
    const QRect before = window.geometry();
    const Qt::WindowStates state = window.windowState();
    DesktopUiRequests desktop;
    EXPECT_TRUE(runTask(desktop.setEdgeToEdge()));
    runTask(desktop.setPreferredOrientations(OrientationService::portraitSet()));
    QApplication::processEvents();
    EXPECT_EQ(window.geometry(), before);
    EXPECT_EQ(window.windowState(), state);
    // The display the window is on decides, not the window's own size.
    const QSize screen = window.screen()->size();
    EXPECT_EQ(desktop.screenShortestSide(), std::min(screen.width(), screen.height()));
    // 300 is the window's own shorter side; getting it here would mean that the window was
    // measured instead of the display.
    EXPECT_NE(desktop.screenShortestSide(), 300);
}

namespace {

// failing wins over available. The exception is thrown inside the coroutine, so it reaches the
// service when the task is awaited.
class FakeReviewFacility final : public ReviewFacility {
public:
    bool available = true;
    bool failing = false;
    int prompts = 0;
    QCoro::Task<bool> isAvailable() override {
        if (failing) throw std::runtime_error("store gone");
        co_return available;
    }
    void requestReview() override { ++prompts; }
};

// The order of the members matters. The virtual clock is installed before the service is built,
// and storage and facility exist before the service's initializer uses them. Destruction runs in
// reverse, so the service goes first, while the clock is still there.
struct Review {
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    std::shared_ptr<testing_support::MemoryStorageProvider> storage = std::make_shared<testing_support::MemoryStorageProvider>();
    std::shared_ptr<FakeReviewFacility> facility = std::make_shared<FakeReviewFacility>();
    AppReviewPromptService service{storage, facility};
    qint64 now() const { return clock.now().toMSecsSinceEpoch(); }
};

constexpr qint64 kDay = 86'400'000;

}  // namespace

TEST(AppReviewPromptTest, PromptsAtMostOnceEverySevenDays) {
    Review r;
    runTask(r.service.maybeRequestReview());
    EXPECT_EQ(r.facility->prompts, 1);
    EXPECT_EQ(r.storage->getInt(AppReviewSettings::lastPrompt.storageKey()), r.now());
    // One millisecond short of seven days is still too early. The next advance(1) reaches
    // 604,800,000 ms after the stored prompt, and the limit itself counts as passed.
    r.clock.advance(7 * kDay - 1);
    runTask(r.service.maybeRequestReview());
    EXPECT_EQ(r.facility->prompts, 1);
    r.clock.advance(1);
    runTask(r.service.maybeRequestReview());
    EXPECT_EQ(r.facility->prompts, 2);
}

TEST(AppReviewPromptTest, AFutureStoredTimeWaitsUntilSevenDaysPastIt) {
    Review r;
    // The stored time lies two days ahead, so the wait ends at 2 + 7 = 9 days. After 8 days only 6
    // have passed since it; one more day makes 7.
    r.storage->setInt(AppReviewSettings::lastPrompt.storageKey(), r.now() + 2 * kDay);
    runTask(r.service.maybeRequestReview());
    r.clock.advance(8 * kDay);
    runTask(r.service.maybeRequestReview());
    EXPECT_EQ(r.facility->prompts, 0);
    r.clock.advance(1 * kDay);
    runTask(r.service.maybeRequestReview());
    EXPECT_EQ(r.facility->prompts, 1);
}

TEST(AppReviewPromptTest, WithoutAFacilityNothingIsShownOrStored) {
    // Covers a facility that says no and one that throws. The error must not leave the service,
    // and no time is stored, because a prompt that was not shown should not start the seven-day
    // wait.
    for (bool failing : {false, true}) {
        Review r;
        r.facility->available = false;
        r.facility->failing = failing;
        runTask(r.service.maybeRequestReview());
        EXPECT_EQ(r.facility->prompts, 0);
        EXPECT_FALSE(r.storage->contains(AppReviewSettings::lastPrompt.storageKey()));
    }
    Review desktop;
    // A second service over the bundle's storage, so the bundle's own fake facility plays no part
    // here.
    AppReviewPromptService onDesktop(desktop.storage, std::make_shared<UnavailableReviewFacility>());
    runTask(onDesktop.maybeRequestReview());
    EXPECT_FALSE(desktop.storage->contains(AppReviewSettings::lastPrompt.storageKey()));
}

TEST(AppReviewPromptTest, SoonWaits350MillisecondsAndPendingFlagIsConsumed) {
    Review r;
    r.service.maybeRequestReviewSoon();
    // Advancing the virtual clock runs the timers that fall due, so nothing has to be awaited: 349
    // ms is too early, and one more makes 350.
    r.clock.advance(349);
    EXPECT_EQ(r.facility->prompts, 0);
    r.clock.advance(1);
    EXPECT_EQ(r.facility->prompts, 1);

    // A new bundle has its own empty storage, so the prompt just recorded in r cannot hold this
    // one back.
    Review p;
    runTask(p.service.maybePromptIfPendingRootView());
    EXPECT_EQ(p.facility->prompts, 0);
    // The flag lets one prompt through and is then stored as false, so the next root view does not
    // prompt again.
    p.storage->setBool(AppReviewSettings::pendingRootPrompt.storageKey(), true);
    runTask(p.service.maybePromptIfPendingRootView());
    EXPECT_EQ(p.facility->prompts, 1);
    EXPECT_EQ(p.storage->getBool(AppReviewSettings::pendingRootPrompt.storageKey()), false);
}
