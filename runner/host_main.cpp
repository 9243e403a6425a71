#include "runner/host_main.h"

#include "runner/app_icon.h"
#include "runner/engine_window.h"
#include "runner/instance.h"

#include "plugins/deep_links/deep_links_plugin.h"
#include "platform/diagnostics/process_stats.h"

#include <tavrel/build_settings.h>

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStringList>

#include <future>

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#else
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcHost)

namespace host {

namespace {
// How long a second start waits for a starting instance's channel before it runs on its own.
constexpr int kInstanceWaitMs = 10000;
}  // namespace

std::string WideToUtf8(const char16_t* text) {
    if (!text) return {};
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= view.size() || !view[i + 1].isLowSurrogate()) return {};
            ++i;
        } else if (c.isLowSurrogate()) {
            return {};
        }
    }
    return view.toUtf8().toStdString();
}

std::vector<std::string> CollectCommandLineArguments(int argc, char** argv) {
    std::vector<std::string> out;
#if defined(_WIN32)
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!list) return out;
    for (int i = 1; i < count; ++i) out.push_back(WideToUtf8(reinterpret_cast<const char16_t*>(list[i])));
    ::LocalFree(list);
#else
    for (int i = 1; i < argc; ++i) out.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
#endif
    return out;
}

#if !defined(_WIN32)
namespace {

int gEndSessionPipe[2] = {-1, -1};

void onEndSession(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(gEndSessionPipe[1], &byte, 1);
}

// The end of the user's session (SIGTERM, SIGHUP) closes the window as the user would, so that its
// placement is saved.
void closeOnEndSession(Win32Window* window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gEndSessionPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gEndSessionPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [window, notifier]() {
        char byte;
        [[maybe_unused]] const auto n = ::read(gEndSessionPipe[0], &byte, 1);
        notifier->setEnabled(false);
        if (QWidget* handle = window->GetHandle()) handle->close();
        else QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onEndSession;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace
#endif

int RunHost(int argc, char** argv) {
    const std::vector<std::string> arguments = CollectCommandLineArguments(argc, argv);
    const QString className = QString::fromLatin1(kWindowClassName);
    const QString title = QString::fromLatin1(kWindowTitle);
    // 1. The claim comes first, before anything slow: a second start during this one's start-up
    // then finds it instead of becoming a second instance.
    platform::startupStep("host");
    std::unique_ptr<InstanceLock> lock = tryClaimInstance(className, title);
    QApplication application(argc, argv);
    // A normal start prints only warnings: the diagnostics of the default category are asked
    // for with QT_LOGGING_RULES (which wins over this), as the app's own debug log is.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    platform::startupStep("qapplication");
    QApplication::setOrganizationName(QStringLiteral("Tavrel"));
    QApplication::setApplicationName(QStringLiteral("tavrel"));
    QApplication::setApplicationVersion(QString::fromLatin1(tavrel::build::kAppVersion));
    QApplication::setApplicationDisplayName(title);
    QApplication::setQuitOnLastWindowClosed(false);

    // A running instance takes this start's link and comes to the front.
    InstanceClaim claim = waitForInstance(std::move(lock), className, title, kInstanceWaitMs);
    if (auto running = std::move(claim.running)) {
#if defined(_WIN32)
        // The running instance brings itself to the front: this start may grant it that.
        ::AllowSetForegroundWindow(ASFW_ANY);
#endif
        QStringList args;
        for (const std::string& a : arguments) args << QString::fromStdString(a);
        plugins::HandOffToRunningInstance(
            [&](quint32 tag, const QByteArray& data) { return running->sendCopyData(tag, data); }, args);
        running->showAndActivate();
        return 0;
    }
    // The engine project (step 4). This start is the instance: its app library loads from here
    // on, while the window is made; the instance channel opens after the first frame. (Not
    // earlier: a start that hands off must not begin the app's work, and the preparation's
    // folders follow the names.)
    engine::EngineProject project(QStringLiteral("data"));
    // The icon's images are read beside the library's load; the window takes the icon when made.
    // Its thread starts first: a thread started while the loader maps the library waits for it.
    std::future<QList<QImage>> iconImages =
        std::async(std::launch::async, ReadAppIconImages,
                   QDir(project.resolvedDataFolder()).filePath(QLatin1String(engine::kAssetsFolderName)));
    engine::AppLibraryPreload appLibrary(project);
    std::unique_ptr<InstanceServer> instance;
    if (claim.lock) {
        qCDebug(lcHost) << "instance claimed";
        instance = std::make_unique<InstanceServer>(className, title);
    } else {
        qCWarning(lcHost) << "the instance that holds the claim does not answer; starting anyway";
    }

    platform::startupStep("instance-channel");
    WindowServices& services = windowServices();
    // 2. Console.
    if (!services.attachParentConsole() && services.debuggerPresent()) services.openDebugConsole();
    // 3. COM for this thread.
    services.initializeCom();
    // 4. The engine project's arguments.
    project.setDartEntrypointArguments(arguments);
    // 5, 6. The main window.
    QApplication::setWindowIcon(AppIconFrom(iconImages.get()));
    auto window = std::make_unique<EngineWindow>(project);
    if (instance) window->AdoptInstanceServer(std::move(instance));
    if (!window->Create(title, {1280, 860}, {360, 600})) {
        window.reset();
        return 1;
    }
    platform::startupStep("window");
    // 7. The loop ends when the window is destroyed.
    window->SetExitOnClose(true);
#if !defined(_WIN32)
    closeOnEndSession(window.get());
#endif
    // A normal end quits with 0; the app may end the loop with its own code after a failed start.
    const int code = QApplication::exec();
    // 8.
    services.uninitializeCom();
    window.reset();
    return code;
}

}  // namespace host
