#pragma once
// The window services over Qt, for systems other than Windows: the placement record in a
// per-user file, monitors from QScreen, the title-bar theme from the desktop's colour scheme.

#include "runner/window_services.h"

namespace host {

class QtWindowServices : public WindowServices {
public:
    // The per-user file that stands for the registry value.
    static QString placementFilePath();

    std::optional<std::string> readPlacementValue() const override;
    void writePlacementValue(const std::string& value) override;
    std::optional<Point> cursorPosition() const override;
    std::optional<MonitorInfo> monitorFromPoint(Point p) const override;
    std::optional<MonitorInfo> monitorFromRect(const Rect& r) const override;
    std::optional<MonitorInfo> monitorNearestRect(const Rect& r) const override;
    Rect systemWorkArea() const override;
    Rect adjustedEmptyRect(std::uint32_t style, std::uint32_t exStyle, int dpi) const override;

    std::optional<std::uint32_t> appsUseLightTheme() const override;
    void setDarkTitleBar(QWidget* window, bool dark) override;
    void watchThemeSetting(QWidget* window, std::function<void()> onChange) override;

    int windowDpi(QWidget* window) const override;
    std::optional<WindowPlacementInfo> windowPlacement(QWidget* window) const override;
    std::optional<Rect> windowRect(QWidget* window) const override;
    void setWindowRect(QWidget* window, const Rect& r) override;
    void setMinimumTrackSize(QWidget* window, Size outer) override;

    bool attachParentConsole() override { return true; }  // standard streams are inherited
    bool debuggerPresent() const override { return false; }
    void openDebugConsole() override {}
    void initializeCom() override {}
    void uninitializeCom() override {}

    void restoreAndActivate(QWidget* window) override;
};

}  // namespace host
