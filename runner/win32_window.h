#pragma once
// The host's top-level window: opens at the placement the user left it in (or centred on the
// monitor under the cursor), keeps its minimum size, follows the light or dark title-bar setting,
// embeds one child that fills it, and saves its placement when it goes away.

#include "runner/placement.h"
#include "runner/window_services.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace host {

class InstanceServer;
class Win32Window;

inline constexpr const char kWindowClassName[] = "TAVREL_RUNNER_WINDOW";

// The native window: every event goes to its owner's HandleMessage.
class NativeWindow : public QWidget {
    Q_OBJECT
public:
    explicit NativeWindow(Win32Window* owner);
    bool defaultHandling(QEvent* event) { return QWidget::event(event); }
    void detach() { owner_ = nullptr; }

protected:
    bool event(QEvent* event) override;
#if defined(_WIN32)
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    Win32Window* owner_;
};

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Sizes are client sizes in logical pixels.
    bool Create(const QString& title, Size defaultSize, Size minimumSize);
    // The single-instance channel the host opened at process start; `Create` makes its own
    // without it. Messages wait in it until the window shows.
    void AdoptInstanceServer(std::unique_ptr<InstanceServer> server);
    bool Show();
    void Destroy();
    void SetExitOnClose(bool exitOnClose) { exit_on_close_ = exitOnClose; }
    void EmbedChildWindow(QWidget* child);
    Rect ClientAreaRect() const;
    QWidget* GetHandle() const { return window_handle_; }
    bool shownOnce() const { return shown_once_; }

    static int liveWindowCount() { return live_window_count_; }

protected:
    virtual bool HandleMessage(QWidget* window, QEvent* event);
    virtual bool OnWindowCreated() { return true; }
    virtual void OnWindowDestroyed() {}

private:
    friend class NativeWindow;
    void applyMinimumTrackSize();
    void onInstanceMessage();

    bool exit_on_close_ = false;
    Size min_client_size_;
    bool start_maximized_ = false;
    bool shown_once_ = false;
    QPointer<NativeWindow> window_handle_;
    QPointer<QWidget> child_content_;
    std::unique_ptr<InstanceServer> instance_;
    std::unique_ptr<InstanceServer> adopted_instance_;
    QMetaObject::Connection end_session_;

    static int live_window_count_;
    static bool window_class_registered_;
};

void ApplyTitleBarTheme(QWidget* window);
void SavePlacement(QWidget* window);

}  // namespace host
