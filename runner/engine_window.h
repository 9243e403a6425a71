#pragma once
// The main window: runs the engine with the app, registers the native plugins, embeds the
// engine's view and shows itself once the first frame is drawn.

#include "runner/win32_window.h"

#include "engine/engine.h"

#include <memory>

namespace host {

// Registers the nine native plugins in their fixed order.
void RegisterAllPlugins(engine::PluginRegistry* registry);

class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const engine::EngineProject& project);
    ~EngineWindow() override;

    engine::ViewController* viewController() const { return view_controller_.get(); }

protected:
    bool HandleMessage(QWidget* window, QEvent* event) override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    engine::EngineProject project_;
    std::unique_ptr<engine::ViewController> view_controller_;
};

}  // namespace host
