/*
 * Drives the onboarding controller with real analytics classes, memory storage and a fake events
 * endpoint. A move on the controller goes through the registered analytics service, the events
 * service, the repository and the HTTP helper to the fake, whose recorded requests the tests read
 * back as short lines. A counter stands in for the sign-in sheet. The registry and the sheet hook
 * are shared by the whole process, so the fixture fills them before each test and clears them
 * afterwards. Tests that depend on delays install a virtual clock before they make the controller.
 */
#include "app/data/services/coach.service.h"
#include "app/presentation/onboarding/controllers/onboarding.controller.h"

#include "app/composition/routes/routes.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/offline/offline_seeder.h"
#include "tests/support/async.h"
#include "test_dirs.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/presentation/shared/launch/lens_splash.overlay.h"
#include "app/presentation/onboarding/onboarding.screen.h"
#include "app/presentation/onboarding/widgets/jewels_onboarding.widget.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/app/infrastructure/support.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

namespace {

// The real analytics road down to a fake events endpoint.
class OnboardingControllerTest : public ::testing::Test {
protected:
    OnboardingControllerTest()
        : http(BuildSettingsObject::local(service.port()), &storage), repository(&http), events(&repository) {
        // This and the theme reset come before any controller or screen is made, so each test
        // starts from the same directories and theme.
        test::useBuildDataDir();
        test::resetTheme();
        service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        platform::Registry::instance().put(std::make_shared<AnalyticsService>(&events));
        // The storage is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would delete an object that was not allocated on its own.
        platform::Registry::instance().put<StorageProvider>(std::shared_ptr<StorageProvider>(&storage, [](auto*) {}));
        // The hook captures this fixture and outlives it unless cleared, which is why the
        // destructor sets it back to null.
        OnboardingController::showAuthSheet() = [this] { ++authSheets; };
    }
    // The body runs before the members are destroyed, so the registry drops the analytics service,
    // which was given a pointer to events, while events still exists.
    ~OnboardingControllerTest() override {
        OnboardingController::showAuthSheet() = nullptr;
        platform::Registry::instance().reset();
        LensSplashOverlay::resetPlayedForTests();
    }

    // "name step_index direction step_count" of every event, once n have arrived, sorted: sends
    // run side by side and may reach the service in any order.
    QStringList sent(int n) {
        // Waits for at least n events. A surplus event that has already arrived is listed too and
        // makes the comparison fail.
        EXPECT_TRUE(FakeService::waitUntil([&] { return service.count("POST", "/v2/events") >= n; }));
        QStringList out;
        for (const auto& r : service.requests("POST", "/v2/events")) {
            const QJsonObject e = r.jsonObject();
            const QJsonObject p = e.value("properties").toObject();
            QString line = e.value("eventName").toString();
            // Only properties the event carries are added, in this fixed order: a step event reads
            // "onboarding_step_viewed 1 forward", a completion with step_count 3 reads
            // "onboarding_completed 3", and a start is the bare name.
            for (const char* k : {"step_index", "direction", "step_count"}) {
                if (p.contains(k)) line += QLatin1Char(' ') + p.value(k).toVariant().toString();
            }
            out << line;
        }
        out.sort();
        return out;
    }
    // Puts the expected lines in the order sent() uses, so a test can write them in the order of
    // its moves. Repeated lines stay, so their number is compared as well.
    static QStringList sorted(QStringList lines) {
        lines.sort();
        return lines;
    }

    // Declaration order matters: http needs the port of service and the address of storage,
    // repository needs http, and events needs repository. Destruction runs the other way, so each
    // is gone before what it points to.
    FakeService service;
    testing_support::MemoryStorageProvider storage;
    HttpHelperImpl http;
    EventsRepository repository;
    EventsService events;
    int authSheets = 0;
};

}  // namespace

// Six events are expected from nine calls: onInit sends the start and the view of page 0, and the
// four moves that change the page send one each. The ignored calls must send nothing.
TEST_F(OnboardingControllerTest, MovesAndTheirEvents) {
    OnboardingController c;
    c.onInit();
    c.goPrev();     // nothing on page 0
    c.goNext();     // 1 forward
    c.goTo(1);      // the current page: nothing
    c.goTo(3);      // outside: nothing
    c.goTo(-1);
    c.goPrev();     // 0 backward
    c.goTo(2);      // 2 forward
    c.goTo(0);      // 0 backward
    EXPECT_EQ(c.index.peek(), 0);
    EXPECT_EQ(sent(6), sorted({"onboarding_started", "onboarding_step_viewed 0 forward", "onboarding_step_viewed 1 forward",
                               "onboarding_step_viewed 0 backward", "onboarding_step_viewed 2 forward",
                               "onboarding_step_viewed 0 backward"}));
    EXPECT_EQ(authSheets, 0);
}

