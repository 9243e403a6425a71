// The window services over the Windows API. Monitors, DPI and the placement are the system's;
// the window itself is Qt's, reached through its native handle.
#if defined(_WIN32)

#include "runner/qt_window_services.h"

#include <QWidget>

#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace host {

namespace {

constexpr wchar_t kKey[] = L"Software\\Tavrel\\Tavrel Quran App";
constexpr wchar_t kValue[] = L"WindowPlacement";
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr DWORD kUseImmersiveDarkMode = 20;

Rect fromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT toRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

HWND hwndOf(QWidget* w) { return w ? reinterpret_cast<HWND>(w->winId()) : nullptr; }

int monitorDpi(HMONITOR monitor) {
    using Fn = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
    static const auto fn = reinterpret_cast<Fn>(
        ::GetProcAddress(::LoadLibraryW(L"Shcore.dll"), "GetDpiForMonitor"));
    UINT x = 96, y = 96;
    if (fn && fn(monitor, MDT_EFFECTIVE_DPI, &x, &y) == S_OK) return int(x);
    return 96;
}

std::optional<MonitorInfo> infoOf(HMONITOR monitor) {
    if (!monitor) return std::nullopt;
    MONITORINFO mi{sizeof(mi)};
    if (!::GetMonitorInfoW(monitor, &mi)) return std::nullopt;
    return MonitorInfo{fromRECT(mi.rcMonitor), fromRECT(mi.rcWork), monitorDpi(monitor)};
}

class WinWindowServices final : public QtWindowServices {
public:
    std::optional<QByteArray> readPlacementValue() const override {
        QByteArray buffer(28, '\0');
        DWORD size = DWORD(buffer.size());
        if (::RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_BINARY, nullptr, buffer.data(), &size) != ERROR_SUCCESS)
            return std::nullopt;
        buffer.resize(int(size));
        return buffer;
    }
    void writePlacementValue(const QByteArray& value) override {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                              nullptr) != ERROR_SUCCESS)
            return;
        ::RegSetValueExW(key, kValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.constData()), DWORD(value.size()));
        ::RegCloseKey(key);
    }
    std::optional<Point> cursorPosition() const override {
        POINT p;
        if (!::GetCursorPos(&p)) return std::nullopt;
        return Point{p.x, p.y};
    }
    std::optional<MonitorInfo> monitorFromPoint(Point p) const override {
        return infoOf(::MonitorFromPoint(POINT{p.x, p.y}, MONITOR_DEFAULTTOPRIMARY));
    }
    std::optional<MonitorInfo> monitorFromRect(const Rect& r) const override {
        const RECT rc = toRECT(r);
        return infoOf(::MonitorFromRect(&rc, MONITOR_DEFAULTTONULL));
    }
    std::optional<MonitorInfo> monitorNearestRect(const Rect& r) const override {
        const RECT rc = toRECT(r);
        return infoOf(::MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST));
    }
    Rect systemWorkArea() const override {
        RECT r{0, 0, 1024, 768};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
        return fromRECT(r);
    }
    Rect adjustedEmptyRect(quint32 style, quint32 exStyle, int dpi) const override {
        using Fn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
        static const auto fn = reinterpret_cast<Fn>(
            ::GetProcAddress(::GetModuleHandleW(L"User32.dll"), "AdjustWindowRectExForDpi"));
        RECT r{0, 0, 0, 0};
        if (fn) fn(&r, style, FALSE, exStyle, UINT(dpi));
        else ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
        return fromRECT(r);
    }
    std::optional<quint32> appsUseLightTheme() const override {
        DWORD value = 0, size = sizeof(value);
        if (::RegGetValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return quint32(value);
    }
    void setDarkTitleBar(QWidget* window, bool dark) override {
        const BOOL on = dark ? TRUE : FALSE;
        ::DwmSetWindowAttribute(hwndOf(window), kUseImmersiveDarkMode, &on, sizeof(on));
    }
    int windowDpi(QWidget* window) const override {
        using Fn = UINT(WINAPI*)(HWND);
        static const auto fn = reinterpret_cast<Fn>(::GetProcAddress(::GetModuleHandleW(L"User32.dll"), "GetDpiForWindow"));
        return fn ? int(fn(hwndOf(window))) : 96;
    }
    std::optional<WindowPlacementInfo> windowPlacement(QWidget* window) const override {
        WINDOWPLACEMENT wp{sizeof(wp)};
        if (!::GetWindowPlacement(hwndOf(window), &wp)) return std::nullopt;
        WindowPlacementInfo info;
        info.state = wp.showCmd == SW_SHOWMINIMIZED ? ShowState::Minimized
                     : wp.showCmd == SW_SHOWMAXIMIZED ? ShowState::Maximized
                                                      : ShowState::Normal;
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
        const Rect client{r.left - frame.left, r.top - frame.top, r.right - frame.right, r.bottom - frame.bottom};
        QtWindowServices::setWindowRect(window, client);
    }
    void setMinimumTrackSize(QWidget* window, Size outer) override {
        const Size frame{adjustedEmptyRect(kOverlappedWindowStyle, 0, windowDpi(window)).width(),
                         adjustedEmptyRect(kOverlappedWindowStyle, 0, windowDpi(window)).height()};
        QtWindowServices::setMinimumTrackSize(window, {outer.width - frame.width, outer.height - frame.height});
    }
    bool attachParentConsole() override { return ::AttachConsole(ATTACH_PARENT_PROCESS) != 0; }
    bool debuggerPresent() const override { return ::IsDebuggerPresent() != 0; }
    void openDebugConsole() override {
        if (!::AllocConsole()) return;
        FILE* unused = nullptr;
        if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
        if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
        std::ios::sync_with_stdio();
    }
    void initializeCom() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void uninitializeCom() override { ::CoUninitialize(); }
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
    static WinWindowServices services;
    return gOverride ? *gOverride : services;
}

void setWindowServicesForTesting(WindowServices* services) { gOverride = services; }

}  // namespace host

#endif  // _WIN32
