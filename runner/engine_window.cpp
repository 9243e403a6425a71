#include "runner/engine_window.h"

#include "plugins/first_frame.h"
#include "plugins/native_plugins.h"

namespace host {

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
    RegisterAllPlugins(view_controller_->engine());
    EmbedChildWindow(view_controller_->view());
    view_controller_->engine()->setNextFrameCallback([this]() {
        Show();
        plugins::firstFrameShown();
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
