/*
 * Drives the settings and about screens, their controllers and the offline update row inside a
 * test world with its own storage, HTTP service and navigation root. Most tests pick a signed-in
 * or guest session, register the services the screen will look up, push the route, let the event
 * loop settle, and then read labels and widgets by object name. The offline tests write download
 * rows into a real database, which the settings controller reads back as busy state and progress.
 * Theme, support folder and service registry are process-wide, so what a test puts there has to be
 * in place before the screen opens.
 */
#include "app/data/services/offline/offline_data_update.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/download_task_dao.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/services/definition_sources_catalog.service.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/about/about.screen.h"
#include "app/presentation/download_manager/download_manager.screen.h"
#include "app/presentation/download_manager/widgets/download_scroll_list.widget.h"
#include "app/presentation/download_manager/widgets/download_section_body.widget.h"
#include "app/presentation/groups/group_info.screen.h"
#include "app/presentation/groups/user_groups.screen.h"
#include "app/presentation/about/controllers/about.controller.h"
#include "app/presentation/settings/controllers/settings.controller.h"
#include "app/presentation/settings/settings.screen.h"
#include "app/presentation/settings/widgets/appearance_pickers.widget.h"
#include "platform/sql/sqlite.h"
#include "platform/storage/key_value_container.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/notes/account_fixture.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace app;
using account_testing::AccountWorld;
using testing_support::runTask;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::saveShot;

namespace {

// An empty optional leaves its key out of the map, which is a different input from a stored 0. For
// example row("running", std::nullopt, 10) has a state and bytes_received but no bytes_total, so
// the size of that pack is unknown.
QVariantMap row(const char* state, std::optional<qint64> total, std::optional<qint64> received) {
    QVariantMap m{{"state", QString::fromLatin1(state)}};
    if (total) m.insert("bytes_total", *total);
    if (received) m.insert("bytes_received", *received);
    return m;
}

// The downloads' side of the update, as the coordinator will answer it.
struct FakeCoordinator final : OfflineDataUpdateCoordinator {
    bool answer = true;
    bool throws = false;
    int calls = 0;
    // Runs before the answer is returned, so rows it writes are already in the database when the
    // caller resumes.
    std::function<void()> onEnqueue;
    QCoro::Task<bool> enqueueOfflineDataUpdate() override {
        ++calls;
        // The function is a coroutine, so the exception is kept in the task and comes out where
        // the caller awaits it, not at the call itself.
        if (throws) throw std::runtime_error("queue not ready");
        if (onEnqueue) onEnqueue();
        co_return answer;
    }
};

// Collects the text of each label with this object name below the widget, hidden ones included,
// since findChildren does not look at visibility. Comparing the result with a one-element list
// therefore also checks that exactly one such label exists.
QStringList texts(QWidget* w, const char* name) {
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>(name)) out << l->text();
    return out;
}

}  // namespace

// With no choice made, the sign-in state decides the pane: profile for a user, theme mode for a
// guest. A destination that is personal, or not in the list, falls back to that same default,
// while a shared one such as downloads is kept.
TEST(SettingsDestinationTest, ListedAndResolvedBySignIn) {
    using D = SettingsDestination;
    EXPECT_EQ(SettingsDestinations::resolve(std::nullopt, true), D::profile);
    EXPECT_EQ(SettingsDestinations::resolve(std::nullopt, false), D::themeMode);
    EXPECT_EQ(SettingsDestinations::resolve(D::notifications, false), D::themeMode) << "signing out leaves a personal pane";
    EXPECT_EQ(SettingsDestinations::resolve(D::downloads, false), D::downloads);
    EXPECT_EQ(SettingsDestinations::resolve(D::widgetTint, true), D::profile) << "never listed here";
}

