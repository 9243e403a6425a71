/*
 * Computes where the main window opens and what is stored about it when it is saved.
 * `ComputeInitialPlacement` first asks `LoadSavedPlacement` for a usable stored record and
 * otherwise centres a default size on the monitor under the cursor. `PlacementRecordFor` goes the
 * other way, from a window's state to a record. Rectangles are in physical pixels, while default
 * and minimum client sizes are given at 96 dpi and scaled to the monitor. There is no shared
 * state: what the system knows comes in through the `PlacementEnvironment` argument.
 */
#include "runner/placement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace host {

namespace {
constexpr std::size_t kRecordSize = 28;
}

// Shifting an unsigned copy fixes the byte order whatever the machine's own is, and keeps negative
// coordinates in two's complement: a left of -8 is stored as F8 FF FF FF.
std::string WindowPlacementRecord::encode() const {
    const std::int32_t fields[7] = {version, rect.left, rect.top, rect.right, rect.bottom, dpi, maximized};
    std::string bytes(kRecordSize, '\0');
    for (int i = 0; i < 7; ++i) {
        const auto v = static_cast<std::uint32_t>(fields[i]);
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    }
    return bytes;
}

// Only the size is checked here; whether the values make sense is for `LoadSavedPlacement` to
// judge.
std::optional<WindowPlacementRecord> WindowPlacementRecord::decode(const std::string& bytes) {
    if (bytes.size() != kRecordSize) return std::nullopt;
    std::int32_t f[7];
    for (int i = 0; i < 7; ++i) {
        std::uint32_t v = 0;
        // Built from the highest byte down. The cast to unsigned char stops a byte such as F8 from
        // being sign-extended over the others.
        for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(bytes[i * 4 + b]);
        f[i] = static_cast<std::int32_t>(v);
    }
    WindowPlacementRecord r;
    r.version = f[0];
    r.rect = {f[1], f[2], f[3], f[4]};
    r.dpi = f[5];
    r.maximized = f[6];
    return r;
}

// Halves round away from zero: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3. The product is
// formed in 64 bits so that it cannot overflow, and a zero denominator yields -1.
int mulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const std::int64_t product = std::int64_t(number) * numerator;
    const std::int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t q = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -q : q);
}

Size NonClientFrameSize(const PlacementEnvironment& env, std::uint32_t style, std::uint32_t exStyle, int dpi) {
    const Rect r = env.adjustedEmptyRect(style, exStyle, dpi);
    return {r.width(), r.height()};
}

// Only the client part is scaled; the frame is already measured at `dpi`. At 144 dpi a logical
// width of 1280 becomes 1920 plus the frame.
Size ScaleToWindowSize(const PlacementEnvironment& env, Size logical, std::uint32_t style, std::uint32_t exStyle, int dpi) {
    const Size frame = NonClientFrameSize(env, style, exStyle, dpi);
    return {mulDiv(logical.width, dpi, 96) + frame.width, mulDiv(logical.height, dpi, 96) + frame.height};
}

Size MinimumTrackSize(const PlacementEnvironment& env, const Rect& window, Size minClient, std::uint32_t style,
                      std::uint32_t exStyle, int dpi) {
    Size m = ScaleToWindowSize(env, minClient, style, exStyle, dpi);
    // Without this cap a small screen could get a minimum larger than its work area. With no
    // monitor the minimum stays uncapped.
    if (const auto monitor = env.monitorNearestRect(window)) {
        m.width = std::min(m.width, monitor->work.width());
        m.height = std::min(m.height, monitor->work.height());
    }
    return m;
}

