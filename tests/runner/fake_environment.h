/*
 * Answers the window code's questions about the system from plain public fields that a test sets
 * beforehand. Writes go back into the same fields, so a placement saved by one window is what the
 * next one reads, and counters show how often a call was made.
 */
#pragma once
// A table-driven stand-in for the system: monitors, cursor, frame and the stored placement.

#include "runner/qt_window_services.h"

#include <vector>

namespace host::testing {

// Frame of a standard window at 96 DPI, scaled with the DPI.
inline Rect frameAt(int dpi) {
    // Multiplying before dividing keeps the fraction until the end, where it is cut toward zero.
    // At 144 DPI the top is -4464 / 96 = -46 and the other sides are 12, so the frame adds 24 to
    // the width and 58 to the height.
    return {-8 * dpi / 96, -31 * dpi / 96, 8 * dpi / 96, 8 * dpi / 96};
}

class FakeEnvironment : public QtWindowServices {
public:
    std::vector<MonitorInfo> monitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}};
    std::optional<Point> cursor = Point{100, 100};
    std::optional<std::string> stored;
    bool withFrame = true;
    int writes = 0;
    std::optional<quint32> lightTheme;
    int classIcons = 0;

    std::optional<std::string> readPlacementValue() const override { return stored; }
    void writePlacementValue(const std::string& v) override {
        stored = v;
        ++writes;
    }
    std::optional<quint32> appsUseLightTheme() const override { return lightTheme; }
    void setClassIcon(QWidget*) override { ++classIcons; }
    std::optional<Point> cursorPosition() const override { return cursor; }
    std::optional<MonitorInfo> monitorFromPoint(Point p) const override {
        for (const auto& m : monitors)
            if (m.monitor.contains(p)) return m;
        if (monitors.empty()) return std::nullopt;
        // A point outside every monitor falls back to the first one; an empty table gives nothing.
        return monitors.front();
    }
    std::optional<MonitorInfo> monitorFromRect(const Rect& r) const override {
        std::optional<MonitorInfo> best;
        qint64 area = 0;
        for (const auto& m : monitors) {
            const qint64 w = std::min(m.monitor.right, r.right) - std::max(m.monitor.left, r.left);
            const qint64 h = std::min(m.monitor.bottom, r.bottom) - std::max(m.monitor.top, r.top);
            // Rectangles that merely touch have no overlap and do not count. On equal areas the
            // earlier monitor stays.
            if (w > 0 && h > 0 && w * h > area) {
                area = w * h;
                best = m;
            }
        }
        return best;
    }
    std::optional<MonitorInfo> monitorNearestRect(const Rect& r) const override {
        if (auto m = monitorFromRect(r)) return m;
        if (monitors.empty()) return std::nullopt;
        return monitors.front();
    }
    Rect systemWorkArea() const override { return {0, 0, 800, 600}; }
    // The style arguments are ignored; the frame depends on the DPI alone, or is empty when
    // withFrame is off.
    Rect adjustedEmptyRect(quint32, quint32, int dpi) const override { return withFrame ? frameAt(dpi) : Rect{}; }
};

}  // namespace host::testing
