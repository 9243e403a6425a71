#include "app/data/services/slider.service.h"

#include "app/data/repositories/slider.repository.h"
#include "app/infrastructure/utils/safe_call.h"

namespace app {

QCoro::Task<Result<QList<Slider>>> SliderService::getAllSlider() {
    auto call = [this]() { return repository_->getAllSlider(); };
    auto safe = safeCall(call);
    Result<QList<Slider>> result = co_await std::move(safe);
    co_return result;
}

}  // namespace app
