/*
 * Runs an app built as a shared library inside a Qt widget. The engine loads the library, finds
 * its entry point and calls it on a later turn with a host object, through which the app sends
 * messages and hands over its root widget. The view holds that root, draws frames and reports them
 * to the engine, which notifies its listeners. ViewController creates both and attaches the view
 * before the event loop turns, because a root that arrives without a view is deleted. An optional
 * preload loads the library on a thread beforehand, and engine creation waits for that load.
 */
#include "engine/engine.h"

#include "engine/app_host.h"

#include <QApplication>
#include <QFileInfo>
#include <QLayout>
#include <QLibrary>
#include <QPicture>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcEngine, "tavrel.engine", QtInfoMsg)

namespace engine {

// ---- CopyDataEvent

CopyDataEvent::CopyDataEvent(quint32 t, QByteArray d) : QEvent(eventType()), tag(t), data(std::move(d)) {}

QEvent::Type CopyDataEvent::eventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// ---- PluginRegistrar

PluginRegistrar::PluginRegistrar(Engine* engine, QString name) : engine_(engine), name_(std::move(name)) {}

BinaryMessenger& PluginRegistrar::messenger() { return engine_->messenger(); }
View* PluginRegistrar::view() { return engine_->view(); }
void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) { plugins_.push_back(std::move(plugin)); }
int PluginRegistrar::registerTopLevelEventDelegate(TopLevelEventDelegate delegate) {
    return engine_->addTopLevelEventDelegate(std::move(delegate));
}
void PluginRegistrar::unregisterTopLevelEventDelegate(int id) { engine_->removeTopLevelEventDelegate(id); }

// ---- The app's view of the engine

// The app keeps this for the whole run and gets no shutdown call, so it outlives the engine and
// drops what the app sends once the engine is gone.
class Engine::Host final : public AppHost, private BinaryMessenger {
public:
    explicit Host(Engine* engine) : engine_(engine) {}
    BinaryMessenger& messenger() override { return *this; }
    QStringList arguments() const override { return arguments_; }
    QString assetsPath() const override { return assets_; }
    void runApp(QWidget* root) override {
        if (!engine_ || !engine_->view()) {
            delete root;
            return;
        }
        engine_->view()->setRoot(root);
    }

    void send(const QString& channel, const QByteArray& message, BinaryReply reply) override {
        if (engine_) engine_->hub().appEnd().send(channel, message, std::move(reply));
    }
    void setMessageHandler(const QString& channel, BinaryMessageHandler handler) override {
        if (engine_) engine_->hub().appEnd().setMessageHandler(channel, std::move(handler));
    }
    // The hub dies with the engine, so a QPointer taken from this turns null at that point.
    QObject* lifetime() override { return engine_ ? &engine_->hub() : nullptr; }

    QPointer<Engine> engine_;
    QStringList arguments_;
    QString assets_;
};

// ---- AppLibraryPreload

namespace {
AppLibraryPreload* gPreload = nullptr;
}  // namespace

AppLibraryPreload::AppLibraryPreload(const EngineProject& project) {
    // A second preload, or one whose file is missing, starts no thread and leaves loaded_ invalid,
    // so its wait() returns at once.
    if (gPreload) return;
    const QString path = project.resolvedAotLibraryPath();
    if (!QFileInfo(path).isFile()) return;  // Engine::create says what is missing
    gPreload = this;
    std::promise<void> loaded;
    loaded_ = loaded.get_future().share();
    thread_ = std::thread([path, loaded = std::move(loaded)]() mutable {
        // Never unloaded, as Engine::create loads it; what fails here fails there again, and is
        // reported there.
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        const bool ok = library.load();
        const auto prepare = ok ? reinterpret_cast<AppPrepareEntryPoint>(library.resolve(kPrepareEntryPoint)) : nullptr;
        // Set whether or not the load worked, and before the preparation, so that Engine::create
        // waits for the load alone.
        loaded.set_value();
        if (prepare) prepare();
    });
}

AppLibraryPreload::~AppLibraryPreload() {
    // Joining also waits for the preparation to end, so this can block longer than wait() does.
    if (thread_.joinable()) thread_.join();
    if (gPreload == this) gPreload = nullptr;
}

