/*
 * Runs the life of the top-level window from Create through Show to Destroy. Create works out the
 * opening placement, builds a NativeWindow and ties the instance server, session end and theme
 * changes to it; Show arranges for the instance channel to open after the first frame. Qt events
 * enter at NativeWindow::event, pass to the owner's HandleMessage, and return to QWidget through
 * defaultHandling unless the window is closing. Closing saves the placement before Destroy
 * detaches the window and queues its deletion. A null window_handle_ means there is no window.
 */
#include "runner/win32_window.h"

#include "runner/instance.h"

#include "engine/engine.h"
#include "plugins/first_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLoggingCategory>
#include <QSessionManager>

#if defined(_WIN32)
#include <windows.h>
#endif

Q_LOGGING_CATEGORY(lcHost, "tavrel.host", QtInfoMsg)

namespace host {

int Win32Window::live_window_count_ = 0;
bool Win32Window::window_class_registered_ = false;

NativeWindow::NativeWindow(Win32Window* owner) : QWidget(nullptr), owner_(owner) {}

#if defined(_WIN32)
bool NativeWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    // The desktop window manager announces a colorization change only as a window message.
    const MSG* msg = static_cast<const MSG*>(message);
    if (owner_ && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED) ApplyTitleBarTheme(this);
    return QWidget::nativeEvent(eventType, message, result);
}
#endif

// HandleMessage ends in defaultHandling, which calls QWidget::event directly and so does not loop
// back here. After detach the owner is null and events take the plain QWidget path.
bool NativeWindow::event(QEvent* event) {
    if (owner_) return owner_->HandleMessage(this, event);
    return QWidget::event(event);
}

Win32Window::Win32Window() { ++live_window_count_; }

Win32Window::~Win32Window() {
    // Counted down before Destroy, so that the last instance finds zero there and clears
    // window_class_registered_.
    --live_window_count_;
    Destroy();
}

bool Win32Window::Create(const QString& title, Size defaultSize, Size minimumSize) {
    Destroy();
    // Qt owns the native window class; the flag keeps the register-once lifecycle visible.
    window_class_registered_ = true;
    min_client_size_ = minimumSize;
    WindowServices& services = windowServices();
    const InitialPlacement placement = ComputeInitialPlacement(services, defaultSize, minimumSize, kOverlappedWindowStyle, 0);
    start_maximized_ = placement.maximized;
    shown_once_ = false;

    auto* window = new NativeWindow(this);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(title);
    window->setObjectName(QString::fromLatin1(kWindowClassName));
    window->setWindowIcon(QApplication::windowIcon());
    // Set before the calls below, because applyMinimumTrackSize returns at once while the handle
    // is null. It also reads the window's rectangle and DPI, so the placement is applied first.
    window_handle_ = window;
    services.setWindowRect(window, placement.rect);
    services.setClassIcon(window);
    applyMinimumTrackSize();
    // Moving the adopted server out leaves that pointer null, so a second Create makes a server of
    // its own.
    instance_ = adopted_instance_ ? std::move(adopted_instance_) : std::make_unique<InstanceServer>(QString::fromLatin1(kWindowClassName), title);
    QObject::connect(instance_.get(), &InstanceServer::copyData, window, [this](quint32 tag, const QByteArray& data) {
        if (!window_handle_) return;
        engine::CopyDataEvent event(tag, data);
        QCoreApplication::sendEvent(window_handle_, &event);
    });
    QObject::connect(instance_.get(), &InstanceServer::activateRequested, window, [this]() {
        windowServices().restoreAndActivate(window_handle_);
    });
    // The session can end without a Close event, so the placement is saved here too, but only once
    // the window has been shown. The window is the connection's context, so the connection goes
    // when it is deleted.
    end_session_ = QObject::connect(qApp, &QGuiApplication::commitDataRequest, window, [this](QSessionManager&) {
        if (shown_once_ && window_handle_) SavePlacement(window_handle_);
    });
    services.watchThemeSetting(window, [this]() {
        if (window_handle_) ApplyTitleBarTheme(window_handle_);
    });
    ApplyTitleBarTheme(window);
    return OnWindowCreated();
}

void Win32Window::AdoptInstanceServer(std::unique_ptr<InstanceServer> server) { adopted_instance_ = std::move(server); }

