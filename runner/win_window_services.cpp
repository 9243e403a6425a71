// The window services over the Windows API. Monitors, DPI and the placement are the system's;
// the window itself is Qt's, reached through its native handle.
#if defined(_WIN32)

#include "runner/qt_window_services.h"
#include "runner/win_system.h"
#include "runner/resources/resource_ids.h"

#include <QWidget>

#include <windows.h>
#include <dwmapi.h>

namespace host {

namespace {

constexpr DWORD kUseImmersiveDarkMode = 20;

Rect fromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// winId() creates the native window if the widget has none yet, so even a query through here can
// have that effect.
HWND hwndOf(QWidget* w) { return w ? reinterpret_cast<HWND>(w->winId()) : nullptr; }

// Placement queries come from SystemPlacement, and whatever neither it nor this class overrides,
// such as watchThemeSetting, falls through to QtWindowServices.
class WinWindowServices final : public win::SystemPlacement<QtWindowServices> {
public:
    void writePlacementValue(const std::string& value) override { win::writePlacementValue(value); }
    std::optional<std::uint32_t> appsUseLightTheme() const override { return win::appsUseLightTheme(); }
    void setDarkTitleBar(QWidget* window, bool dark) override {
        // The attribute is read as a four-byte BOOL, so a C++ bool must not be passed directly.
        // The result is ignored: where the attribute is unknown, the title bar keeps its look.
        const BOOL on = dark ? TRUE : FALSE;
        ::DwmSetWindowAttribute(hwndOf(window), kUseImmersiveDarkMode, &on, sizeof(on));
    }
    void setClassIcon(QWidget* window) override {
        HWND hwnd = hwndOf(window);
        HINSTANCE module = ::GetModuleHandleW(nullptr);
        const auto load = [module](int cx, int cy) {
            return reinterpret_cast<LONG_PTR>(::LoadImageW(module, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
        };
        // Each size is loaded separately at the system's own metrics, and a failed load leaves the
        // class icon as it was. A class icon applies to every window of that class.
        if (const LONG_PTR bigIcon = load(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)))
            ::SetClassLongPtrW(hwnd, GCLP_HICON, bigIcon);
        if (const LONG_PTR smallIcon = load(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON)))
            ::SetClassLongPtrW(hwnd, GCLP_HICONSM, smallIcon);
    }
    int windowDpi(QWidget* window) const override {
        using Fn = UINT(WINAPI*)(HWND);
        static const auto fn = reinterpret_cast<Fn>(::GetProcAddress(::GetModuleHandleW(L"User32.dll"), "GetDpiForWindow"));
        return fn ? int(fn(hwndOf(window))) : 96;
    }
    // The restored rectangle is filled in whatever the state. A window minimized from maximized
    // reports Minimized with restoresToMaximized set.
    std::optional<WindowPlacementInfo> windowPlacement(QWidget* window) const override {
        WINDOWPLACEMENT wp{sizeof(wp)};
        if (!::GetWindowPlacement(hwndOf(window), &wp)) return std::nullopt;
        WindowPlacementInfo info;
        info.state = wp.showCmd == SW_SHOWMINIMIZED ? ShowState::Minimized
                     : wp.showCmd == SW_SHOWMAXIMIZED ? ShowState::Maximized
                                                      : ShowState::Normal;
        // The live state, when minimized or maximized, overrides what showCmd gave.
        if (::IsIconic(hwndOf(window))) info.state = ShowState::Minimized;
        else if (::IsZoomed(hwndOf(window))) info.state = ShowState::Maximized;
        info.restoredWorkspace = fromRECT(wp.rcNormalPosition);
        info.restoresToMaximized = (wp.flags & WPF_RESTORETOMAXIMIZED) != 0;
        return info;
    }
    std::optional<Rect> windowRect(QWidget* window) const override {
        RECT r;
        if (!::GetWindowRect(hwndOf(window), &r)) return std::nullopt;
        return fromRECT(r);
    }
    void setWindowRect(QWidget* window, const Rect& r) override {
        // Qt places the client area: take the frame off the outer rectangle first.
        const Rect frame = adjustedEmptyRect(kOverlappedWindowStyle, 0, monitorNearestRect(r).value_or(MonitorInfo{}).dpi);
        // Subtracting works for all four sides because left and top of the frame are negative.
        // With a frame of {-8, -31, 8, 8}, an outer {100, 100, 900, 700} becomes a client {108,
        // 131, 892, 692}.
        const Rect client{r.left - frame.left, r.top - frame.top, r.right - frame.right, r.bottom - frame.bottom};
        QtWindowServices::setWindowRect(window, client);
    }
    // Qt's minimum is a client size, so the frame comes off: 816 by 639 with a frame 16 wide and
    // 39 high gives 800 by 600. The frame depends on the window's current DPI, so the call has to
    // be repeated when that changes.
    void setMinimumTrackSize(QWidget* window, Size outer) override {
        const Rect frame = adjustedEmptyRect(kOverlappedWindowStyle, 0, windowDpi(window));
        QtWindowServices::setMinimumTrackSize(window, {outer.width - frame.width(), outer.height - frame.height()});
    }
    bool attachParentConsole() override { return win::attachParentConsole(); }
    bool debuggerPresent() const override { return win::debuggerPresent(); }
    void openDebugConsole() override { win::openDebugConsole(); }
    void initializeCom() override { win::initializeCom(); }
    void uninitializeCom() override { win::uninitializeCom(); }
    // A maximized window is shown maximized again, since SW_SHOWNORMAL would shrink it.
    // SetWindowPos only raises the window, its zeros being ignored under the no-size and no-move
    // flags. Windows may still refuse the foreground request.
    void restoreAndActivate(QWidget* window) override {
        const HWND hwnd = hwndOf(window);
        WINDOWPLACEMENT wp{sizeof(wp)};
        ::GetWindowPlacement(hwnd, &wp);
        ::ShowWindow(hwnd, wp.showCmd == SW_SHOWMINIMIZED ? SW_RESTORE
                           : wp.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED
                                                            : SW_SHOWNORMAL);
        ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE);
        ::SetForegroundWindow(hwnd);
    }
};

WindowServices* gOverride = nullptr;

}  // namespace

WindowServices& windowServices() {
    // Built on the first call and kept until the process ends. The override is checked on every
    // call, so a reference obtained earlier does not follow a later change.
    static WinWindowServices services;
    return gOverride ? *gOverride : services;
}

// Only the pointer is kept: the caller owns the object and must pass nullptr before destroying it.
void setWindowServicesForTesting(WindowServices* services) { gOverride = services; }

}  // namespace host

#endif  // _WIN32
