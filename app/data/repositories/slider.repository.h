#pragma once
// Reads every set of slider cards from the service (GET "/v2/slider").

#include "app/data/models/slider.model.h"

#include <QCoro/QCoroTask>

namespace app {

class HttpHelper;

class SliderRepository {
public:
    explicit SliderRepository(HttpHelper* http) : http_(http) {}
    virtual ~SliderRepository() = default;
    // Throws the client's errors, and TypeError when the body is not a list of objects.
    virtual QCoro::Task<QList<Slider>> getAllSlider();

private:
    HttpHelper* http_;
};

}  // namespace app
