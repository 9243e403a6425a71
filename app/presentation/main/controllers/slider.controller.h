#pragma once
// The slider cards of every set, loaded once for the run. Each carousel keeps its own page; the
// controller keeps only the loaded sets and which card a carousel showed last.

#include "app/data/models/slider.model.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class SliderService;

class SliderController : public platform::Controller {
    Q_OBJECT
public:
    explicit SliderController(std::shared_ptr<SliderService> service, QObject* parent = nullptr);

    platform::RxMap<QString, QList<SliderCard>> cardsBySlug;
    // The card a carousel showed last (any carousel); each carousel pages on its own.
    platform::Rx<int> currentIndex{0};

    QCoro::Task<> loadSliderCards();
    QList<SliderCard> getCradsBySlug(const QString& slug) const;
    void onInit() override;

private:
    std::shared_ptr<SliderService> service_;
};

}  // namespace app