// Returns whether the window was visible before the call, so a first show gives false, as does a
// missing window. The saved maximized state counts for the first show only.
bool Win32Window::Show() {
    if (!window_handle_) return false;
    const bool wasVisible = window_handle_->isVisible();
    if (!shown_once_ && start_maximized_) window_handle_->showMaximized();
    else window_handle_->showNormal();
    shown_once_ = true;
    // Later starts' links and requests wait until the first frame is on screen: until then they
    // find the claim taken and wait for the channel (opening it costs the start a few ms).
    if (instance_) {
        // The server may be gone before the first frame, hence the QPointer. A failed listen is
        // only logged, and release still follows.
        plugins::deferUntilFirstFrame([server = QPointer<InstanceServer>(instance_.get())] {
            if (!server) return;
            if (!server->listen()) qCWarning(lcHost) << "the single-instance channel cannot listen";
            server->release();
        });
    }
    qCDebug(lcHost) << "window shown";
    return wasVisible;
}

// The hook runs first, while the handle is still valid. Detaching before hide keeps the events
// that follow away from HandleMessage, and deletion is deferred because a Close event of this same
// window may still be on the stack.
void Win32Window::Destroy() {
    OnWindowDestroyed();
    instance_.reset();
    if (window_handle_) {
        NativeWindow* window = window_handle_;
        window_handle_ = nullptr;
        window->detach();
        window->hide();
        window->deleteLater();
    }
    if (live_window_count_ == 0) window_class_registered_ = false;
}

void Win32Window::EmbedChildWindow(QWidget* child) {
    child_content_ = child;
    if (!window_handle_ || !child) return;
    // setParent hides a widget, so show has to come after it.
    child->setParent(window_handle_);
    child->setGeometry(window_handle_->rect());
    child->show();
    child->setFocus();
}

Rect Win32Window::ClientAreaRect() const {
    if (!window_handle_) return {};
    // Qt reports logical pixels: 1280 by 720 at a ratio of 1.25 gives 1600 by 900.
    const qreal dpr = window_handle_->devicePixelRatioF();
    return {0, 0, qRound(window_handle_->width() * dpr), qRound(window_handle_->height() * dpr)};
}

void Win32Window::applyMinimumTrackSize() {
    if (!window_handle_) return;
    WindowServices& services = windowServices();
    const Rect current = services.windowRect(window_handle_).value_or(Rect{});
    const Size m = MinimumTrackSize(services, current, min_client_size_, kOverlappedWindowStyle, 0,
                                    services.windowDpi(window_handle_));
    services.setMinimumTrackSize(window_handle_, m);
}

bool Win32Window::HandleMessage(QWidget* window, QEvent* event) {
    auto* native = static_cast<NativeWindow*>(window);
    switch (event->type()) {
    case QEvent::Close: {
        event->accept();
        // Must precede Destroy, which hides the window and clears the handle.
        if (shown_once_) SavePlacement(window);
        Destroy();
        if (exit_on_close_) QCoreApplication::quit();
        return true;
    }
    case QEvent::Resize:
        if (child_content_) child_content_->setGeometry(window->rect());
        break;
    case QEvent::WindowActivate:
        if (child_content_) child_content_->setFocus();
        break;
    case QEvent::ScreenChangeInternal:
        // The new screen may have another DPI, which changes the outer minimum size.
        applyMinimumTrackSize();
        break;
    case QEvent::ThemeChange:
    case QEvent::ApplicationPaletteChange:
        ApplyTitleBarTheme(window);
        break;
    default:
        break;
    }
    return native->defaultHandling(event);
}

void ApplyTitleBarTheme(QWidget* window) {
    WindowServices& services = windowServices();
    const auto light = services.appsUseLightTheme();
    // An unreadable setting leaves the title bar as it is; otherwise 0 means dark and other values
    // mean light.
    if (!light) return;
    services.setDarkTitleBar(window, *light == 0);
}

void SavePlacement(QWidget* window) {
    WindowServices& services = windowServices();
    const auto record = PlacementRecordFor(services, services.windowPlacement(window), services.windowRect(window),
                                           services.windowDpi(window));
    if (record) services.writePlacementValue(record->encode());
}

}  // namespace host