void AppLibraryPreload::wait() {
    if (loaded_.valid()) loaded_.wait();
}

AppLibraryPreload* AppLibraryPreload::current() { return gPreload; }

// ---- Engine

Engine::Engine(const EngineProject& project) : project_(project), hub_(std::make_unique<MessageHub>()) {}

Engine::~Engine() {
    registrars_.clear();  // plugins go before the channels they use
    // The host outlives the engine. Its QPointer would clear itself only in the QObject
    // destructor, after hub_ has been destroyed, so the link is cut here first.
    if (host_) host_->engine_ = nullptr;
}

std::unique_ptr<Engine> Engine::create(const EngineProject& project, QString* error) {
    auto fail = [error](QString why) -> std::unique_ptr<Engine> {
        qCWarning(lcEngine).noquote() << why;
        if (error) *error = why;
        return nullptr;
    };
    if (AppLibraryPreload* preload = AppLibraryPreload::current()) preload->wait();
    const QString path = project.resolvedAotLibraryPath();
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("The app library is missing: %1").arg(path));
    // Never unloaded: the app's objects live until the process ends.
    auto* library = new QLibrary(path);
    library->setLoadHints(QLibrary::PreventUnloadHint);
    if (!library->load()) {
        const QString why = library->errorString();
        delete library;
        return fail(QStringLiteral("The app library cannot be loaded: %1").arg(why));
    }
    // An empty name in the project selects the default, tavrel_app_main.
    const std::string symbol = project.entrypoint().empty() ? std::string(kDefaultEntryPoint) : project.entrypoint();
    auto entry = reinterpret_cast<AppEntryPoint>(library->resolve(symbol.c_str()));
    if (!entry) return fail(QStringLiteral("The app library has no entry point %1").arg(QString::fromStdString(symbol)));

    std::unique_ptr<Engine> engine(new Engine(project));
    auto* host = new Host(engine.get());
    for (const std::string& a : project.dartEntrypointArguments()) host->arguments_.append(QString::fromUtf8(a));
    host->assets_ = QFileInfo(project.resolvedDataFolder() + QLatin1Char('/') + QLatin1String(kAssetsFolderName)).absoluteFilePath();
    engine->host_ = host;
    // Delayed so that the caller can attach a view first. The engine is the timer's context, so if
    // it is destroyed before that turn, the entry point is not called.
    QTimer::singleShot(0, engine.get(), [entry, host]() { entry(host); });
    return engine;
}

// Sets up the channels only: no library is loaded and no host is made.
std::unique_ptr<Engine> Engine::createHeadless(const EngineProject& project) {
    return std::unique_ptr<Engine>(new Engine(project));
}

BinaryMessenger& Engine::messenger() { return hub_->nativeEnd(); }

// A repeated name gets the same registrar, and pluginOrder_ gains a name only on its first
// request.
PluginRegistrar* Engine::registrarForPlugin(const QString& pluginName) {
    auto it = registrars_.find(pluginName);
    if (it != registrars_.end()) return it->second.get();
    pluginOrder_.append(pluginName);
    return registrars_.emplace(pluginName, std::make_unique<PluginRegistrar>(this, pluginName)).first->second.get();
}

void Engine::setNextFrameCallback(std::function<void()> callback) { nextFrame_ = std::move(callback); }

void Engine::reloadSystemFonts() {
    ++fontReloads_;
    messenger().send(QString::fromLatin1(kSystemChannel), *encodeValue(QVariantMap{{"type", "fontsChange"}}));
    if (view_) {
        view_->update();
        view_->scheduleFrame();
    }
}

std::optional<bool> Engine::handleTopLevelWindowEvent(QWidget* window, QEvent* event) {
    // A copy: a delegate may remove itself.
    const auto delegates = delegates_;
    // The first delegate that returns a value ends the search, even if that value is false; only
    // nullopt passes the event on. With results nullopt, false and true, the answer is false and
    // the third is not called. As the loop walks a copy, a delegate removed by an earlier one
    // still runs this time.
    for (const auto& [id, delegate] : delegates)
        if (auto result = delegate(window, event)) return result;
    return std::nullopt;
}

