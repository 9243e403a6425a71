#include "runner/engine_window.h"

#include "plugins/first_frame.h"
#include "plugins/native_plugins.h"
#include "platform/diagnostics/process_stats.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace host {

namespace {

// How long plugin work waits for the first frame to reach the screen (a window that is never
// exposed).
constexpr int kFirstExposeWaitMs = 1000;

// Runs fn a turn after window is first on screen (its first exposure is painted while it is
// handled), or after the wait.
class FirstExposeWatch final : public QObject {
public:
    FirstExposeWatch(QWindow* window, std::function<void()> fn) : QObject(window), fn_(std::move(fn)) {
        if (window->isExposed()) {
            QTimer::singleShot(0, this, [this] { fire(); });
            return;
        }
        window->installEventFilter(this);
        QTimer::singleShot(kFirstExposeWaitMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

private:
    void fire() {
        if (!fn_) return;
        auto fn = std::move(fn_);
        fn_ = nullptr;
        deleteLater();
        fn();
    }

    std::function<void()> fn_;
};

}  // namespace

void RegisterAllPlugins(engine::PluginRegistry* registry) {
    for (const plugins::NativePlugin& plugin : plugins::nativePlugins())
        plugin.registerWith(registry->registrarForPlugin(QString::fromLatin1(plugin.name)));
}

EngineWindow::EngineWindow(const engine::EngineProject& project) : project_(project) {}

EngineWindow::~EngineWindow() {
    view_controller_.reset();
}

bool EngineWindow::OnWindowCreated() {
    if (!Win32Window::OnWindowCreated()) return false;
    const Rect frame = ClientAreaRect();
    view_controller_ = std::make_unique<engine::ViewController>(frame.width(), frame.height(), project_);
    if (!view_controller_->engine() || !view_controller_->view()) return false;
    platform::startupStep("app-library");
    RegisterAllPlugins(view_controller_->engine());
    platform::startupStep("plugins");
    EmbedChildWindow(view_controller_->view());
    view_controller_->engine()->setNextFrameCallback([this]() {
        Show();
        // Plugin work that waits for the first frame waits until it is on screen.
        QWindow* window = GetHandle() ? GetHandle()->windowHandle() : nullptr;
        if (window) new FirstExposeWatch(window, [] { plugins::firstFrameShown(); });
        else plugins::firstFrameShown();
    });
    view_controller_->forceRedraw();
    return true;
}

bool EngineWindow::HandleMessage(QWidget* window, QEvent* event) {
    if (view_controller_) {
        if (const auto result = view_controller_->handleTopLevelWindowEvent(window, event)) return *result;
    }
    if (event->type() == QEvent::ApplicationFontChange && view_controller_ && view_controller_->engine())
        view_controller_->engine()->reloadSystemFonts();
    return Win32Window::HandleMessage(window, event);
}

void EngineWindow::OnWindowDestroyed() {
    if (view_controller_) {
        // The engine goes before the window it draws in.
        auto controller = std::move(view_controller_);
        controller.reset();
    }
    Win32Window::OnWindowDestroyed();
}

}  // namespace host
