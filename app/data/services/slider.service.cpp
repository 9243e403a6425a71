/*
 * Runs the repository's slider fetch through safeCall, so callers get a Result to inspect.
 */
#include "app/data/services/slider.service.h"

#include "app/data/repositories/slider.repository.h"
#include "app/infrastructure/utils/safe_call.h"

namespace app {

QCoro::Task<Result<QList<Slider>>> SliderService::getAllSlider() {
    return safeCall([this]() { return repository_->getAllSlider(); });
}

}  // namespace app
