/*
 * Computes a great-circle bearing on a spherical earth with plain trigonometry, taking its input
 * in degrees.
 */
#include "app/infrastructure/utils/qibla_bearing.h"

#include <cmath>
#include <numbers>

namespace app {

namespace {
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
}  // namespace

double qiblaBearing(double latitude, double longitude) {
    const double from = radians(latitude);
    const double to = radians(kKaabaLatitude);
    const double across = radians(kKaabaLongitude - longitude);
    const double east = std::sin(across) * std::cos(to);
    const double north = std::cos(from) * std::sin(to) - std::sin(from) * std::cos(to) * std::cos(across);
    const double degrees = std::atan2(east, north) * 180.0 / std::numbers::pi;
    // atan2 gives -180 to 180; adding 360 before the remainder turns -90 (west) into 270 and
    // leaves 90 as it is.
    const double bearing = std::fmod(degrees + 360.0, 360.0);
    return bearing;
}

}  // namespace app
