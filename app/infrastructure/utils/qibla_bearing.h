#pragma once
// The qibla bearing the device can work out alone: the great-circle initial bearing from a place
// to the Kaaba, in degrees clockwise from true north, in [0, 360). Used when the prayer service
// cannot answer, so that the compass never depends on a connection.

namespace app {

inline constexpr double kKaabaLatitude = 21.4225;
inline constexpr double kKaabaLongitude = 39.8262;

double qiblaBearing(double latitude, double longitude);

}  // namespace app
