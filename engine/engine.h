#pragma once
// The UI engine: runs the app library from the data folder in a view that the host window embeds,
// keeps the plugin registry and the channels, and reports frames.

#include "engine/channels.h"
#include "engine/engine_project.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

class Engine;
class View;

// A top-level window message carrying bytes from another process (a second start's hand-off).
class CopyDataEvent : public QEvent {
public:
    CopyDataEvent(quint32 tag, QByteArray data);
    static QEvent::Type eventType();
    quint32 tag;
    QByteArray data;
};

// Sees a top-level window event before the window does; a value means it was consumed, and the
// value is the event's result.
using TopLevelEventDelegate = std::function<std::optional<bool>(QWidget* window, QEvent* event)>;

class Plugin {
public:
    virtual ~Plugin() = default;
};

class PluginRegistrar {
public:
    PluginRegistrar(Engine* engine, QString name);
    const QString& name() const { return name_; }
    BinaryMessenger& messenger();
    Engine& engine() { return *engine_; }
    View* view();
    // The plugin lives as long as the engine.
    void addPlugin(std::unique_ptr<Plugin> plugin);
    int registerTopLevelEventDelegate(TopLevelEventDelegate delegate);
    void unregisterTopLevelEventDelegate(int id);

private:
    Engine* engine_;
    QString name_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    virtual PluginRegistrar* registrarForPlugin(const QString& pluginName) = 0;
};

// Loads the project's app library on a thread of its own from construction on, so that the host
// can make its window meanwhile: loading it (relocations, its libraries, its static set-up) is the
// largest single step before the app runs. Loaded, the library's preparation runs on the same
// thread (see app_host.h). Engine::create takes the load over, waiting for the load (not the
// preparation) to end, and reports a failed load as before. (The toolkit's font database is left
// to the first use: the first frame draws no text, and a thread reading it beside the load only
// slowed the load down.) Going, the object waits for its thread, so that nothing of it runs on
// while the process ends. One at a time.
class AppLibraryPreload {
public:
    explicit AppLibraryPreload(const EngineProject& project);
    ~AppLibraryPreload();
    AppLibraryPreload(const AppLibraryPreload&) = delete;
    AppLibraryPreload& operator=(const AppLibraryPreload&) = delete;

    // Returns once the load has ended (at once when none runs).
    void wait();
    // The preload under way, if any.
    static AppLibraryPreload* current();

private:
    std::thread thread_;
    std::shared_future<void> loaded_;
};

class Engine : public QObject, public PluginRegistry {
    Q_OBJECT
public:
    // Loads the app library of the project and finds its entry point; null, with a reason in
    // error, when either is missing. The entry point runs on the next turn of the event loop.
    static std::unique_ptr<Engine> create(const EngineProject& project, QString* error = nullptr);
    // An engine that runs no app: plugins and channels only (tools and tests talk to it directly).
    static std::unique_ptr<Engine> createHeadless(const EngineProject& project);
    ~Engine() override;

    const EngineProject& project() const { return project_; }
    BinaryMessenger& messenger();  // the native end
    MessageHub& hub() { return *hub_; }

    PluginRegistrar* registrarForPlugin(const QString& pluginName) override;
    // Names in the order their registrars were first asked for.
    QStringList pluginNames() const { return pluginOrder_; }

    // Runs once, after the next frame is drawn.
    void setNextFrameCallback(std::function<void()> callback);
    void reloadSystemFonts();
    int fontReloadCount() const { return fontReloads_; }

    std::optional<bool> handleTopLevelWindowEvent(QWidget* window, QEvent* event);
    int addTopLevelEventDelegate(TopLevelEventDelegate delegate);
    void removeTopLevelEventDelegate(int id);

    void attachView(View* view);
    View* view() const { return view_; }
    int framesDrawn() const { return frames_; }

    // Channel of engine notices to the app ({"type": "fontsChange"}).
    static constexpr const char kSystemChannel[] = "tavrel/system";

signals:
    void frameDrawn();

private:
    explicit Engine(const EngineProject& project);
    void onFrameDrawn();
    friend class View;
    class Host;

    EngineProject project_;
    std::unique_ptr<MessageHub> hub_;
    Host* host_ = nullptr;  // outlives the engine: the app keeps it for the whole run
    std::map<QString, std::unique_ptr<PluginRegistrar>> registrars_;
    QStringList pluginOrder_;
    std::vector<std::pair<int, TopLevelEventDelegate>> delegates_;
    int nextDelegateId_ = 1;
    std::function<void()> nextFrame_;
    QPointer<View> view_;
    int fontReloads_ = 0;
    int frames_ = 0;
};

// The engine's view: holds the app's root view and draws frames, off screen while hidden.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(Engine* engine, QWidget* parent = nullptr);
    void setRoot(QWidget* root);
    QWidget* root() const { return root_; }
    // Asks for a frame; nothing is drawn before the app has handed its root view.
    void scheduleFrame();
    // The last frame drawn off screen.
    QSize lastOffscreenFrameSize() const { return lastOffscreenFrameSize_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawFrame();
    QPointer<Engine> engine_;
    QPointer<QWidget> root_;
    bool frameScheduled_ = false;
    bool paintPending_ = false;
    QSize lastOffscreenFrameSize_;
};

// Creates the engine and its view for a project.
class ViewController {
public:
    ViewController(int width, int height, const EngineProject& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    Engine* engine() const { return engine_.get(); }
    View* view() const { return view_; }
    const QString& error() const { return error_; }

    void forceRedraw();
    std::optional<bool> handleTopLevelWindowEvent(QWidget* window, QEvent* event);

private:
    std::unique_ptr<Engine> engine_;
    QPointer<View> view_;
    QString error_;
};

}  // namespace engine
