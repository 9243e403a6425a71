#pragma once
// Where the main window opens: the saved placement record and the maths around it, as pure
// functions of what the system reports.

#include "runner/window_services.h"

#include <array>
#include <optional>

namespace host {

struct InitialPlacement {
    Rect rect;
    bool maximized = false;
    bool operator==(const InitialPlacement&) const = default;
};

// 28 bytes: seven little-endian int32 (version, left, top, right, bottom, dpi, maximized).
struct WindowPlacementRecord {
    qint32 version = 1;
    Rect rect;
    qint32 dpi = 96;
    qint32 maximized = 0;

    QByteArray encode() const;
    // Any 28 bytes; nullopt for another size.
    static std::optional<WindowPlacementRecord> decode(const QByteArray& bytes);
};

// Multiply, then divide, rounding to the nearest (as the system's multiply-divide).
int mulDiv(int number, int numerator, int denominator);

Size NonClientFrameSize(const PlacementEnvironment& env, quint32 style, quint32 exStyle, int dpi);
Size ScaleToWindowSize(const PlacementEnvironment& env, Size logical, quint32 style, quint32 exStyle, int dpi);
// The smallest outer size for a minimum client size at the DPI, within the nearest work area.
Size MinimumTrackSize(const PlacementEnvironment& env, const Rect& window, Size minClient, quint32 style,
                      quint32 exStyle, int dpi);
std::optional<InitialPlacement> LoadSavedPlacement(const PlacementEnvironment& env, Size minClient, quint32 style,
                                                   quint32 exStyle);
InitialPlacement ComputeInitialPlacement(const PlacementEnvironment& env, Size defaultClient, Size minClient,
                                         quint32 style, quint32 exStyle);

// What is saved for a window: nullopt when its placement or rectangle cannot be read.
std::optional<WindowPlacementRecord> PlacementRecordFor(const PlacementEnvironment& env,
                                                        const std::optional<WindowPlacementInfo>& placement,
                                                        const std::optional<Rect>& windowRect, int dpi);

}  // namespace host