std::optional<InitialPlacement> LoadSavedPlacement(const PlacementEnvironment& env, Size minClient, std::uint32_t style,
                                                   std::uint32_t exStyle) {
    const auto value = env.readPlacementValue();
    if (!value) return std::nullopt;
    const auto saved = WindowPlacementRecord::decode(*value);
    if (!saved) return std::nullopt;
    // An empty or inverted rectangle has no size to restore, and a zero dpi cannot be scaled from.
    if (saved->version != 1 || saved->dpi == 0 || saved->rect.right <= saved->rect.left ||
        saved->rect.bottom <= saved->rect.top)
        return std::nullopt;
    // Not the nearest monitor: a window whose monitor is gone, or that lay wholly outside the work
    // area, falls back to the default placement.
    const auto monitor = env.monitorFromRect(saved->rect);
    if (!monitor || !saved->rect.intersects(monitor->work)) return std::nullopt;

    const Rect& work = monitor->work;
    int width = saved->rect.width();
    int height = saved->rect.height();
    // The frame is taken off at the old dpi and added at the new one, so only the client size
    // scales. Without a frame, 1920 wide at 144 dpi is 1280 logical and opens 2560 wide at 192
    // dpi.
    if (monitor->dpi != saved->dpi) {
        const Size frame = NonClientFrameSize(env, style, exStyle, saved->dpi);
        const Size logical{mulDiv(width - frame.width, 96, saved->dpi), mulDiv(height - frame.height, 96, saved->dpi)};
        const Size scaled = ScaleToWindowSize(env, logical, style, exStyle, monitor->dpi);
        width = scaled.width;
        height = scaled.height;
    }
    const Size minimum = ScaleToWindowSize(env, minClient, style, exStyle, monitor->dpi);
    // The work area is applied last and so wins over the minimum: a minimum of 600 in a height of
    // 500 gives 500.
    width = std::min(std::max(width, minimum.width), work.width());
    height = std::min(std::max(height, minimum.height), work.height());

    // Moves the window inside without resizing it. In a work area from 0 to 1920, a width of 800
    // saved at 1500 moves to 1120, and one saved at -50 moves to 0.
    const int left = saved->rect.left > work.right - width ? work.right - width : std::max(saved->rect.left, work.left);
    const int top = saved->rect.top > work.bottom - height ? work.bottom - height : std::max(saved->rect.top, work.top);
    return InitialPlacement{{left, top, left + width, top + height}, saved->maximized != 0};
}

InitialPlacement ComputeInitialPlacement(const PlacementEnvironment& env, Size defaultClient, Size minClient,
                                         std::uint32_t style, std::uint32_t exStyle) {
    if (auto saved = LoadSavedPlacement(env, minClient, style, exStyle)) return *saved;
    const Point cursor = env.cursorPosition().value_or(Point{0, 0});
    const auto monitor = env.monitorFromPoint(cursor);
    const Rect work = monitor ? monitor->work : env.systemWorkArea();
    const int dpi = monitor ? monitor->dpi : 96;
    const Size desired = ScaleToWindowSize(env, defaultClient, style, exStyle, dpi);
    const Size minimum = ScaleToWindowSize(env, minClient, style, exStyle, dpi);
    // The default is capped at 90 percent of the work area, then raised to the minimum, then held
    // to the work area. With no frame at 96 dpi, 1280 on a 1366 wide work area becomes 1229.
    const int width = std::min(std::max(std::min(desired.width, mulDiv(work.width(), 90, 100)), minimum.width), work.width());
    const int height =
        std::min(std::max(std::min(desired.height, mulDiv(work.height(), 90, 100)), minimum.height), work.height());
    const int left = work.left + (work.width() - width) / 2;
    const int top = work.top + (work.height() - height) / 2;
    return {{left, top, left + width, top + height}, false};
}

std::optional<WindowPlacementRecord> PlacementRecordFor(const PlacementEnvironment& env,
                                                        const std::optional<WindowPlacementInfo>& placement,
                                                        const std::optional<Rect>& windowRect, int dpi) {
    if (!placement) return std::nullopt;
    WindowPlacementRecord record;
    record.dpi = dpi;
    if (placement->state != ShowState::Normal) {
        Rect r = placement->restoredWorkspace;
        if (const auto monitor = env.monitorNearestRect(r)) {
            // The restored rectangle counts from the work area, the record from the screen. With a
            // 40 pixel bar at the top, a top of 100 is saved as 140.
            const int dx = monitor->work.left - monitor->monitor.left;
            const int dy = monitor->work.top - monitor->monitor.top;
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        }
        record.rect = r;
        // A window minimized from maximized still saves 1, so it opens maximized next time.
        const bool minimizedFromNormal = placement->state == ShowState::Minimized && !placement->restoresToMaximized;
        record.maximized = minimizedFromNormal ? 0 : 1;
    } else {
        if (!windowRect) return std::nullopt;
        record.rect = *windowRect;
    }
    return record;
}

}  // namespace host
