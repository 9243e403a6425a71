#pragma once
// The Windows calls of the host that need no window toolkit: the saved placement in the
// registry, monitors and their DPI, the frame maths, the title-bar theme setting, the console and
// COM. Kept apart so that a small Windows program can run them for real.
#if defined(_WIN32)

#include "runner/screen_geometry.h"

namespace host::win {

// HKEY_CURRENT_USER\<key>\<value> as binary; nullopt when absent or unreadable. The key and
// value default to the host's own place.
std::optional<std::string> readPlacementValue(const wchar_t* key = nullptr, const wchar_t* value = nullptr);
bool writePlacementValue(const std::string& bytes, const wchar_t* key = nullptr, const wchar_t* value = nullptr);

std::optional<Point> cursorPosition();
std::optional<MonitorInfo> monitorFromPoint(Point p);
std::optional<MonitorInfo> monitorFromRect(const Rect& r);
std::optional<MonitorInfo> monitorNearestRect(const Rect& r);
Rect systemWorkArea();
// An empty client rectangle grown to its window rectangle, DPI-aware where the system can.
Rect adjustedEmptyRect(std::uint32_t style, std::uint32_t exStyle, int dpi);

// "AppsUseLightTheme" of the current user; nullopt when it cannot be read.
std::optional<std::uint32_t> appsUseLightTheme();

bool attachParentConsole();
bool debuggerPresent();
// Allocates a console and routes standard output and error to it; false when none could be had.
bool openDebugConsole();
// Single-threaded apartment for the calling thread; true when COM is usable on it.
bool initializeCom();
void uninitializeCom();

// The placement maths' view of this system, through the calls above, over any base that
// derives from PlacementEnvironment.
template <class Base = PlacementEnvironment>
class SystemPlacement : public Base {
public:
    std::optional<std::string> readPlacementValue() const override { return win::readPlacementValue(); }
    std::optional<Point> cursorPosition() const override { return win::cursorPosition(); }
    std::optional<MonitorInfo> monitorFromPoint(Point p) const override { return win::monitorFromPoint(p); }
    std::optional<MonitorInfo> monitorFromRect(const Rect& r) const override { return win::monitorFromRect(r); }
    std::optional<MonitorInfo> monitorNearestRect(const Rect& r) const override { return win::monitorNearestRect(r); }
    Rect systemWorkArea() const override { return win::systemWorkArea(); }
    Rect adjustedEmptyRect(std::uint32_t style, std::uint32_t exStyle, int dpi) const override {
        return win::adjustedEmptyRect(style, exStyle, dpi);
    }
};

}  // namespace host::win

#endif  // _WIN32
