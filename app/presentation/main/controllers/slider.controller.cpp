#include "app/presentation/main/controllers/slider.controller.h"

#include "app/data/services/slider.service.h"

namespace app {

SliderController::SliderController(std::shared_ptr<SliderService> service, QObject* parent)
    : platform::Controller(parent), service_(std::move(service)) {}

void SliderController::onInit() { loadSliderCards(); }

QCoro::Task<> SliderController::loadSliderCards() {
    auto alive = keepAlive();
    auto service = service_;
    if (!service) co_return;
    auto loading = service->getAllSlider();
    Result<QList<Slider>> result = co_await std::move(loading);
    if (isClosed() || !result) co_return;  // a failure was reported by the safe call; carousels stay empty
    QHash<QString, QList<SliderCard>> sets = cardsBySlug.peek();
    for (const Slider& s : *result) sets.insert(s.fileSlug(), s.cards);  // the last set of a slug wins
    cardsBySlug.update([&](QHash<QString, QList<SliderCard>>& m) { m = std::move(sets); });
}

QList<SliderCard> SliderController::getCradsBySlug(const QString& slug) const { return cardsBySlug.peek().value(slug); }

}  // namespace app
