#include "app/main.h"

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/repositories/settings.repository.h"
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
#include <QTimer>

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
    // The first frame did not wait for the bundled fonts; the first route's text does.
    AppTheme::loadFonts();
    // The first route is built under the splash, which covers it until its sequence comes to rest.
    if (navRoot) navRoot->nav().offAll(initialRoute);
    AppTheme::instance().releaseStyleSheet();
    if (navRoot) navRoot->nav().releaseRoutes();
}

QWidget* Main::buildBehindSplash() {
    // Our own controls tell assistive technology what they are from the first screen on.
    platform::installSemantics();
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
    // The engine's loading thread may still be in here when main asks: the second caller waits
    // for the first. (The splash's calligraphy is not decoded here: its first frame does not draw
    // it, and on a busy machine the decode took the CPU from that frame.)
    static std::once_flag once;
    std::call_once(once, [] {
        // Before the workers put anything in it: the app's data folder is the user's alone.
        platform::storage::makePrivateFolder(appSupportDirectory());
    });
}

namespace {

// What the start needs only behind its first frame, begun on workers once that frame is on
// screen: the splash's calligraphy (its next frames open the lens on it), the UI fonts (the first
// route's text) and the offline database (the start-up step that opens it). Begun earlier, they
// took the CPU from the first frame itself.
void beginBehindFirstFrame() {
    LensSplashOverlay::preloadCalligraphy();
    ui_fonts::preload();
    OfflineDatabase::beginOpening();
}

}  // namespace

namespace {

// The start's first frame: the splash alone, in the stored theme. Resumes once that frame is on
// screen (or after the wait, for a window that is never exposed), with its figures in `report`.
QCoro::Task<> showFirstFrame(engine::AppHost& host, QPointer<QWidget>& root, FirstFrameReport& report) {
    SettingsService::applyStoredTheme(SettingsRepository(platform::Registry::instance().findShared<StorageProvider>()));
    root = Main::buildBehindSplash();
    host.runApp(root);
    platform::startupStep("built");
    // What follows waits until the frame is there, not only drawn: work run between the two would
    // hold it back.
    auto shown = std::make_unique<QTimer>();
    shown->setSingleShot(true);
    QWidget* firstFrame = root ? root->findChild<LensSplashOverlay*>() : nullptr;
    platform::afterPaintedOnScreen(firstFrame ? firstFrame : root.data(), [&report, timer = QPointer<QTimer>(shown.get())] {
        // What the start's workers freed goes back to the system before the app settles.
        platform::returnFreePages();
        platform::startupStep("first-frame");
        if (!timer) return;
        report = measureFirstFrameIfAsked();
        beginBehindFirstFrame();
        timer->start(0);
    }, kFirstFrameWaitMs);
    co_await qCoro(shown.get(), &QTimer::timeout);
}

}  // namespace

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
    platform::startupStep("prepared");
    // The splash is on screen as soon as the stored theme is known; the other start-up steps run
    // behind it, and the first route opens under it once they are done.
    QPointer<QWidget> root;
    FirstFrameReport report;
    co_await AppInitialization::initialize(host.messenger(), [&host, &root, &report] { return showFirstFrame(host, root, report); });
    platform::startupStep("initialized");
    const Main app(Routes::initialRoute());
    if (root) Main::reveal(root, app.initialRoute());
    platform::startupStep("revealed");
    reportFirstFrameIfAsked(report);
    platform::releaseFirstFrame();
    _checkRequiredUpdate();
    // A measuring run ends here: the back end's load would only blur its whole-process figures.
    if (!reportsFirstFrame()) AppInitialization::loadAudioBackEnd();
}

namespace {

// A start-up step failed: say so and end the process, so that no hidden window stays behind.
void failStartup(const QString& why) {
    std::fprintf(stderr, "Tavrel could not start: %s\n", why.toLocal8Bit().constData());
    // A step after the splash failed: nothing of the app stays on screen behind the message.
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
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
