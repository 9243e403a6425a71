#pragma once
// The system services the host window needs, behind one small interface: the Windows API when
// built for Windows, Qt and per-user files elsewhere.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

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
inline constexpr quint32 kOverlappedWindowStyle = 0x00CF0000;
inline constexpr quint32 kMaximizedStyle = 0x01000000;

// What the placement maths ask of the system.
class PlacementEnvironment {
public:
    virtual ~PlacementEnvironment() = default;
    virtual std::optional<QByteArray> readPlacementValue() const = 0;
    virtual std::optional<Point> cursorPosition() const = 0;
    // The monitor containing the point, or the primary one.
    virtual std::optional<MonitorInfo> monitorFromPoint(Point p) const = 0;
    // The monitor the rectangle lies on (most of it), with no fallback.
    virtual std::optional<MonitorInfo> monitorFromRect(const Rect& r) const = 0;
    // The monitor nearest to the rectangle.
    virtual std::optional<MonitorInfo> monitorNearestRect(const Rect& r) const = 0;
    virtual Rect systemWorkArea() const = 0;
    // An empty client rectangle adjusted to its window rectangle for the style at the DPI.
    virtual Rect adjustedEmptyRect(quint32 style, quint32 exStyle, int dpi) const = 0;
};

enum class ShowState { Normal, Minimized, Maximized };

// A window's placement as the system reports it; the restored rectangle is in workspace
// coordinates (relative to the work area), as the Windows placement query gives it.
struct WindowPlacementInfo {
    ShowState state = ShowState::Normal;
    Rect restoredWorkspace;
    bool restoresToMaximized = false;
};

class WindowServices : public PlacementEnvironment {
public:
    virtual void writePlacementValue(const QByteArray& value) = 0;

    // "AppsUseLightTheme": nullopt when it cannot be read.
    virtual std::optional<quint32> appsUseLightTheme() const = 0;
    virtual void setDarkTitleBar(QWidget* window, bool dark) = 0;
    // Calls onChange, for as long as the window lives, when the desktop's light or dark setting
    // changes (where the system tells through its own channel rather than a window message).
    virtual void watchThemeSetting(QWidget* window, std::function<void()> onChange) { (void)window; (void)onChange; }

    virtual int windowDpi(QWidget* window) const = 0;
    virtual std::optional<WindowPlacementInfo> windowPlacement(QWidget* window) const = 0;
    virtual std::optional<Rect> windowRect(QWidget* window) const = 0;
    // Places the window so that its outer rectangle is r.
    virtual void setWindowRect(QWidget* window, const Rect& r) = 0;
    // Smallest size the user may drag the window to, as an outer size.
    virtual void setMinimumTrackSize(QWidget* window, Size outer) = 0;

    virtual bool attachParentConsole() = 0;
    virtual bool debuggerPresent() const = 0;
    // Allocates a console and routes standard output and error to it.
    virtual void openDebugConsole() = 0;
    virtual void initializeCom() = 0;
    virtual void uninitializeCom() = 0;

    // Brings a window of this process to the front; minimized becomes restored.
    virtual void restoreAndActivate(QWidget* window) = 0;
};

// The services of this system.
WindowServices& windowServices();
// Tests put their own in place; nullptr restores the system's.
void setWindowServicesForTesting(WindowServices* services);

// The per-user place of the saved placement: "Software\Tavrel\Tavrel Quran App", value
// "WindowPlacement".
inline constexpr const char kPlacementKey[] = "Software\\Tavrel\\Tavrel Quran App";
inline constexpr const char kPlacementValueName[] = "WindowPlacement";

}  // namespace host
