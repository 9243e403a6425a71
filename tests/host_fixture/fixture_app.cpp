// A stand-in app library for the host's tests: it answers on "fixture/app" with what it was
// given, forwards its channel calls, and prints every incoming link to standard output. It can be
// told to start slowly.
#include "engine/app_host.h"
#include "engine/channels.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>

namespace {

engine::EventSubscription* gLinks = nullptr;
// What the engine's preparation call saw, if it came (it may run beside the entry point).
std::atomic<bool> gPrepared = false;
std::atomic<bool> gPreparedOffTheUiThread = false;

void printLine(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

extern "C" TAVREL_APP_ENTRY void tavrel_app_prepare() {
    gPreparedOffTheUiThread = QThread::currentThread() != QCoreApplication::instance()->thread();
    gPrepared = true;
}

extern "C" TAVREL_APP_ENTRY void tavrel_app_main(engine::AppHost* host) {
    engine::installAppHost(host);
    static engine::MethodChannel channel(host->messenger(), "fixture/app");
    channel.setMethodCallHandler([host](const engine::MethodCall& call, engine::MethodReply reply) {
        if (call.method == "arguments") {
            reply.success(host->arguments());
        } else if (call.method == "prepared") {
            reply.success(QVariantMap{{"ran", gPrepared.load()}, {"offTheUiThread", gPreparedOffTheUiThread.load()}});
        } else if (call.method == "forward") {
            // Calls a native channel from the app's side and answers with its result.
            const QVariantMap a = call.arguments.toMap();
            engine::MethodChannel(host->messenger(), a.value("channel").toString())
                .invokeMethod(a.value("method").toString(), a.value("args"), [reply](const engine::MethodResult& r) {
                    reply.success(QVariantMap{{"kind", static_cast<int>(r.kind())},
                                              {"value", r.value()},
                                              {"code", r.errorInfo().code}});
                });
        } else {
            reply.notImplemented();
        }
    });
    gLinks = new engine::EventSubscription(host->messenger(), "tavrel/deep_links/events");
    QObject::connect(gLinks, &engine::EventSubscription::event, [](const QVariant& link) {
        printLine(QStringLiteral("incoming link: ") + link.toString());
    });
    engine::MethodChannel(host->messenger(), "tavrel/deep_links")
        .invokeMethod("getInitialLink", {}, [](const engine::MethodResult& r) {
            printLine(QStringLiteral("initial link: ") + r.value().toString());
        });
    printLine(QStringLiteral("arguments: ") + host->arguments().join(QLatin1Char('|')));
    auto* root = new QWidget;
    root->setLayoutDirection(Qt::RightToLeft);
    // A slow start (a loaded machine): the window shows only when the app runs.
    const int delayMs = qEnvironmentVariableIntValue("TAVREL_FIXTURE_START_DELAY_MS");
    if (delayMs <= 0) return host->runApp(root);
    QTimer::singleShot(delayMs, root, [host, root]() { host->runApp(root); });
}
