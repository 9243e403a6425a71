#include "app/data/services/prayer.service.h"

#include "app/data/repositories/prayer.repository.h"
#include "app/infrastructure/utils/safe_call.h"

namespace app {

QCoro::Task<Result<PrayerTimesModel>> PrayerService::fetchTimings(QString datePath, PrayerLocation location, int method,
                                                                  int school) {
    auto call = [repository = repository_, datePath, location, method, school] {
        return repository->fetchTimings(datePath, location, method, school);
    };
    co_return co_await safeCall(call);
}

QCoro::Task<Result<double>> PrayerService::fetchQibla(PrayerLocation location) {
    auto call = [repository = repository_, location] { return repository->fetchQibla(location); };
    co_return co_await safeCall(call);
}

}  // namespace app