TEST_F(OnboardingControllerTest, NextOnTheLastPageCompletesSkipDoesNot) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    // onInit is not called here, so no start event and no view of page 0 are sent; the move to
    // page 2 is the first event.
    OnboardingController c;
    c.goTo(2);
    c.finish();  // skip
    EXPECT_EQ(storage.getBool(CoachSettings::finishedOnboarding.storageKey()), std::optional<bool>(true));
    // The delay is pinned from both sides: one millisecond short of it the sheet has not been
    // asked for, and the next millisecond asks for it once.
    clock.advance(OnboardingController::kAuthSheetDelayMs - 1);
    EXPECT_EQ(authSheets, 0);
    clock.advance(1);
    EXPECT_EQ(authSheets, 1);
    // Finishing again through the last page asks for the sheet a second time and sends the
    // completion event, which the skip above did not.
    c.goNext();  // the last page's next
    clock.advance(OnboardingController::kAuthSheetDelayMs);
    EXPECT_EQ(authSheets, 2);
    EXPECT_EQ(sent(2), sorted({"onboarding_step_viewed 2 forward", "onboarding_completed 3"}));
}

TEST_F(OnboardingControllerTest, TheRouteEndsInMainWithTheFlagStored) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    LensSplashOverlay::resetPlayedForTests();
    platform::NavRoot root;
    root.nav().setAnimationsEnabled(false);
    root.resize(400, 760);
    root.start(appRoutes(), QString::fromLatin1(Routes::kOnboarding));
    root.show();
    auto* screen = root.findChild<OnboardingScreen*>();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    // Seventy-five steps of 16 ms, 1200 ms in all, so that whatever is animated sees many small
    // frames and not one jump. The keys below are sent only once the body reports that it has
    // landed.
    for (int t = 0; t < 1200; t += 16) clock.advance(16);
    ASSERT_TRUE(screen->body()->isLanded());
    // Left is forward here: the first two presses go to pages 1 and 2, and the third, on the last
    // page, completes the tour.
    for (int i = 0; i < 3; ++i) QTest::keyClick(screen->body(), Qt::Key_Left);
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(root.nav().current().name, QString::fromLatin1(Routes::kMain));
    EXPECT_EQ(storage.getBool(CoachSettings::finishedOnboarding.storageKey()), std::optional<bool>(true));
    const QStringList events = sent(5);
    EXPECT_EQ(events, sorted({"onboarding_started", "onboarding_step_viewed 0 forward", "onboarding_step_viewed 1 forward",
                              "onboarding_step_viewed 2 forward", "onboarding_completed 3"}));
    // The sheet is still asked for after the route has changed to the main one.
    clock.advance(OnboardingController::kAuthSheetDelayMs);
    EXPECT_EQ(authSheets, 1);
}

// The tour states the counts of the shipped data: its roots, and the scenes' root's own
// occurrences, verses and forms; without a store it states none.
TEST_F(OnboardingControllerTest, TheCountsComeFromTheShippedData) {
    {
        // No offline database is registered yet, so the facts keep their default values and the
        // body of the second page must hold no digit.
        OnboardingController bare;
        bare.onInit();
        EXPECT_EQ(bare.facts.peek(), OnboardingFacts{});
        const QString text = OnboardingController::pages(bare.facts.peek().rootCount).value(1).body;
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[0-9]")))) << text.toStdString();
    }
    const QString assets = testdirs::data();
    if (!QFileInfo::exists(assets + QLatin1Char('/') + QLatin1String(kSeedDatabaseAsset)))
        FAIL() << "the seed database has not been built";
    // Declared before the database, so the directory is removed only after the local handle to it
    // is gone.
    QTemporaryDir support;
    setAppSupportDirectoryOverride(support.path());
    setOfflineAssetRootOverride(assets);
    auto db = std::make_shared<OfflineDatabase>();
    testing_support::runTask(db->init());
    platform::Registry::instance().put<OfflineDatabase>(db);
    OfflineRootsReader reader(*db);
    const auto ilm = testing_support::runTask(reader.loadRootSummaryByRootKey(QStringLiteral("علم")));
    // Both the record and its count are checked here because the comparison of forms below
    // dereferences them.
    ASSERT_TRUE(ilm && ilm->uniqueFormsCount);
    {
        // The inner scope ends the controller before the database is taken out of the registry.
        OnboardingController c;
        c.onInit();
        // The counts arrive after onInit has returned, so they are read only once the root count
        // is set.
        ASSERT_TRUE(FakeService::waitUntil([&] { return c.facts.peek().rootCount.has_value(); }));
        const OnboardingFacts f = c.facts.peek();
        EXPECT_EQ(f.rootCount, std::optional<int>(1642));
        EXPECT_EQ(f.occurrences, std::optional<int>(854));
        EXPECT_EQ(f.verses, std::optional<int>(728));
        // The forms are compared with what the reader gives for the same root, while the other
        // counts are fixed numbers that must change with the seed.
        EXPECT_EQ(f.forms, std::optional<int>(int(*ilm->uniqueFormsCount)));
        EXPECT_EQ(OnboardingController::pages(f.rootCount).value(1).body,
                  QStringLiteral("ابحث في 1,642 جذرًا قرآنيًا، وتتبّع مواضع كل جذر وآياته وصيغه."));
    }
    // The registry entry and both overrides are shared by the process and would otherwise reach
    // the tests that follow.
    platform::Registry::instance().remove<OfflineDatabase>({}, true);
    setAppSupportDirectoryOverride({});
    setOfflineAssetRootOverride({});
}
