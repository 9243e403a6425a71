#pragma once
// Where the main window opens: the saved placement record and the maths around it, as pure
// functions of what the system reports.

#include "runner/screen_geometry.h"

#include <string>
#include <optional>

namespace host {

struct InitialPlacement {
    Rect rect;
    bool maximized = false;
    bool operator==(const InitialPlacement&) const = default;
};

// 28 bytes: seven little-endian int32 (version, left, top, right, bottom, dpi, maximized).
struct WindowPlacementRecord {
    std::int32_t version = 1;
    Rect rect;
    std::int32_t dpi = 96;
    std::int32_t maximized = 0;

    std::string encode() const;
    // Any 28 bytes; nullopt for another size.
    static std::optional<WindowPlacementRecord> decode(const std::string& bytes);
};

// Multiply, then divide, rounding to the nearest (as the system's multiply-divide).
int mulDiv(int number, int numerator, int denominator);

Size NonClientFrameSize(const PlacementEnvironment& env, std::uint32_t style, std::uint32_t exStyle, int dpi);
Size ScaleToWindowSize(const PlacementEnvironment& env, Size logical, std::uint32_t style, std::uint32_t exStyle, int dpi);
// The smallest outer size for a minimum client size at the DPI, within the nearest work area.
Size MinimumTrackSize(const PlacementEnvironment& env, const Rect& window, Size minClient, std::uint32_t style,
                      std::uint32_t exStyle, int dpi);
std::optional<InitialPlacement> LoadSavedPlacement(const PlacementEnvironment& env, Size minClient, std::uint32_t style,
                                                   std::uint32_t exStyle);
InitialPlacement ComputeInitialPlacement(const PlacementEnvironment& env, Size defaultClient, Size minClient,
                                         std::uint32_t style, std::uint32_t exStyle);

// What is saved for a window: nullopt when its placement or rectangle cannot be read.
std::optional<WindowPlacementRecord> PlacementRecordFor(const PlacementEnvironment& env,
                                                        const std::optional<WindowPlacementInfo>& placement,
                                                        const std::optional<Rect>& windowRect, int dpi);

}  // namespace host
