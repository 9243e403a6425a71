#include "app/main.h"

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/services/settings.service.h"
#include "app/composition/app_initialization.h"
#include "app/composition/routes/routes.h"
#include "app/infrastructure/layout/app_escape.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/desktop_scheme_watcher.h"
#include "app/infrastructure/theme/ui_fonts.h"
#include "app/presentation/shared/launch/lens_splash.overlay.h"
#include "engine/app_host.h"
#include "platform/accessibility/semantics.h"
#include "platform/async/bounded.h"
#include "platform/async/frame.h"
#include "platform/diagnostics/process_stats.h"
#include "platform/memory/allocator.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "platform/storage/whole_file.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <mutex>

namespace app {

QWidget* Main::build() const {
    QWidget* root = buildBehindSplash();
    reveal(root, initialRoute_);
    return root;
}

void Main::reveal(QWidget* root, const QString& initialRoute) {
    auto* navRoot = qobject_cast<platform::NavRoot*>(root);
    // The first route is built under the splash, which covers it until its sequence comes to rest.
    if (navRoot) navRoot->nav().offAll(initialRoute);
    AppTheme::instance().releaseStyleSheet();
    if (navRoot) navRoot->nav().releaseRoutes();
}

QWidget* Main::buildBehindSplash() const {
    // Our own controls tell assistive technology what they are from the first screen on.
    platform::installSemantics();
    AppTheme::loadFonts();
    platform::startupStep("build-fonts");
    // Follows the settings' theme mode live; the style sheet is applied once the first route
    // is built.
    AppTheme::instance().installHoldingStyleSheet();
    DesktopSchemeWatcher::follow(AppTheme::instance());  // and, in "system" mode, the desktop
    platform::startupStep("build-theme");
    auto* root = new platform::NavRoot;
    root->setObjectName("appRoot");
    root->setLayoutDirection(Qt::RightToLeft);
    root->setLocale(QLocale(QLocale::Arabic));
    static ScreenViewObserver screenViews;
    root->nav().addObserver(&screenViews);
    AppEscape::install(root);
    // The first frame draws the splash alone: the first route opens at `reveal`, after that frame.
    root->nav().setRoutes(appRoutes());
    platform::startupStep("build-route");
    // Above whatever first route opens; it fades away to reveal it (once per process).
    auto* splash = new LensSplashOverlay;
    if (splash->coversBelow()) root->nav().holdRoutes();
    root->nav().insertOverlay(splash);
    return root;
}

QCoro::Task<> _checkRequiredUpdate() {
    auto* settings = platform::tryFind<SettingsService>();
    if (!settings) co_return;
    const std::optional<bool> required = co_await platform::boundedValue(settings->isUpdateRequired(), Main::kUpdateCheckBoundMs);
    if (required.value_or(false)) {
        // Not awaited: the task ends only when the route is popped, and this one never is.
        if (auto* nav = platform::Nav::tryInstance()) nav->offAll(QString::fromLatin1(Routes::kUpdateRequired));
    }
}

namespace {

// How long the start waits for its first frame to reach the screen before it goes on (a window
// that is never exposed).
constexpr int kFirstFrameWaitMs = 1000;

// The start-up benchmark asks for the time to the first frame and the memory then.
bool reportsFirstFrame() { return qEnvironmentVariableIsSet("TAVREL_REPORT_FIRST_FRAME"); }

// Measured at the first frame; said once the first route opened under the splash, with its name.
struct FirstFrameReport {
    double ms = -1;
    qint64 rssKb = -1;
};

FirstFrameReport measureFirstFrameIfAsked() {
    if (!reportsFirstFrame()) return {};
    return {platform::msSinceProcessStart(), platform::residentKb()};
}

void reportFirstFrameIfAsked(const FirstFrameReport& report) {
    if (!reportsFirstFrame()) return;
    std::printf("first-frame-ms=%.1f rss-kb=%lld route=%s\n", report.ms, static_cast<long long>(report.rssKb),
                platform::Nav::tryInstance() ? qPrintable(platform::Nav::tryInstance()->current().name) : "");
    std::fflush(stdout);
    QCoreApplication::quit();
}

}  // namespace

void prepareStart() {
    // Decoded and registered on workers while the start goes on: the UI fonts, the offline
    // database and the splash's calligraphy. The engine's loading thread may still be in here
    // when main asks: the second caller waits for the first.
    static std::once_flag once;
    std::call_once(once, [] {
        // Before the workers put anything in it: the app's data folder is the user's alone.
        platform::storage::makePrivateFolder(appSupportDirectory());
        ui_fonts::preload();
        OfflineDatabase::beginOpening();
        LensSplashOverlay::preloadCalligraphy();
    });
}

QCoro::Task<> main(engine::AppHost& host) {
    platform::startupStep("app-entry");
    // Everything that waits for the first frame waits from here on, also what the start-up
    // sequence itself starts (the occurrence counts, a stored session's check): until the splash
    // is on screen it would only compete with the start for the CPU and the database worker. What
    // the first screen asks of the network waits too: the request set-up (TLS back ends,
    // certificates) costs more than the screen's own build.
    platform::holdUntilFirstFrame();
    // Usually begun by the preparation already.
    prepareStart();
    platform::startupStep("font-preload");
    co_await AppInitialization::initialize(host.messenger());
    platform::startupStep("initialized");
    const Main app(Routes::initialRoute());
    QPointer<QWidget> root = app.buildBehindSplash();
    host.runApp(root);
    platform::startupStep("built");
    // The first frame is the splash on screen. What follows it waits until it is there, not only
    // drawn: work run between the two would hold it back.
    QWidget* firstFrame = root ? root->findChild<LensSplashOverlay*>() : nullptr;
    platform::afterPaintedOnScreen(firstFrame ? firstFrame : root.data(), [root, initialRoute = app.initialRoute()] {
        // What the start's workers freed goes back to the system before the app settles.
        platform::returnFreePages();
        platform::startupStep("first-frame");
        const FirstFrameReport report = measureFirstFrameIfAsked();
        if (root) Main::reveal(root, initialRoute);
        platform::startupStep("revealed");
        reportFirstFrameIfAsked(report);
        platform::releaseFirstFrame();
        _checkRequiredUpdate();
        // A measuring run ends here: the back end's load would only blur its whole-process figures.
        if (!reportsFirstFrame()) AppInitialization::loadAudioBackEnd();
    }, kFirstFrameWaitMs);
}

namespace {

// A start-up step failed: say so and end the process, so that no hidden window stays behind.
void failStartup(const QString& why) {
    std::fprintf(stderr, "Tavrel could not start: %s\n", why.toLocal8Bit().constData());
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && !qEnvironmentVariableIsSet("TAVREL_NO_DIALOGS")) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8("تعذّر تشغيل التطبيق"),
                        QString::fromUtf8("حدث خطأ أثناء تشغيل التطبيق:\n") + why);
        box.setLayoutDirection(Qt::RightToLeft);
        box.exec();
    }
    QCoreApplication::exit(1);
}

QCoro::Task<> runGuarded(engine::AppHost* host) {
    try {
        co_await main(*host);
    } catch (const std::exception& e) {
        failStartup(QString::fromUtf8(e.what()));
    } catch (...) {
        failStartup(QStringLiteral("unknown error"));
    }
}

}  // namespace

}  // namespace app

extern "C" TAVREL_APP_ENTRY void tavrel_app_prepare() { app::prepareStart(); }

extern "C" TAVREL_APP_ENTRY void tavrel_app_main(engine::AppHost* host) {
    engine::installAppHost(host);
    app::runGuarded(host);
}
