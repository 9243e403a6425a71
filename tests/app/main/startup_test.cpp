#include "app/composition/theme_mode.binding.h"
#include "app/data/services/coach.service.h"
#include "app/data/repositories/settings.repository.h"
#include "app/data/services/settings.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/main.h"
#include "platform/async/bounded.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QApplication>
#include <QElapsedTimer>
#include "test_dirs.h"

#include <sys/stat.h>

using namespace app;
using testing_support::FakeResponse;
using testing_support::FakeService;

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Registry::instance().reset();
        storage = std::make_shared<testing_support::MemoryStorageProvider>();
        platform::Registry::instance().put<StorageProvider>(storage);
    }
    void TearDown() override { platform::Registry::instance().reset(); }

    // The settings service talking to the fake service, as start-up registers it.
    void registerSettings(FakeService& service) {
        http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage.get());
        auto repository = std::make_shared<SettingsRepository>(storage, http);
        auto settings = std::make_shared<SettingsService>(repository);
        settings->packageVersion = [] { return std::optional<QString>(QStringLiteral("1.0.0")); };
        platform::Registry::instance().put<SettingsService>(settings);
        bindThemeMode(*settings);
    }

    std::shared_ptr<testing_support::MemoryStorageProvider> storage;
    std::shared_ptr<HttpHelperImpl> http;
};

}  // namespace

TEST_F(StartupTest, FirstRouteFollowsTheFinishedOnboardingFlag) {
    const struct {
        std::optional<QString> stored;
        const char* route;
    } cases[] = {{QStringLiteral("true"), "/main"}, {QStringLiteral("false"), "/onboarding"}, {std::nullopt, "/onboarding"}};
    for (const auto& c : cases) {
        if (c.stored) storage->setString(CoachSettings::finishedOnboarding.storageKey(), *c.stored);
        else storage->remove(CoachSettings::finishedOnboarding.storageKey());
        EXPECT_EQ(Routes::initialRoute(), QString::fromLatin1(c.route));
    }
}

TEST_F(StartupTest, OnlyA426AnswerReplacesEveryRouteWithTheUpdateScreen) {
    const struct {
        int status;
        bool replaced;
    } cases[] = {{426, true}, {500, false}, {200, false}, {404, false}};
    for (const auto& c : cases) {
        FakeService service;
        registerSettings(service);
        service.on("GET", "/v2/check-update", [status = c.status](const auto&) {
            return FakeResponse::json(QJsonObject{{"message", "x"}}, status);
        });
        std::unique_ptr<QWidget> root(Main(QStringLiteral("/main")).build());
        auto& nav = static_cast<platform::NavRoot*>(root.get())->nav();
        testing_support::runTask(_checkRequiredUpdate());
        EXPECT_EQ(nav.current().name, c.replaced ? QStringLiteral("/update-required") : QStringLiteral("/main")) << c.status;
        EXPECT_EQ(nav.depth(), 1);
        ASSERT_EQ(service.count("GET", "/v2/check-update"), 1);
        const auto request = service.requests("GET", "/v2/check-update").first();
        EXPECT_EQ(request.header("x-app-client"), QByteArray("windows"));
        EXPECT_EQ(request.header("x-app-version"), QByteArray("1.0.0"));
        platform::Registry::instance().remove<SettingsService>({}, true);
    }
}

TEST_F(StartupTest, NoNetworkLeavesTheUserInTheApp) {
    quint16 closedPort;
    {
        FakeService gone;
        closedPort = gone.port();
    }
    http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(closedPort), storage.get());
    auto settings = std::make_shared<SettingsService>(std::make_shared<SettingsRepository>(storage, http));
    settings->packageVersion = [] { return std::optional<QString>(QStringLiteral("1.0.0")); };
    platform::Registry::instance().put<SettingsService>(settings);
    bindThemeMode(*settings);
    std::unique_ptr<QWidget> root(Main(QStringLiteral("/main")).build());
    testing_support::runTask(_checkRequiredUpdate());
    EXPECT_EQ(static_cast<platform::NavRoot*>(root.get())->nav().current().name, QStringLiteral("/main"));
}

