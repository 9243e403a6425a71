#pragma once
// The prayer-times requests as results: each runs the repository call through a safe call, so a
// thrown error becomes a Failure, is logged and is reported as "api_error".

#include "app/data/models/prayer.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class PrayerRepository;

class PrayerService {
public:
    explicit PrayerService(std::shared_ptr<PrayerRepository> repository) : repository_(std::move(repository)) {}
    virtual ~PrayerService() = default;

    virtual QCoro::Task<Result<PrayerTimesModel>> fetchTimings(QString datePath, PrayerLocation location, int method, int school);
    virtual QCoro::Task<Result<double>> fetchQibla(PrayerLocation location);

    PrayerRepository* repository() const { return repository_.get(); }
    std::shared_ptr<PrayerRepository> sharedRepository() const { return repository_; }

    // The place and the calculation kept on this device.
    PrayerLocation location() const;
    int method() const;
    int school() const;
    bool autoLocate() const;
    void saveLocation(const PrayerLocation& location);
    void saveMethod(int id);
    void saveSchool(int id);
    void saveAutoLocate(bool on);

private:
    std::shared_ptr<PrayerRepository> repository_;
};

}  // namespace app
