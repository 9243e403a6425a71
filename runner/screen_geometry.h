#pragma once
// Monitors, rectangles and the saved placement as the placement maths see them: plain C++, so
// that the same code runs in the Windows host and in its checks without Qt.

#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// Screen rectangle in physical pixels, right and bottom exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool intersects(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const Rect&) const = default;
};

struct MonitorInfo {
    Rect monitor;
    Rect work;
    int dpi = 96;
};

// The standard overlapped window (caption, system menu, sizing frame, minimize and maximize).
inline constexpr std::uint32_t kOverlappedWindowStyle = 0x00CF0000;
inline constexpr std::uint32_t kMaximizedStyle = 0x01000000;

// What the placement maths ask of the system.
class PlacementEnvironment {
public:
    virtual ~PlacementEnvironment() = default;
    virtual std::optional<std::string> readPlacementValue() const = 0;
    virtual std::optional<Point> cursorPosition() const = 0;
    // The monitor containing the point, or the primary one.
    virtual std::optional<MonitorInfo> monitorFromPoint(Point p) const = 0;
    // The monitor the rectangle lies on (most of it), with no fallback.
    virtual std::optional<MonitorInfo> monitorFromRect(const Rect& r) const = 0;
    // The monitor nearest to the rectangle.
    virtual std::optional<MonitorInfo> monitorNearestRect(const Rect& r) const = 0;
    virtual Rect systemWorkArea() const = 0;
    // An empty client rectangle adjusted to its window rectangle for the style at the DPI.
    virtual Rect adjustedEmptyRect(std::uint32_t style, std::uint32_t exStyle, int dpi) const = 0;
};

enum class ShowState { Normal, Minimized, Maximized };

// A window's placement as the system reports it; the restored rectangle is in workspace
// coordinates (relative to the work area), as the Windows placement query gives it.
struct WindowPlacementInfo {
    ShowState state = ShowState::Normal;
    Rect restoredWorkspace;
    bool restoresToMaximized = false;
};

// The per-user place of the saved placement: "Software\Tavrel\Tavrel Quran App", value
// "WindowPlacement".
inline constexpr const char kPlacementKey[] = "Software\\Tavrel\\Tavrel Quran App";
inline constexpr const char kPlacementValueName[] = "WindowPlacement";

}  // namespace host