// Runs the row reader on lists of download rows and checks the three values the update row is
// drawn from: progress, active and failed.
TEST(SettingsUpdateRowsTest, ProgressIsKnownOnlyWhenEveryRowHasASize) {
    struct Case {
        QList<QVariantMap> rows;
        std::optional<double> progress;
        bool active, failed;
        QString subtitle;
    };
    // Progress is the sum of received over the sum of totals: 50 + 300 of 100 + 300 is 0.875,
    // shown as 88. One missing total makes it unknown. Receiving 40 of 10 is capped at 1.0, and a
    // total of 0 gives no progress instead of a division by zero. A cancelled row beside a
    // completed one counts as a failure. Unknown states still add their bytes, 2 of 8 being 0.25,
    // but are neither active nor failed.
    const Case cases[] = {
        {{row("running", 100, 50), row("queued", 300, 300)}, 350.0 / 400, true, false, "جارٍ التحديث… 88٪"},
        {{row("running", std::nullopt, 10), row("queued", 300, 0)}, std::nullopt, true, false, "جارٍ التحديث…"},
        {{row("pendingIngest", 10, 40)}, 1.0, true, false, "جارٍ التحديث… 100٪"},
        {{row("completed", 10, 10), row("cancelled", 5, 1)}, 11.0 / 15, false, true, {}},
        {{row("failed", 0, 0)}, std::nullopt, false, true, {}},
        {{row("", 4, 1), row("weird", 4, 1)}, 0.25, false, false, {}},
        {{}, std::nullopt, false, false, {}},
    };
    for (const Case& c : cases) {
        const OfflineUpdatePoll poll = readOfflineUpdateRows(c.rows);
        EXPECT_EQ(poll.progress, c.progress);
        EXPECT_EQ(poll.active, c.active);
        EXPECT_EQ(poll.failed, c.failed);
        // Rows that are not active leave the subtitle empty in the table, which skips this check
        // for them.
        if (!c.subtitle.isEmpty()) { EXPECT_EQ(SettingsController::updatingSubtitle(poll.progress), c.subtitle); }
    }
    // 0.125 is exact in binary, so 12.5 is a true tie; rounding halves to even would give 12 here.
    EXPECT_EQ(SettingsController::updatingSubtitle(0.125), QStringLiteral("جارٍ التحديث… 13٪")) << "halves away from zero";
}