TEST_F(StartupTest, AnAnswerAfterThreeSecondsCountsAsNoUpdate) {
    FakeService service;
    registerSettings(service);
    QPointer<testing_support::FakeExchange> held;
    service.onDeferred("GET", "/v2/check-update", [&](testing_support::FakeExchange* exchange) { held = exchange; });
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    std::unique_ptr<QWidget> root(Main(QStringLiteral("/main")).build());
    bool done = false;
    [](bool& d) -> QCoro::Task<> {
        co_await _checkRequiredUpdate();
        d = true;
    }(done);
    // The request reaches the service, which holds it; the bound then passes on the clock.
    QElapsedTimer wait;
    wait.start();
    while (!held && wait.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(held);
    clock.advance(Main::kUpdateCheckBoundMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    clock.advance(2);
    for (int i = 0; i < 5 && !done; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(done);
    // A late 426 changes nothing.
    held->respond(FakeResponse::json(QJsonObject{}, 426));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(static_cast<platform::NavRoot*>(root.get())->nav().current().name, QStringLiteral("/main"));
}

namespace {

// Starts the real program for a user whose folders all live under home.
void startTavrel(QProcess& tavrel, const QTemporaryDir& home, const QList<QPair<QString, QString>>& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DOCUMENTS_DIR", home.filePath("Documents"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [name, value] : extra) env.insert(name, value);
    tavrel.setProcessEnvironment(env);
    tavrel.start((testdirs::binary() + QStringLiteral("/tavrel")), {});
}

// A home whose user has finished onboarding, so that a start opens the shell.
bool markOnboarded(const QTemporaryDir& home) {
    QDir(home.path()).mkpath("Documents");
    QFile container(home.filePath("Documents/tavrel.gs"));
    if (!container.open(QIODevice::WriteOnly)) return false;
    container.write(R"({"finished_onboarding":"true"})");
    return true;
}

// The output of one start to the first frame, with its start-up steps, of a user who finished
// onboarding. A home that could not be marked, or a start that did not end, ends the test (call
// it under ASSERT_NO_FATAL_FAILURE): what such a run printed says nothing about the steps.
void tracedStartToTheShell(QString& out) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(markOnboarded(home));
    QProcess tavrel;
    startTavrel(tavrel, home, {{"TAVREL_REPORT_FIRST_FRAME", "1"}, {"TAVREL_STARTUP_TRACE", "1"}});
    ASSERT_TRUE(tavrel.waitForFinished(30000)) << "the start did not end";
    out = QString::fromUtf8(tavrel.readAllStandardOutput());
    ASSERT_EQ(tavrel.exitStatus(), QProcess::NormalExit) << out.toStdString();
}

}  // namespace

TEST(StartupProcess, AHomeWhoseFoldersCannotBeWrittenStillStartsToItsFirstScreen) {
    // The documents and data folders are files: nothing can be stored, yet the app starts, keeping
    // its settings in memory (a failing step of its own is the damaged Quran asset below).
    QTemporaryDir home;
    for (const char* blocked : {"Documents", "data"}) {
        QFile blocker(home.filePath(blocked));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }
    QProcess tavrel;
    startTavrel(tavrel, home, {{"TAVREL_REPORT_FIRST_FRAME", "1"}});
    ASSERT_TRUE(tavrel.waitForFinished(30000));
    EXPECT_EQ(tavrel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tavrel.exitCode(), 0);
    EXPECT_FALSE(tavrel.readAllStandardError().contains("could not start"));
    EXPECT_TRUE(tavrel.readAllStandardOutput().contains("first-frame-ms"));
}

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.service.h"

namespace {

class RecordingEvents final : public EventsService {
public:
    RecordingEvents() : EventsService(nullptr) {}
    QCoro::Task<> track(QString eventName, QVariantMap properties = {}) override {
        if (eventName == QStringLiteral("screen_view")) screens << properties.value("screen_name").toString();
        co_return;
    }
    QStringList screens;
};

void settle() {
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

TEST_F(StartupTest, EveryNamedRouteChangeSendsOneScreenView) {
    auto events = std::make_shared<RecordingEvents>();
    platform::Registry::instance().put<EventsService>(events);
    platform::Registry::instance().put<AnalyticsService>(std::make_shared<AnalyticsService>(events.get()));
    std::unique_ptr<QWidget> root(Main(QStringLiteral("/main")).build());
    auto& nav = static_cast<platform::NavRoot*>(root.get())->nav();
    settle();
    nav.push(QStringLiteral("/onboarding"));
    settle();
    nav.pop();
    settle();
    nav.offAll(QStringLiteral("/update-required"));
    settle();
    EXPECT_EQ(events->screens, (QStringList{"/main", "/onboarding", "/main", "/update-required"}));
}

#include "app/infrastructure/theme/app_theme.h"

TEST_F(StartupTest, SwitchingTheThemeModeRestylesTheWholeApp) {
    AppTheme::instance().transitionMs = 0;
    std::unique_ptr<QWidget> root(Main(QStringLiteral("/main")).build());
    root->resize(800, 600);
    root->show();
    AppTheme::instance().mode = ThemeMode::light;
    settle();
    const QColor light = QApplication::palette().color(QPalette::Window);
    AppTheme::instance().mode = ThemeMode::dark;
    settle();
    const QColor dark = QApplication::palette().color(QPalette::Window);
    EXPECT_LT(dark.lightness(), 80);
    EXPECT_GT(light.lightness(), 180);
    // The screen on top repaints in the new mode.
    const QImage shot = root->grab().toImage();
    EXPECT_LT(QColor(shot.pixel(5, 5)).lightness(), 80);
    AppTheme::instance().mode = ThemeMode::light;
    settle();
}

#include "app/presentation/shared/launch/lens_splash.overlay.h"
#include "tests/support/user_input.h"

#include <QTest>

TEST_F(StartupTest, TheFirstFrameIsTheSplashAloneAndAClickOnItSkipsItBeforeTheFirstRouteOpens) {
    // The start's first frame: the splash over a route stack with nothing open yet. The first
    // route opens once that frame is on screen; a click given on it already skips the splash.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    LensSplashOverlay::resetPlayedForTests();
    const Main app(QStringLiteral("/main"));
    std::unique_ptr<QWidget> root(app.buildBehindSplash());
    auto& nav = static_cast<platform::NavRoot*>(root.get())->nav();
    auto* splash = root->findChild<LensSplashOverlay*>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(nav.current().name.isEmpty()) << "nothing is built below the first frame";
    root->resize(800, 600);
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    ASSERT_EQ(splash->sequenceValue(), 0) << "the first frame";
    testing_support::userClick(root.get(), QPoint(400, 300));
    EXPECT_TRUE(splash->isFading());
    Main::reveal(root.get(), app.initialRoute());
    EXPECT_EQ(nav.current().name, QStringLiteral("/main"));
    for (int t = 0; t < LensSplashOverlay::kFadeMs + 32; t += 16) clock.advance(16);
    EXPECT_TRUE(splash->isDone());
    EXPECT_FALSE(LensSplashOverlay::playing().peek());
    LensSplashOverlay::resetPlayedForTests();
}

TEST_F(StartupTest, TheSplashIsDrawnInTheStoredThemeModeBeforeTheSettingsServiceIsMade) {
    // The start shows the splash once the main container is open, before the settings service
    // exists: it takes the stored mode from the container, and the service made later keeps it.
    AppTheme::instance().transitionMs = 0;
    AppTheme::instance().mode = ThemeMode::light;
    SettingsRepository(storage).save(Settings::themeMode, ThemeMode::dark);
    LensSplashOverlay::resetPlayedForTests();
    SettingsService::applyStoredTheme(SettingsRepository(storage));
    std::unique_ptr<QWidget> root(Main::buildBehindSplash());
    root->resize(800, 600);
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    EXPECT_LT(QColor(root->grab().toImage().pixel(400, 300)).lightness(), 80);
    auto settings = std::make_shared<SettingsService>(std::make_shared<SettingsRepository>(storage));
    platform::Registry::instance().put<SettingsService>(settings);
    bindThemeMode(*settings);
    EXPECT_EQ(AppTheme::instance().mode.peek(), ThemeMode::dark);
    Main::reveal(root.get(), QStringLiteral("/main"));
    root.reset();
    AppTheme::instance().mode = ThemeMode::light;
    settle();
    LensSplashOverlay::resetPlayedForTests();
}

TEST(StartupProcess, AnUnreadableQuranDatabaseAssetEndsTheProcessWithAMessage) {
    // A data folder like the shipped one, but with a damaged Quran database.
    QTemporaryDir home;
    QTemporaryDir data;
    const QDir shipped((testdirs::data() + QStringLiteral("/assets")));
    QDir(data.path()).mkpath("assets/data");
    for (const QString& entry : shipped.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry != "data") QFile::link(shipped.filePath(entry), data.filePath("assets/" + entry));
    }
    for (const QString& entry : QDir(shipped.filePath("data")).entryList(QDir::Files)) {
        if (entry != "quran-v4.db") QFile::link(shipped.filePath("data/" + entry), data.filePath("assets/data/" + entry));
    }
    QFile broken(data.filePath("assets/data/quran-v4.db"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a database");
    broken.close();

    QProcess tavrel;
    startTavrel(tavrel, home, {{"TAVREL_DATA_DIR", data.path()}, {"TAVREL_REPORT_FIRST_FRAME", "1"}});
    ASSERT_TRUE(tavrel.waitForFinished(20000));
    EXPECT_NE(tavrel.exitCode(), 0);
    EXPECT_TRUE(tavrel.readAllStandardError().contains("Quran database asset"));
    EXPECT_FALSE(tavrel.readAllStandardOutput().contains("first-frame-ms"));
}

TEST(StartupProcess, AStartToTheFirstFrameEndsCleanlyAndLeavesTheDatabaseMarkedClosed) {
    // Ending cleanly matters beyond the exit code: the offline database is marked closed only at
    // the end, and a start that finds no mark checks every page of it first.
    QTemporaryDir home;
    ASSERT_TRUE(markOnboarded(home));
    for (int run = 0; run < 2; ++run) {
        QProcess tavrel;
        startTavrel(tavrel, home, {{"TAVREL_REPORT_FIRST_FRAME", "1"}});
        ASSERT_TRUE(tavrel.waitForFinished(30000));
        EXPECT_EQ(tavrel.exitStatus(), QProcess::NormalExit) << "run " << run;
        EXPECT_EQ(tavrel.exitCode(), 0) << "run " << run;
        EXPECT_TRUE(tavrel.readAllStandardOutput().contains("route=/main")) << "run " << run;
        EXPECT_TRUE(QFileInfo::exists(home.filePath("data/Tavrel/tavrel/offline.db.closed"))) << "run " << run;
    }
}

TEST(StartupProcess, TheOccurrenceCountsAreReadOnlyOnceTheFirstFrameIsShown) {
    // No first screen shows them: read during the start, they compete with it for the CPU and
    // for the offline database's worker.
    QString out;
    ASSERT_NO_FATAL_FAILURE(tracedStartToTheShell(out));
    const qsizetype firstFrame = out.indexOf("startup-step name=first-frame ");
    ASSERT_GE(firstFrame, 0) << out.toStdString();
    const qsizetype counts = out.indexOf("startup-step name=occurrence-counts ");
    EXPECT_TRUE(counts < 0 || counts > firstFrame) << out.toStdString();
    EXPECT_GT(out.indexOf("startup-step name=offline-database "), 0);
}

TEST(StartupProcess, TheSplashImageIsDecodedOnlyOnceTheFirstFrameIsShown) {
    // The lens is closed on the first frame: decoded during the start, the image took the CPU
    // from that frame; the frames that open the lens come after it.
    QString out;
    ASSERT_NO_FATAL_FAILURE(tracedStartToTheShell(out));
    const qsizetype firstFrame = out.indexOf("startup-step name=first-frame ");
    ASSERT_GE(firstFrame, 0) << out.toStdString();
    EXPECT_GT(out.indexOf("startup-step name=splash-image "), firstFrame) << out.toStdString();
}

TEST(StartupProcess, TheSplashIsOnScreenBeforeTheServicesAfterTheMainContainerAreMade) {
    // The first frame needs only the stored theme: the later start-up steps run behind it, and
    // the first route opens once they are all done.
    QString out;
    ASSERT_NO_FATAL_FAILURE(tracedStartToTheShell(out));
    ASSERT_TRUE(out.contains("route=/main")) << out.toStdString();
    qsizetype last = -1;
    for (const char* step : {"storage", "first-frame", "quran-database", "deep-links", "providers-sync", "revealed"}) {
        const qsizetype at = out.indexOf(QStringLiteral("startup-step name=%1 ").arg(QLatin1String(step)));
        // Each step is placed against the one before: a missing one leaves nothing to compare.
        ASSERT_GE(at, 0) << step << " missing\n" << out.toStdString();
        EXPECT_GT(at, last) << step << "\n" << out.toStdString();
        last = at;
    }
}

#if defined(__linux__)
TEST(StartupProcess, AStartToTheFirstFrameDoesNotLoadQtPositioning) {
    // Only the location tools need it: the geolocation channel loads it on its first call.
    QTemporaryDir home;
    ASSERT_TRUE(markOnboarded(home));
    QProcess tavrel;
    startTavrel(tavrel, home, {{"TAVREL_REPORT_FIRST_FRAME", "1"}, {"LD_DEBUG", "files"}});
    ASSERT_TRUE(tavrel.waitForFinished(30000));
    ASSERT_TRUE(tavrel.readAllStandardOutput().contains("route=/main"));
    const QByteArray loads = tavrel.readAllStandardError();
    EXPECT_TRUE(loads.contains("libQt6Core.so"));  // the loader did report what it loaded
    EXPECT_FALSE(loads.contains("libQt6Positioning"));
}
#endif

#if defined(__linux__)
namespace {
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}
}  // namespace

TEST(StartupProcess, AFirstStartKeepsItsStoresOwnerOnlyInTheDataFolderAndNothingInDocuments) {
    QTemporaryDir home;
    QDir(home.path()).mkpath("Documents");
    QProcess tavrel;
    startTavrel(tavrel, home, {{"TAVREL_REPORT_FIRST_FRAME", "1"}});
    ASSERT_TRUE(tavrel.waitForFinished(30000));
    ASSERT_EQ(tavrel.exitCode(), 0) << tavrel.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(home.filePath("Documents")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    const QString folder = home.filePath("data/Tavrel/tavrel");
    for (const char* store : {"tavrel.gs", "tavrel.bak", "revision_outbox.gs", "revision_outbox.bak"})
        EXPECT_EQ(modeOf(QDir(folder).filePath(store)), 0600) << store;
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(home.filePath("data/Tavrel")), 0700);
}

TEST(StartupProcess, TheStoresAnEarlierBuildLeftInDocumentsAreMovedAtTheFirstStart) {
    QTemporaryDir home;
    QDir(home.path()).mkpath("Documents");
    const QList<QPair<QString, QByteArray>> former = {
        {"tavrel.gs", R"({"finished_onboarding":"true","reading_font_size":"23"})"},
        {"tavrel.bak", R"({"finished_onboarding":"true","reading_font_size":"23"})"},
        {"revision_outbox.gs", R"({"pending":"[]"})"},
    };
    for (const auto& [name, bytes] : former) {
        QFile f(home.filePath("Documents/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QProcess tavrel;
    startTavrel(tavrel, home, {{"TAVREL_REPORT_FIRST_FRAME", "1"}});
    ASSERT_TRUE(tavrel.waitForFinished(30000));
    // The moved store is the one read: onboarding was finished.
    EXPECT_TRUE(tavrel.readAllStandardOutput().contains("route=/main"));
    EXPECT_EQ(QDir(home.filePath("Documents")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QFile moved(home.filePath("data/Tavrel/tavrel/tavrel.gs"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(moved.readAll().contains(R"("reading_font_size":"23")"));
    EXPECT_EQ(modeOf(moved.fileName()), 0600);
}
#endif

TEST(StartupProcess, AStartToItsShellWithTheServicesUnreachablePrintsNothingOnStderr) {
    // Each first screen, with the placeholder hosts unreachable, left running a while after its
    // first frame so that its requests fail and its late work (the audio back end) loads.
    for (const bool onboarded : {false, true}) {
        QTemporaryDir home;
        QTemporaryDir runtime;  // a desktop session's private runtime folder
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        if (onboarded) {
            QDir(home.path()).mkpath("data/Tavrel/tavrel");
            QFile container(home.filePath("data/Tavrel/tavrel/tavrel.gs"));
            ASSERT_TRUE(container.open(QIODevice::WriteOnly));
            container.write(R"({"finished_onboarding":"true"})");
        }
        QProcess tavrel;
        startTavrel(tavrel, home, {{"TAVREL_STARTUP_TRACE", "1"}, {"XDG_RUNTIME_DIR", runtime.path()}});
        QByteArray out;
        while (!out.contains("startup-step name=first-frame ") && tavrel.waitForReadyRead(30000)) out += tavrel.readAllStandardOutput();
        ASSERT_TRUE(out.contains("startup-step name=first-frame ")) << tavrel.readAllStandardError().toStdString();
        tavrel.waitForFinished(4000);  // not expected to end: only lets the start's own work run
        // How it ended, if it did, says why: a crash, or an exit of its own with its words.
        ASSERT_EQ(tavrel.state(), QProcess::Running)
            << (tavrel.exitStatus() == QProcess::CrashExit ? "crashed" : "exited") << " with code " << tavrel.exitCode()
            << "; stdout: " << (out + tavrel.readAllStandardOutput()).right(2000).toStdString()
            << "; stderr: " << tavrel.readAllStandardError().toStdString();
        tavrel.terminate();  // the end of the session closes the window as the user would
        ASSERT_TRUE(tavrel.waitForFinished(20000));
        EXPECT_EQ(tavrel.exitCode(), 0);
        const QString err = QString::fromUtf8(tavrel.readAllStandardError());
        EXPECT_EQ(err.split('\n', Qt::SkipEmptyParts), QStringList()) << (onboarded ? "main" : "onboarding");
    }
}
