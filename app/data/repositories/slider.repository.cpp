/*
 * Fetches v2/slider and converts the body, which must itself be the list, into Slider values;
 * separate message prefixes tell a body that is no list from an element that is no object.
 */
#include "app/data/repositories/slider.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/data/models/json_records.h"

namespace app {

QCoro::Task<QList<Slider>> SliderRepository::getAllSlider() {
    HttpHelper* http = http_;
    auto request = http->get(path({QStringLiteral("v2"), QStringLiteral("slider")}));
    const QJsonValue body = co_await std::move(request);
    co_return objectsOrThrow<TypeError, Slider>(body, &Slider::fromJson, QStringLiteral("slider: expected a list, got "),
                                                QStringLiteral("slider: expected objects, got "));
}

}  // namespace app