class SettingsTest : public ::testing::Test {
protected:
    AccountWorld world;
    // Fonts and theme are installed once for the whole suite, before the first test builds a
    // widget.
    static void SetUpTestSuite() {
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    // Runs while the world member is still alive. The theme object and the support folder override
    // belong to the process, so a dark mode or a test folder left set here would carry over into
    // the next test.
    void TearDown() override {
        AppTheme::instance().mode = ThemeMode::system;
        AppTheme::instance().removeTransparency = false;
        setAppSupportDirectoryOverride({});
    }
    // Builds a navigation root of the given size, pushes the settings route and returns the screen
    // found under it, or null if the route built none. The size matters: the wide tests find the
    // detail pane beside the list, the 420 wide ones work with the rows alone.
    SettingsScreen* open(QSize size) {
        auto& nav = world.nav(size);
        navtest::resultOf(nav.push("/settings"));
        navtest::settle();
        return world.root->findChild<SettingsScreen*>();
    }
    // A real offline database in the test's folder, with the two pack rows as the test sets them.
    OfflineDatabase* offlineDatabase() {
        // The folder has to be overridden before init(), so that the database is opened in the
        // test's own folder.
        setAppSupportDirectoryOverride(world.session.dir.filePath("support"));
        auto db = std::make_shared<OfflineDatabase>();
        runTask(db->init());
        // The registry keeps the shared owner, so the raw pointer handed back stays valid for as
        // long as the database is registered.
        return platform::Registry::instance().put<OfflineDatabase>(db);
    }
    // Brings the row for one pack to the given state and byte counts, adding the row if it is
    // missing. Calling it twice with the same key moves the same row on, as the update test does
    // to go from running to completed.
    void setRow(OfflineDatabase* db, const char* key, DownloadTaskState state, qint64 total, qint64 received) {
        const QString k = QString::fromLatin1(key);
        runTask(db->database().run([k, state, total, received](platform::sql::Database& d) {
            DownloadTaskDao dao(d);
            qint64 id = 0;
            // Looks the row up first, so a later call does not queue a second task for the same
            // asset.
            if (auto existing = dao.getByAssetKey(k)) id = existing->value("id").toLongLong();
            else id = dao.insertQueued(k, QStringLiteral("roots"), QStringLiteral("https://example.invalid/pack"));
            // A new row starts as queued and gets its real state here, so new and existing rows go
            // through the same last step.
            dao.updateState(id, state, {.bytesReceived = received, .bytesTotal = total});
        }));
    }
};

// A guest on a wide window: the theme pane is the default, a picked mode takes effect at once and
// is stored, and two more rows are then used from the same screen.
TEST_F(SettingsTest, SignedOutWideShowsTheThemePaneAndPickingDarkAppliesLiveAndPersists) {
    world.signedOut();
    SettingsScreen* s = open({1200, 800});
    ASSERT_TRUE(s);
    EXPECT_EQ(texts(s, "detailTitle"), QStringList{QStringLiteral("نمط الألوان")});
    EXPECT_FALSE(s->findChild<QWidget*>("rowProfile")) << "no personal section for a guest";
    EXPECT_TRUE(s->findChild<QWidget*>("settingsSignInCard"));
    auto* options = s->findChild<ThemeModeOptions*>();
    ASSERT_TRUE(options);
    options->pick(ThemeMode::dark);
    navtest::settle();
    EXPECT_EQ(AppTheme::instance().mode.peek(), ThemeMode::dark) << "the whole app follows at once";
    EXPECT_TRUE(AppTheme::instance().target().isDark());
    // A guest's list carries one row with a value, the theme mode, so the list of values holds
    // just the new name.
    EXPECT_EQ(texts(s, "rowValue"), QStringList{QStringLiteral("داكن")});
    // A new run reads the same file.
    platform::storage::KeyValueContainer::flushAll();
    // A second container on the same folder, opened after the flush, so the choice is read from
    // what was written and not from the memory of the first one.
    auto reopened = StorageProviderImpl::open(kMainStorageName, world.session.dir.path());
    // A separate service over the reopened storage; sharing the world's service would prove
    // nothing, as it already holds the dark mode.
    SettingsService again(std::make_shared<SettingsRepository>(reopened));
    again.onInit();
    // Loading may finish after onInit() returns, so the value is polled for up to two seconds. The
    // result of the wait is not used, because the next line checks the value itself.
    testing_support::FakeService::waitUntil([&] { return again.themeMode.peek() == ThemeMode::dark; }, 2000);
    EXPECT_EQ(again.themeMode.peek(), ThemeMode::dark);
    // Pins the stored number for dark. Changing it would make settings already saved on a device
    // read as another mode.
    EXPECT_EQ(reopened->getInt("theme_mode"), 2);

    // The transparency switch, and choosing the offline data.
    QTest::mouseClick(s->findChild<QWidget*>("rowTransparency"), Qt::LeftButton, {}, QPoint(30, 20));
    navtest::settle();
    // Both sides are checked: the settings service that keeps the switch and the theme object that
    // the widgets paint from.
    EXPECT_TRUE(world.settings->removeTransparency.peek());
    EXPECT_TRUE(AppTheme::instance().removeTransparency.peek());
    QTest::mouseClick(s->findChild<QWidget*>("rowDownloads"), Qt::LeftButton, {}, QPoint(30, 20));
    navtest::settle();
    EXPECT_EQ(texts(s, "detailTitle"), QStringList{QStringLiteral("البيانات دون اتصال")});
}

// A signed-in user on a wide window: the profile pane comes first, and signing out goes through a
// dialog that is first cancelled and then confirmed.
TEST_F(SettingsTest, SignedInWideStartsOnTheProfileAndSignOutAsksFirst) {
    world.signIn();
    SettingsScreen* s = open({1200, 800});
    EXPECT_EQ(texts(s, "detailTitle"), QStringList{QStringLiteral("ملفي الشخصي")});
    EXPECT_TRUE(s->findChild<QWidget*>("profilePane")) << "the profile form itself, beside the list";
    EXPECT_EQ(texts(s, "settingsUserName"), QStringList{QStringLiteral("أحمد Saleh")});
    QTest::mouseClick(s->findChild<QWidget*>("rowNotifications"), Qt::LeftButton, {}, QPoint(30, 20));
    navtest::settle();
    EXPECT_TRUE(s->findChild<QWidget*>("notificationPreferencesPane"));
    // "إلغاء" leaves the session as it is.
    QTest::mouseClick(s->findChild<QWidget*>("rowSignOut"), Qt::LeftButton, {}, QPoint(30, 20));
    navtest::settle();
    // The dialog is looked up under the navigation root, not under the settings screen, as it is
    // shown above it.
    auto* dialog = world.root->findChild<QWidget*>("confirmDialog");
    ASSERT_TRUE(dialog);
    // The cancel button is picked by its text, while the confirming one further down has an object
    // name.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("إلغاء")) QTest::mouseClick(b, Qt::LeftButton);
    navtest::settle();
    EXPECT_TRUE(platform::find<AuthService>()->isLoggedIn.peek());
    // Confirming signs out; the screen shows its guest form and the theme pane.
    QTest::mouseClick(s->findChild<QWidget*>("rowSignOut"), Qt::LeftButton, {}, QPoint(30, 20));
    navtest::settle();
    QTest::mouseClick(world.root->findChild<QPushButton*>("confirmYes"), Qt::LeftButton);
    // Signing out finishes some time after the click, so the test waits for the service to report
    // it before it reads the screen.
    ASSERT_TRUE(AccountWorld::until([] { return !platform::find<AuthService>()->isLoggedIn.peek(); }));
    navtest::settle();
    EXPECT_EQ(world.snacks(), QStringList{QStringLiteral("تم تسجيل الخروج")});
    // The profile pane was personal, so without a session the selection falls back to the theme
    // pane, as the resolve test at the top expects.
    EXPECT_EQ(texts(s, "detailTitle"), QStringList{QStringLiteral("نمط الألوان")});
    EXPECT_TRUE(s->findChild<QWidget*>("settingsSignInCard"));
}

// From 840 the groups and the offline data are shown in the pane itself, and the pane's plus
// starts a new group there and then.
TEST_F(SettingsTest, WideGroupsAndOfflineDataLiveInThePaneAndThePlusStartsANewGroup) {
    world.signIn();
    SettingsScreen* s = open({1200, 800});
    ASSERT_TRUE(s);
    testing_support::userClick(s->findChild<QWidget*>("rowGroups"), QPoint(30, 20));
    navtest::settle();
    EXPECT_EQ(texts(s, "detailTitle"), QStringList{QStringLiteral("مجموعاتي")});
    EXPECT_TRUE(s->findChild<UserGroupsView*>());
    auto* plus = s->findChild<QWidget*>("detailNewGroup");
    ASSERT_TRUE(plus);
    // Reads the names of the routes on the stack at the moment of the call, so the stack can be
    // compared before, during and after the sheet.
    const auto routeNames = [&] {
        QStringList names;
        for (const auto& r : world.root->nav().stack()) names << r.name;
        return names;
    };
    const QStringList before = routeNames();
    testing_support::userClick(plus);
    navtest::settle();
    EXPECT_TRUE(isAppSheetOpen());  // the new group's sheet
    // The sheet has to open over settings. A push of the groups page would also show a sheet in
    // the end, but would leave this route on the stack.
    EXPECT_FALSE(routeNames().contains(QStringLiteral("/user-groups")));
    world.root->nav().pop();
    navtest::settle();
    // One pop brings back exactly the earlier stack, so the plus added a single route, the sheet.
    EXPECT_EQ(routeNames(), before);
    testing_support::userClick(s->findChild<QWidget*>("rowDownloads"), QPoint(30, 20));
    navtest::settle();
    EXPECT_EQ(texts(s, "detailTitle"), QStringList{QStringLiteral("البيانات دون اتصال")});
    EXPECT_TRUE(s->findChild<DownloadManagerView*>());
}

// The offline data beside the list, with the catalogue out of reach: it asks once and shows the
// error state; the failure does not make the pane (and its load) anew.
TEST_F(SettingsTest, TheOfflineDataPaneAsksForTheCatalogueOnceAndShowsItsFailure) {
    world.signedOut();
    // Aborting the exchange drops the connection without a response, which the client sees as a
    // service out of reach.
    world.session.service.onDeferred("GET", "/v2/source", [](testing_support::FakeExchange* x) { x->abort(); });
    auto& r = platform::Registry::instance();
    // Registered before the screen opens, so the pane finds this catalogue, which talks to the
    // test's service.
    r.put<DefinitionSourcesCatalogService>(std::make_shared<DefinitionSourcesCatalogService>(world.session.http.get(),
                                                                                             world.session.storage.get()));
    SettingsScreen* s = open({1400, 900});
    ASSERT_TRUE(s);
    testing_support::userClick(s->findChild<QWidget*>("rowDownloads"), QPoint(30, 20));
    ASSERT_TRUE(AccountWorld::until([&] {
        navtest::settle();
        return !s->findChildren<LoadErrorState*>().isEmpty();
    }));
    // The count is taken once the error is on screen. A pane rebuilt by its own failure would load
    // again and raise it during the wait that follows.
    const int asked = world.session.service.count("GET", "/v2/source");
    // The condition never holds, which turns the wait into a fixed 1.5 seconds with the event loop
    // running.
    testing_support::FakeService::waitUntil([] { return false; }, 1500);
    navtest::settle();
    EXPECT_EQ(world.session.service.count("GET", "/v2/source"), asked);
    EXPECT_FALSE(s->findChildren<LoadErrorState*>().isEmpty());
    // The service was built on bare pointers to the world's client and storage, so it leaves the
    // registry while both still exist.
    r.remove<DefinitionSourcesCatalogService>({}, true);
}

// The dictionaries beside the list, with a source on the device and the catalogue failing, out
// of reach or never answering: each ends in the error state with its retry over the installed
// source, within the request's time limit, having asked once. (The installed count the first
// load sets used to make the whole pane anew, and its load with it, without end.)
TEST_F(SettingsTest, TheOfflineDictionariesEndInTheirFailureWithARetryOverWhatIsInstalledHavingAskedOnce) {
    world.signedOut();
    OfflineDatabase* db = offlineDatabase();
    // Two rows make one installed dictionary: the source itself with id 7, and the asset whose
    // key, definition_source_7, ends in that id. The list row looked for at the end of each mode
    // carries the same key.
    runTask(db->database().run([](platform::sql::Database& d) {
        d.execute(QStringLiteral("INSERT INTO offline_definition_sources (id, name, slug) VALUES (7, 'لسان العرب', 's7')"));
        d.execute(QStringLiteral("INSERT OR REPLACE INTO installed_assets (asset_key, kind, storage, local_path, size_bytes, version, "
                                 "updated_at) VALUES ('definition_source_7', 'definitions', 'db', NULL, 2048, '2', 0)"));
    }));
    auto& r = platform::Registry::instance();
    r.put<DefinitionSourcesCatalogService>(std::make_shared<DefinitionSourcesCatalogService>(world.session.http.get(),
                                                                                             world.session.storage.get()));
    const HttpTimeLimits limits = world.session.http->timeLimits();
    // Shortened so that the mode which never answers ends after 1.5 seconds. The limits read just
    // before are put back at the end.
    world.session.http->setTimeLimits({.headMs = 1500, .idleMs = 1500});
    // Each mode installs its own handler for the same path and names the cause the error state has
    // to report. A 503 is an answer, so the service is at fault; a dropped connection and a silent
    // one both count as unreachable.
    const struct {
        const char* name;
        std::function<void()> down;
        FailureCause cause;
    } modes[] = {
        {"503", [&] { world.session.service.on("GET", "/v2/source", [](const FakeRequest&) {
             return FakeResponse::json(QJsonObject{{"message", "Service Unavailable"}}, 503);
         }); }, FailureCause::service},
        {"unreachable", [&] { world.session.service.onDeferred("GET", "/v2/source", [](testing_support::FakeExchange* x) { x->abort(); }); },
         FailureCause::unreachable},
        {"silent", [&] { world.session.service.onDeferred("GET", "/v2/source", [](testing_support::FakeExchange*) {}); },
         FailureCause::unreachable},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        // The handler has to be in place before the screen opens, because choosing the downloads
        // row starts the load.
        mode.down();
        // The service counts requests over all modes, so only the difference from this number
        // belongs to the current one.
        const int before = world.session.service.count("GET", "/v2/source");
        SettingsScreen* s = open({1400, 900});
        ASSERT_TRUE(s);
        testing_support::userClick(s->findChild<QWidget*>("rowDownloads"), QPoint(30, 20));
        // Finds the error state the user can see. Hidden ones may be in the tree too, hence the
        // visibility test relative to the screen.
        const auto shown = [&] {
            for (LoadErrorState* e : s->findChildren<LoadErrorState*>())
                if (e->isVisibleTo(s)) return e;
            // The cast keeps both return statements at one type; a plain nullptr would break the
            // deduction of the lambda's return type.
            return static_cast<LoadErrorState*>(nullptr);
        };
        ASSERT_TRUE(AccountWorld::until([&] {
            navtest::settle();
            return shown() != nullptr;
        }));
        EXPECT_EQ(shown()->cause(), mode.cause);
        EXPECT_TRUE(shown()->retryButton());
        // It stays so: no load of its own making follows (the transport may try a dropped
        // connection once more within the one load).
        const int asked = world.session.service.count("GET", "/v2/source");
        EXPECT_LE(asked - before, 2);
        // Longer than the 1.5 second limit set above, so a load started again by the failure has
        // time to show up in the count.
        testing_support::FakeService::waitUntil([] { return false; }, 2000);
        navtest::settle();
        EXPECT_EQ(world.session.service.count("GET", "/v2/source"), asked);
        ASSERT_TRUE(shown());
        auto* body = s->findChild<DownloadSectionBody*>();
        ASSERT_TRUE(body);
        // The error must not replace what is on the device: the installed source is still listed.
        // On failure the message prints the keys that were found.
        EXPECT_TRUE(body->list()->keys().contains(QStringLiteral("row:definition_source_7"))) << body->list()->keys().join('|').toStdString();
        // Leaves settings, so that the next mode starts its load from a newly opened screen.
        world.root->nav().pop();
        navtest::settle();
    }
    world.session.http->setTimeLimits(limits);
    r.remove<DefinitionSourcesCatalogService>({}, true);
}

// Uses a controller without any settings screen; the navigation root is there so that the snack
// bars have somewhere to appear.
TEST_F(SettingsTest, TheUpdateIsUnavailableWithoutDownloadsAndAFailedStartSaysSo) {
    world.signedOut();
    world.nav();
    SettingsController controller;
    // No coordinator is registered yet, and the controller answers that with the message that the
    // update is unavailable.
    runTask(controller.updateOfflineData());
    EXPECT_EQ(world.snacks(), QStringList{QStringLiteral("التحديث غير متاح حالياً")});
    auto coordinator = std::make_shared<FakeCoordinator>();
    platform::Registry::instance().put<OfflineDataUpdateCoordinator>(coordinator);
    // A coordinator that declines and one that throws must look the same to the user. The
    // exception ends inside the controller, or runTask would not come back normally.
    for (const bool throws : {false, true}) {
        coordinator->answer = false;
        coordinator->throws = throws;
        runTask(controller.updateOfflineData());
        EXPECT_FALSE(controller.isUpdatingOfflineData.peek()) << "the busy flag is reset";
        EXPECT_EQ(world.snacks(), QStringList{QStringLiteral("تعذر بدء التحديث")});
    }
}

// Follows one update from the tap to its end, with time moved by hand, and checks that two
// controllers share a single run and a single closing message.
TEST_F(SettingsTest, TheUpdateRowFollowsThePacksUntilTheyEndAndTellsItOnce) {
    world.signedOut();
    platform::VirtualClock clock;
    // Installed before the screen is opened, so that the polling runs on the virtual clock and
    // moves on when the test advances it. It is declared after the clock and so is destroyed
    // before it.
    platform::ScopedClock scoped(clock);
    OfflineDatabase* db = offlineDatabase();
    auto coordinator = std::make_shared<FakeCoordinator>();
    // Stands in for the real queue: the two pack rows exist by the time the coordinator answers,
    // so the first poll already finds them.
    coordinator->onEnqueue = [&] {
        setRow(db, "bundled_roots", DownloadTaskState::running, 100, 50);
        setRow(db, "bundled_asma_horof", DownloadTaskState::queued, 300, 300);
    };
    platform::Registry::instance().put<OfflineDataUpdateCoordinator>(coordinator);
    SettingsScreen* s = open({420, 800});
    runTask(s->controller()->updateOfflineData());
    EXPECT_TRUE(s->controller()->isUpdatingOfflineData.peek());
    // Enough virtual time for the next poll. Reading the database still takes real time, which is
    // why a wait follows each advance.
    clock.advance(700);
    ASSERT_TRUE(AccountWorld::until([&] { return s->controller()->offlineUpdateProgress.peek().has_value(); }));
    navtest::settle();
    // 50 + 300 received of 100 + 300 is 87.5 percent, rounded to 88.
    EXPECT_EQ(texts(s, "rowSubtitle"), QStringList{QStringLiteral("جارٍ التحديث… 88٪")});
    saveShot(world.root->grab(), "settings-420-light-updating.png");
    // A second screen opened meanwhile follows the same run.
    SettingsController second;
    // The new controller is busy straight after construction, without an update of its own,
    // because the run's state is shared.
    EXPECT_TRUE(second.isUpdatingOfflineData.peek());
    setRow(db, "bundled_roots", DownloadTaskState::completed, 100, 100);
    setRow(db, "bundled_asma_horof", DownloadTaskState::completed, 300, 300);
    clock.advance(700);
    ASSERT_TRUE(AccountWorld::until([&] { return !s->controller()->isUpdatingOfflineData.peek(); }));
    EXPECT_FALSE(second.isUpdatingOfflineData.peek());
    EXPECT_EQ(world.snacks(), QStringList{QStringLiteral("تم تحديث البيانات")}) << "once, however many screens follow";
    // The closing message goes away on the virtual clock as well, within these 2100 ms.
    clock.advance(2100);
    navtest::settle();
    EXPECT_TRUE(world.snacks().isEmpty());
}

// No update is started here. The controller finds the queued row by itself when the screen opens
// and takes over the busy state, as after a restart in the middle of a download.
TEST_F(SettingsTest, OpeningSettingsWhileAPackIsQueuedShowsTheBusyRowAtOnce) {
    world.signedOut();
    OfflineDatabase* db = offlineDatabase();
    // A total of 0 means the size is not known yet, so the row has no percentage and the ring has
    // to be indeterminate.
    setRow(db, "bundled_asma_horof", DownloadTaskState::queued, 0, 0);
    SettingsScreen* s = open({420, 800});
    ASSERT_TRUE(AccountWorld::until([&] { return s->controller()->isUpdatingOfflineData.peek(); }));
    navtest::settle();
    EXPECT_EQ(texts(s, "rowSubtitle"), QStringList{QStringLiteral("جارٍ التحديث…")});
    auto* ring = s->findChild<ProgressRing*>("updateRing");
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isIndeterminate());
}

