/*
 * Turns Win32 calls into the host's plain types, with failure reported as nullopt, false or a
 * default value. The three monitor lookups differ only in what they do when nothing matches, and
 * all go through infoOf, which adds the DPI from monitorDpi. The per-monitor DPI functions are
 * looked up by name at run time, so the program still starts on a Windows that lacks them. Apart
 * from those cached lookups, the functions here keep no state of their own.
 */
#if defined(_WIN32)

#include "runner/win_system.h"

#include <windows.h>
#include <objbase.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace host::win {

namespace {

constexpr wchar_t kKey[] = L"Software\\Tavrel\\Tavrel Quran App";
constexpr wchar_t kValue[] = L"WindowPlacement";
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

Rect fromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT toRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Gives 144 for a monitor scaled to 150%. Without the function, or when it fails, the answer is
// 96, which means no scaling.
int monitorDpi(HMONITOR monitor) {
    using Fn = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
    static const HMODULE shcore = ::LoadLibraryW(L"Shcore.dll");
    static const auto fn = shcore ? reinterpret_cast<Fn>(::GetProcAddress(shcore, "GetDpiForMonitor")) : nullptr;
    UINT x = 96, y = 96;
    if (fn && fn(monitor, MDT_EFFECTIVE_DPI, &x, &y) == S_OK) return int(x);
    return 96;
}

std::optional<MonitorInfo> infoOf(HMONITOR monitor) {
    // MonitorFromRect with MONITOR_DEFAULTTONULL gives null when the rectangle touches no monitor,
    // and that becomes nullopt here.
    if (!monitor) return std::nullopt;
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (!::GetMonitorInfoW(monitor, &mi)) return std::nullopt;
    return MonitorInfo{fromRECT(mi.rcMonitor), fromRECT(mi.rcWork), monitorDpi(monitor)};
}

}  // namespace

std::optional<std::string> readPlacementValue(const wchar_t* key, const wchar_t* value) {
    // The buffer size is also the upper limit: a 40-byte value makes the call fail and gives
    // nullopt, while a 12-byte one succeeds and is cut to 12 below. A value that is not REG_BINARY
    // fails too.
    std::string buffer(28, '\0');
    DWORD size = DWORD(buffer.size());
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, key ? key : kKey, value ? value : kValue,
                                          RRF_RT_REG_BINARY, nullptr, buffer.data(), &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    buffer.resize(size);
    return buffer;
}

bool writePlacementValue(const std::string& bytes, const wchar_t* key, const wchar_t* value) {
    HKEY handle = nullptr;
    // Opens the key or creates it, with any missing parents, asking only for the right to set
    // values.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, key ? key : kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                          nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status = ::RegSetValueExW(handle, value ? value : kValue, 0, REG_BINARY,
                                            reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
    ::RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

std::optional<Point> cursorPosition() {
    POINT p;
    if (!::GetCursorPos(&p)) return std::nullopt;
    return Point{p.x, p.y};
}

std::optional<MonitorInfo> monitorFromPoint(Point p) {
    return infoOf(::MonitorFromPoint(POINT{p.x, p.y}, MONITOR_DEFAULTTOPRIMARY));
}

std::optional<MonitorInfo> monitorFromRect(const Rect& r) {
    const RECT rc = toRECT(r);
    return infoOf(::MonitorFromRect(&rc, MONITOR_DEFAULTTONULL));
}

std::optional<MonitorInfo> monitorNearestRect(const Rect& r) {
    const RECT rc = toRECT(r);
    return infoOf(::MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST));
}

Rect systemWorkArea() {
    // These bounds stand if the call below fails; otherwise they become the primary monitor's work
    // area.
    RECT r{0, 0, 1024, 768};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return fromRECT(r);
}

// Left and top come out zero or negative, right and bottom zero or positive, so width() and
// height() of the result are the frame's total thickness. The fallback call takes no DPI.
Rect adjustedEmptyRect(std::uint32_t style, std::uint32_t exStyle, int dpi) {
    using Fn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    const HMODULE user32 = ::GetModuleHandleW(L"User32.dll");
    static const auto fn = user32 ? reinterpret_cast<Fn>(::GetProcAddress(user32, "AdjustWindowRectExForDpi")) : nullptr;
    RECT r{0, 0, 0, 0};
    if (fn) fn(&r, style, FALSE, exStyle, UINT(dpi));
    else ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return fromRECT(r);
}

std::optional<std::uint32_t> appsUseLightTheme() {
    DWORD value = 0, size = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::uint32_t(value);
}

// Fails when the parent has no console or this process already has one.
bool attachParentConsole() { return ::AttachConsole(ATTACH_PARENT_PROCESS) != 0; }

bool debuggerPresent() { return ::IsDebuggerPresent() != 0; }

bool openDebugConsole() {
    if (!::AllocConsole()) return false;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    return true;
}

bool initializeCom() {
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE means COM was already initialized on this thread in the same mode; it still counts
    // as a success that needs its own CoUninitialize. A thread already in another mode gives
    // false.
    return hr == S_OK || hr == S_FALSE;
}

// Call once for each successful initializeCom, on the same thread.
void uninitializeCom() { ::CoUninitialize(); }

}  // namespace host::win

#endif  // _WIN32