int Engine::addTopLevelEventDelegate(TopLevelEventDelegate delegate) {
    // Ids count up and are not reused, so removing a stale id does nothing.
    const int id = nextDelegateId_++;
    delegates_.emplace_back(id, std::move(delegate));
    return id;
}

void Engine::removeTopLevelEventDelegate(int id) {
    std::erase_if(delegates_, [id](const auto& d) { return d.first == id; });
}

void Engine::attachView(View* view) { view_ = view; }

void Engine::onFrameDrawn() {
    ++frames_;
    emit frameDrawn();
    // Moved out and cleared before the call, so it fires for one frame and may set the next
    // callback from inside itself.
    if (auto callback = std::move(nextFrame_)) {
        nextFrame_ = nullptr;
        callback();
    }
}

// ---- View

View::View(Engine* engine, QWidget* parent) : QWidget(parent), engine_(engine) {
    // Tells Qt not to clear the background, so paintEvent must fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void View::setRoot(QWidget* root) {
    // Deleted on a later turn, so a root can be replaced from its own code. A null root leaves the
    // view empty, and no frame is scheduled.
    if (root_) root_->deleteLater();
    root_ = root;
    if (root) {
        layout()->addWidget(root);
        root->show();
    }
    scheduleFrame();
}

void View::scheduleFrame() {
    // Requests made before the timer fires share one frame.
    if (!root_ || frameScheduled_) return;
    frameScheduled_ = true;
    QTimer::singleShot(0, this, [this]() { drawFrame(); });
}

void View::drawFrame() {
    // Cleared before drawing, so a request made meanwhile, such as by a resize, gets a frame of
    // its own.
    frameScheduled_ = false;
    if (!root_) return;
    if (isVisible()) {
        // A visible view leaves the drawing to Qt; paintEvent sees this flag and reports the
        // frame.
        paintPending_ = true;
        update();
        return;
    }
    // Hidden: the frame is drawn off screen, so the window can show with it already drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout()) layout()->activate();
    // A view of empty size is drawn as 1 by 1, so its first frame is still reported.
    const QSize size = this->size().isEmpty() ? QSize(1, 1) : this->size();
    // Only drawing it matters: nobody sees its pixels, so it is recorded rather than rasterised
    // (a full window of fresh pixels costs its page faults and a fill, for nobody).
    QPicture frame;
    frame.setBoundingRect(QRect(QPoint(), size));
    // Surfaces that copy what lies behind them skip this frame: nobody sees it.
    window()->setProperty("drawingHiddenFirstFrame", true);
    render(&frame);
    window()->setProperty("drawingHiddenFirstFrame", false);
    lastOffscreenFrameSize_ = size;
    if (engine_) engine_->onFrameDrawn();
}

void View::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // Only drawFrame sets this, so a repaint with no frame pending, such as after the window is
    // uncovered, is not counted.
    if (paintPending_) {
        paintPending_ = false;
        // Children paint after this; the frame counts once this turn's painting is over.
        QTimer::singleShot(0, this, [this]() {
            if (engine_) engine_->onFrameDrawn();
        });
    }
}

void View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scheduleFrame();
}

// ---- ViewController

ViewController::ViewController(int width, int height, const EngineProject& project) {
    engine_ = Engine::create(project, &error_);
    // On failure there is no view, and error_ holds the reason.
    if (!engine_) return;
    view_ = new View(engine_.get());
    // Sizes below 1 are raised: 0 by -5 becomes 1 by 1.
    view_->resize(std::max(1, width), std::max(1, height));
    engine_->attachView(view_);
}

ViewController::~ViewController() {
    // The engine goes first, so plugins are destroyed while the view they can reach through their
    // registrar still exists.
    engine_.reset();
    delete view_.data();
}

void ViewController::forceRedraw() {
    if (!view_) return;
    view_->update();
    view_->scheduleFrame();
}

std::optional<bool> ViewController::handleTopLevelWindowEvent(QWidget* window, QEvent* event) {
    if (!engine_) return std::nullopt;
    return engine_->handleTopLevelWindowEvent(window, event);
}

}  // namespace engine
