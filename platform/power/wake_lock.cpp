/*
 * Turns a count of holds into one request to the system to keep the display on. WakeLock calls its
 * backend when the count leaves zero or returns to it, and when it is destroyed with holds left.
 * The Windows backend sets a thread state directly; the other sends a D-Bus call whose answer
 * arrives later, so it keeps a shared state that tells whether that answer is still wanted.
 */
#include "platform/power/wake_lock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform {

namespace {

#ifdef Q_OS_WIN
class ExecutionStateBackend final : public WakeLock::Backend {
public:
    // ES_CONTINUOUS makes the setting last until the next such call. It belongs to the calling
    // thread, so release() must run on the thread that called inhibit().
    void inhibit(const QString&) override { SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED); }
    void release() override { SetThreadExecutionState(ES_CONTINUOUS); }
};
#endif

// org.freedesktop.ScreenSaver: Inhibit answers a cookie that UnInhibit gives back. The call is
// asynchronous so that a slow or absent bus never holds up the reader; its answer may come after
// the hold ended (or after the backend is gone), and is then handed straight back.
class ScreenSaverBackend final : public WakeLock::Backend {
public:
    ~ScreenSaverBackend() override { release(); }

    void inhibit(const QString& reason) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        state_->wanted = true;
        const int request = ++state_->request;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << reason;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kTimeoutMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [state = state_, request, watcher] {
            watcher->deleteLater();
            QDBusPendingReply<uint> reply = *watcher;
            if (reply.isError()) return;
            // With enable, disable, enable the counter goes 1, 2, 3: the answer to request 1 finds
            // 3 and its cookie is given back, while the answer to 3 is kept.
            if (request != state->request || !state->wanted) return uninhibit(reply.value());
            state->cookie = reply.value();
        });
    }

    void release() override {
        state_->wanted = false;
        ++state_->request;
        if (state_->cookie) uninhibit(*state_->cookie);
        state_->cookie.reset();
    }

private:
    struct State {
        std::optional<uint> cookie;
        int request = 0;
        bool wanted = false;
    };

    // Needs no backend object, since the answer handler may call it after the backend is gone.
    static void uninhibit(uint cookie) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << cookie;
        bus.call(call, QDBus::NoBlock);
    }

    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
    static constexpr int kTimeoutMs = 2000;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

WakeLock::WakeLock(std::unique_ptr<Backend> backend) : backend_(backend ? std::move(backend) : systemBackend()) {}

WakeLock::~WakeLock() {
    if (holds_ > 0 && backend_) backend_->release();
}

void WakeLock::enable(const QString& reason) {
    // Only the first hold's reason reaches the backend.
    if (holds_++ == 0 && backend_) backend_->inhibit(reason);
}

void WakeLock::disable() {
    // Without this a spare call would take the count to -1, and the next enable() would not see 0
    // and ask the system.
    if (holds_ == 0) return;
    if (--holds_ == 0 && backend_) backend_->release();
}

std::unique_ptr<WakeLock::Backend> WakeLock::systemBackend() {
#ifdef Q_OS_WIN
    return std::make_unique<ExecutionStateBackend>();
#else
    return std::make_unique<ScreenSaverBackend>();
#endif
}

}  // namespace platform
