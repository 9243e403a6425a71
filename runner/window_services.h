#pragma once
// The system services the host window needs, behind one small interface: the Windows API when
// built for Windows, Qt and per-user files elsewhere.

#include "runner/screen_geometry.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace host {

class WindowServices : public PlacementEnvironment {
public:
    virtual void writePlacementValue(const std::string& value) = 0;

    // "AppsUseLightTheme": nullopt when it cannot be read.
    virtual std::optional<std::uint32_t> appsUseLightTheme() const = 0;
    virtual void setDarkTitleBar(QWidget* window, bool dark) = 0;
    // Calls onChange, for as long as the window lives, when the desktop's light or dark setting
    // changes (where the system tells through its own channel rather than a window message).
    virtual void watchThemeSetting(QWidget* window, std::function<void()> onChange) { (void)window; (void)onChange; }

    // Gives the window's class the executable's icon resource (Windows; elsewhere the window's own
    // icon is all there is).
    virtual void setClassIcon(QWidget* window) { (void)window; }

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

}  // namespace host
