#pragma once
// A time span as a clock reads it ("07:05", "7:05", "01:07:05"): the one place the app writes
// minutes and seconds. Callers round or clamp their own milliseconds first.

#include <QString>

namespace app {

// Minutes and seconds with two digits at least: "07:05" for 425, "125:00" for 7500; a negative
// span reads "00:00".
QString clockMmSs(qint64 seconds);

// Minutes as they are and seconds with two digits: "7:05" for 425, "0:09" for 9.
QString clockMSs(qint64 seconds);

// Hours, minutes and seconds with two digits at least: "03:07:09", "100:00:00"; a negative
// span reads "00:00:00".
QString clockHhMmSs(qint64 seconds);

}  // namespace app
