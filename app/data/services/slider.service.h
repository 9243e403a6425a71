#pragma once
// The slider cards as a safe call: a failure or the list of sets.

#include "app/data/models/slider.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class SliderRepository;

class SliderService {
public:
    explicit SliderService(std::shared_ptr<SliderRepository> repository) : repository_(std::move(repository)) {}
    virtual ~SliderService() = default;
    virtual QCoro::Task<Result<QList<Slider>>> getAllSlider();

private:
    std::shared_ptr<SliderRepository> repository_;
};

}  // namespace app
