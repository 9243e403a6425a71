#include "app/data/repositories/slider.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>

namespace app {

QCoro::Task<QList<Slider>> SliderRepository::getAllSlider() {
    HttpHelper* http = http_;
    auto request = http->get(path({QStringLiteral("v2"), QStringLiteral("slider")}));
    const QJsonValue body = co_await std::move(request);
    if (!body.isArray()) throw TypeError(QStringLiteral("slider: expected a list, got ") + json::typeName(body));
    QList<Slider> sliders;
    for (const QJsonValue& v : body.toArray()) {
        if (!v.isObject()) throw TypeError(QStringLiteral("slider: expected objects, got ") + json::typeName(v));
        sliders.append(Slider::fromJson(v.toObject()));
    }
    co_return sliders;
}

}  // namespace app
