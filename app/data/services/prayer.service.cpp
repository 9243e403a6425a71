/*
 * Serves prayer times and the qibla direction from one shared repository. Each request wraps the
 * repository call in a lambda and awaits it through safeCall, while the saved place and
 * calculation choices pass straight through, uncached.
 */
#include "app/data/services/prayer.service.h"

#include "app/data/repositories/prayer.repository.h"
#include "app/infrastructure/utils/safe_call.h"

namespace app {

QCoro::Task<Result<PrayerTimesModel>> PrayerService::fetchTimings(QString datePath, PrayerLocation location, int method,
                                                                  int school) {
    // The lambda owns a shared_ptr and copies of the arguments, so the repository stays alive
    // while the request is suspended, even if the service goes away.
    auto call = [repository = repository_, datePath, location, method, school] {
        return repository->fetchTimings(datePath, location, method, school);
    };
    co_return co_await safeCall(call);
}

QCoro::Task<Result<double>> PrayerService::fetchQibla(PrayerLocation location) {
    auto call = [repository = repository_, location] { return repository->fetchQibla(location); };
    co_return co_await safeCall(call);
}

PrayerLocation PrayerService::location() const { return repository_->location(); }
int PrayerService::method() const { return repository_->method(); }
int PrayerService::school() const { return repository_->school(); }
bool PrayerService::autoLocate() const { return repository_->autoLocate(); }
// Plain calls outside safeCall: anything the repository throws here reaches the caller.
void PrayerService::saveLocation(const PrayerLocation& location) { repository_->saveLocation(location); }
void PrayerService::saveMethod(int id) { repository_->saveMethod(id); }
void PrayerService::saveSchool(int id) { repository_->saveSchool(id); }
void PrayerService::saveAutoLocate(bool on) { repository_->saveAutoLocate(on); }

}  // namespace app
