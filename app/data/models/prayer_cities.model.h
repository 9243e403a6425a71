#pragma once
// The 104 known cities of the prayer tools, country by country: the city tab lists them, the
// location picker searches them, and every arbitrary point takes its time zone from the nearest.
// An entry's index is its identity for the stored "prayer_location_index" fallback.

#include "app/data/models/prayer.model.h"

#include <QList>

namespace app {

extern const QList<PrayerLocation> kPrayerCities;
inline constexpr int kDefaultPrayerCityIndex = 0;

// The entry nearest to the point by squared difference of plain degrees (no meridian or date-line
// correction); ties keep the smaller index, and a coordinate that is not a number gives entry 0.
const PrayerLocation& nearestKnownLocation(double latitude, double longitude);

}  // namespace app