TEST_F(SettingsTest, AboutShowsDotsUntilTheVersionIsKnownAndSharesTheApp) {
    world.signedOut();
    auto& nav = world.nav({420, 900});
    // The version answers when the test says so.
    bool answered = false;
    // Put in the registry before the route is pushed, so the screen uses this controller and its
    // delayed version instead of making its own.
    platform::Registry::instance().put<AboutController>(
        std::make_shared<AboutController>([&answered]() -> QCoro::Task<std::optional<QString>> {
            // Looks at the flag every 5 ms and gives the event loop back in between, so the screen
            // can show its dots while the version is still pending.
            while (!answered) {
                auto wait = platform::Clock::system().delay(5);
                co_await std::move(wait);
            }
            co_return QStringLiteral("3.0.0");
        }));
    navtest::resultOf(nav.push("/about"));
    navtest::settle();
    auto* about = world.root->findChild<AboutScreen*>();
    ASSERT_TRUE(about);
    EXPECT_EQ(about->versionChip()->text(), QStringLiteral("..."));
    answered = true;
    // The controller supplies the bare number and the chip adds the leading v.
    ASSERT_TRUE(AccountWorld::until([&] { return about->versionChip()->text() == QStringLiteral("v3.0.0"); }));
    QTest::mouseClick(about->findChild<QWidget*>("linkShare"), Qt::LeftButton, {}, QPoint(40, 20));
    // Sharing may report through a snack bar or the clipboard first, so either ends the wait; the
    // text itself is checked on the clipboard.
    ASSERT_TRUE(AccountWorld::until([&] { return !world.snacks().isEmpty() || !QGuiApplication::clipboard()->text().isEmpty(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), tavrelShareText());
    EXPECT_TRUE(tavrelShareText().endsWith(QStringLiteral("\n\n حمل التطبيق الآن : https://tavrel.example")));
}

// Takes the pictures for each theme and width. The checks are that the screens open and the files
// are saved, not what the pictures contain.
TEST_F(SettingsTest, ScreenshotsOfSettingsAndAboutAtTheirWidthsInBothThemes) {
    world.signIn();
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        world.settings->saveThemeMode(mode);
        const QString theme = mode == ThemeMode::dark ? "dark" : "light";
        for (const QSize size : {QSize(390, 900), QSize(1280, 820)}) {
            SettingsScreen* s = open(size);
            ASSERT_TRUE(s);
            EXPECT_TRUE(saveShot(world.root->grab(), QStringLiteral("settings-%1-%2.png").arg(size.width()).arg(theme)));
            // The wide layout alone has a pane beside the list, so the theme options get a picture
            // of their own there.
            if (size.width() > 900) {
                s->controller()->selectedDestination = std::optional<SettingsDestination>(SettingsDestination::themeMode);
                navtest::settle();
                EXPECT_TRUE(saveShot(world.root->grab(), QStringLiteral("settings-%1-%2-theme.png").arg(size.width()).arg(theme)));
                // The tint pane is not listed among the destinations, so the value is set directly
                // on the controller; this only exercises the switch and takes no picture.
                s->controller()->selectedDestination = std::optional<SettingsDestination>(SettingsDestination::widgetTint);
                navtest::settle();
            }
        }
        world.nav({420, 1500});
        navtest::resultOf(world.root->nav().push("/about"));
        // The chip shows dots until the version is known. The screen is looked up on each try, as
        // it may not exist on the first.
        ASSERT_TRUE(AccountWorld::until([&] {
            auto* a = world.root->findChild<AboutScreen*>();
            return a && a->versionChip()->text().startsWith('v');
        }));
        EXPECT_TRUE(saveShot(world.root->grab(), QStringLiteral("about-420-%1.png").arg(theme)));
    }
}

// Opens each account route in turn and runs the accessibility audit on the whole navigation root.
// Settings is audited at two widths, because the narrow and the wide layout show different
// controls.
TEST_F(SettingsTest, AScreenReaderNamesEveryControlOfTheAccountScreens) {
    world.signIn();
    const struct {
        const char* route;
        QSize size;
    } cases[] = {{"/settings", {390, 900}},  {"/settings", {1280, 820}},
                 {"/about", {420, 900}},     {"/notes", {420, 900}},
                 {"/notification-preferences", {420, 900}}};
    for (const auto& c : cases) {
        world.nav(c.size);
        navtest::resultOf(world.root->nav().push(QString::fromLatin1(c.route)));
        navtest::settle();
        // Makes sure the route was really reached; a redirect would otherwise have the audit pass
        // on some other screen.
        ASSERT_EQ(world.root->nav().current().name, QString::fromLatin1(c.route));
        testing_support::expectReadableScreen(world.root.get(),
                                              QStringLiteral("%1 %2").arg(QString::fromLatin1(c.route)).arg(c.size.width()));
    }
}

TEST_F(SettingsTest, TheWidgetTintPreviewScalesAndShowsTheDate) {
    world.signedOut();
    // The picker is used on its own, without the settings screen, so its size is entirely up to
    // the test.
    WidgetTintPicker picker;
    picker.resize(367, 400);
    WidgetTintPreview* preview = picker.preview();
    // 367 is the width at which the preview is drawn at scale 1. The height follows from the
    // width, and the card then measures 339 by 158, which leaves 28 of the width around it.
    preview->resize(367, preview->heightForWidth(367));
    EXPECT_DOUBLE_EQ(preview->scale(), 1.0);
    EXPECT_EQ(preview->cardRect().size(), QSizeF(339, 158));
    // A fixed date keeps the picture the same whatever day the test runs.
    preview->setDate(QDate(2026, 3, 5));
    // Saved after the picker was built, so the preview has to pick up the change while it is live.
    world.settings->saveWidgetTint(WidgetTint::beige);
    navtest::settle();
    const QImage shot = preview->grab().toImage();
    saveShot(shot, "widget-tint-preview.png");
    EXPECT_FALSE(shot.isNull());
}
